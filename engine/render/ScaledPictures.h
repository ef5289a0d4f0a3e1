// Pictures already resampled to the scale they are drawn at. Every layout's factor is fixed for
// a window, so most pictures land at the same scale frame after frame: the bilinear resample is
// done once, and later frames copy the result without filtering.
//
// A result is the picture resampled at one scale and one sub-pixel phase over a rectangle of
// device pixels. A picture drawn where it was drawn the frame before (still) is drawn from a
// result of exactly its phase, made on the second frame, so it looks as a direct draw does. A
// picture that moves at that scale (a scrolling street, a bone that only slides) lands at a new
// phase each frame: it is drawn from a result of another phase shifted by whole device pixels,
// which puts it within half a pixel of where it is, as a scrolling list shows in any 2D engine.
// That result covers all of the quad and a pixel around it (so the shifted copy still fills
// every pixel a direct draw would), cut to a window around the target for a vast one.
//
// A result is made only for a draw seen in two frames running (a picture that grows each frame
// would fill the cache with results used once). The cache is bounded in bytes; the least recently
// drawn results go first. The renderer drops it all when a room leaves or the window changes
// size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qe {

class ScaledPictures {
public:
    // What a result samples, wherever it lands: the picture (identity and revision), the texel
    // rectangle read (samples clamp to its edges), and pixman's 16.16 fixed-point steps.
    struct Key {
        uint64_t identity, revision;
        int sx0, sy0, sx1, sy1;
        int64_t stepU, stepV;
        bool operator==(const Key&) const = default;
    };
    // Device pixels [x0, x1) x [y0, y1).
    struct Rect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        bool contains(const Rect& r) const { return r.x0 >= x0 && r.y0 >= y0 && r.x1 <= x1 && r.y1 <= y1; }
    };
    // One draw of a picture along the pixel grid, through the map u = scaleU X + originU,
    // v = scaleV Y + originV from device to texels (device pixel X samples at X + 0.5).
    struct Draw {
        Key key;
        double scaleU, scaleV, originU, originV;
        Rect visible;  // the pixels it covers on the target
        Rect whole;    // all the pixels it covers, the target aside
        Rect window;   // what a moving picture's result may cover at most (around the target)
        Rect clip;     // where it may be drawn now (the target, within the damage being redrawn)
        bool shiftable = true;  // may be drawn from a result of another phase when it moves
    };
    struct Picture {
        std::unique_ptr<uint32_t[]> pixels;  // width x height, premultiplied a8r8g8b8 (made unset)
        int width = 0, height = 0;
        int x0 = 0, y0 = 0;                // the device pixel pixels[0] was sampled for
        Rect whole;                        // the pixels its draw covered, the target aside
        double originU = 0, originV = 0;  // the map's origin it was sampled with
        bool opaque = false;
        std::vector<uint8_t> blocks;  // what each block of its rows holds (render/PictureSpans.h)
        uint64_t lastUse = 0;
        uint64_t serial = 0;  // never given to another result (a frame may name the one it drew from)
        size_t byteSize() const { return size_t(width) * size_t(height) * sizeof(uint32_t); }
    };
    // What to draw from: `picture` (null: draw directly), its pixel (x, y) shown at device pixel
    // (x0 + dx + x, y0 + dy + y); `fresh` when the picture is new and must be filled first (at
    // its own x0, y0, with the draw's map, so dx = dy = 0); `exact` when it was sampled at the
    // draw's own phase. `box` is what to draw: the pixels needed, or for a picture of another
    // phase all that its draw covered moved by (dx, dy) within the clip (so that where it shows
    // is a matter of the picture and the whole pixels alone).
    struct Found {
        Picture* picture = nullptr;
        int dx = 0, dy = 0;
        bool fresh = false, exact = false;
        Rect box;
    };

    explicit ScaledPictures(size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}

    // A result for `draw` covering `needed` (the pixels to draw now, inside `visible`), or a
    // fresh one to fill, or none. `pinned` names a result to draw from if it serves at all (the
    // one plan() gave for this draw earlier in the frame).
    Found find(const Draw& draw, const Rect& needed, uint64_t pinned = 0);
    // What find() would draw `draw` from now when that is a result already made (none when it
    // would make one or draw directly), seen as find() sees a draw. A result planned or drawn
    // from in a frame is not let go to make room for another in that frame, so a pinned find()
    // later in the frame draws from it.
    Found plan(const Draw& draw, const Rect& needed);
    // A filled fresh picture that turned out unusable is let go again.
    void discard(const Picture* picture);
    // Called once a frame (the window's flush): ages the draws seen when the frame drew any.
    void endFrame();
    void clear();

    size_t bytes() const { return bytes_; }
    size_t count() const { return count_; }
    size_t budget() const { return budget_; }
    void setBudget(size_t bytes);
    // Draws served from a made result (`shifted`: of another phase, moved by whole pixels), and
    // results made (for benchmarks and tests).
    uint64_t hits() const { return hits_; }
    uint64_t shifted() const { return shifted_; }
    uint64_t made() const { return made_; }

    static constexpr size_t kDefaultBudget = size_t(64) << 20;

private:
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    // A draw's phase: the key and its origin in fixed point.
    struct Phase {
        Key key;
        int64_t originU, originV;
        bool operator==(const Phase&) const = default;
    };
    struct PhaseHash {
        size_t operator()(const Phase& p) const;
    };
    Found look(const Draw& draw, const Rect& needed, uint64_t pinned, bool mayMake);
    Picture* make(const Key& key, const Draw& draw, const Rect& covered);
    // Lets the least recently drawn results go until `bytes` are kept; with `sparingThisFrame`,
    // none drawn or planned in this frame.
    void evictTo(size_t bytes, bool sparingThisFrame);

    size_t budget_;
    size_t bytes_ = 0, count_ = 0;
    uint64_t frame_ = 1;
    uint64_t serials_ = 0;
    bool looked_ = false;  // find() was called since the last endFrame()
    uint64_t hits_ = 0, shifted_ = 0, made_ = 0;
    std::unordered_map<Key, std::vector<Picture>, KeyHash> pictures_;
    std::unordered_map<uint64_t, uint64_t> revisions_;  // each picture's revision its results were made of
    // Keys and phases drawn: the frame each was last seen in, and the one it was seen in before.
    struct Seen {
        uint64_t last, before;
    };
    std::unordered_map<Key, Seen, KeyHash> seenKeys_;
    std::unordered_map<Phase, Seen, PhaseHash> seenPhases_;
};

}  // namespace qe
