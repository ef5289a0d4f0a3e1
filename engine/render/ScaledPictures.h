// Pictures already resampled to the size they are drawn at. Every layout's factor is fixed for a
// window, so most pictures land at the same scale and sub-pixel phase frame after frame: the
// bilinear resample is done once, and later frames copy the result without filtering.
//
// A result is made only for a draw seen in two frames running (a picture that moves or grows
// each frame would fill the cache with results used once). The cache is bounded in bytes; the
// least recently drawn results go first. The renderer drops it all when a room leaves or the
// window changes size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qe {

class ScaledPictures {
public:
    // What names one resampled result: the picture (identity and revision), the texel
    // rectangle read, the device size made, and pixman's 16.16 fixed-point step and starting
    // texel (so equal keys are sampled at the same texel positions).
    struct Key {
        uint64_t identity, revision;
        int sx0, sy0, sx1, sy1;
        int width, height;
        int64_t stepU, stepV, startU, startV;
        bool operator==(const Key&) const = default;
    };
    struct Picture {
        std::vector<uint32_t> pixels;  // width x height, premultiplied a8r8g8b8
        int width = 0, height = 0;
        bool opaque = false;
        uint64_t lastUse = 0;
    };

    explicit ScaledPictures(size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}

    // The result for `key` when there is one. Otherwise, when the same key was asked for in the
    // frame before (or earlier in this one), a fresh picture to fill (`fresh` set), kept from now
    // on; else null: draw directly this time.
    Picture* find(const Key& key, bool& fresh);
    // A filled fresh picture that turned out too large or unusable is let go again.
    void discard(const Key& key);
    // Called once a frame (the window's flush): ages the draws seen once.
    void endFrame();
    void clear();

    size_t bytes() const { return bytes_; }
    size_t count() const { return pictures_.size(); }
    size_t budget() const { return budget_; }
    void setBudget(size_t bytes);
    // Draws served from a made result, and results made (for benchmarks and tests).
    uint64_t hits() const { return hits_; }
    uint64_t made() const { return made_; }

    static constexpr size_t kDefaultBudget = size_t(64) << 20;

private:
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    void evictTo(size_t bytes);

    size_t budget_;
    size_t bytes_ = 0;
    uint64_t frame_ = 1;
    uint64_t hits_ = 0, made_ = 0;
    std::unordered_map<Key, Picture, KeyHash> pictures_;
    // Keys drawn without a result, with the frame each was last seen in.
    std::unordered_map<Key, uint64_t, KeyHash> seen_;
};

}  // namespace qe
