// Textures: pictures ready to draw (premultiplied a8r8g8b8, rows top first), and the texture cache.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Geometry.h"
#include "base/Ref.h"

namespace qe {

class Image;

class Texture : public Ref {
public:
    Texture();
    static Texture* create(const Image* image);
    bool init(const Image* image);
    // Takes premultiplied pixels made elsewhere (width x height, rows top first).
    bool initWithPixels(int width, int height, std::vector<uint32_t> pixels);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    // One 32-bit premultiplied ARGB word per pixel, native byte order, rows top first.
    const uint32_t* pixels() const { return pixels_.data(); }
    // Writable pixels: the caller is about to change them, so the revision moves on.
    uint32_t* pixels() {
        markChanged();
        return pixels_.data();
    }
    bool empty() const { return pixels_.empty(); }
    // The file it was loaded from, "" when built from memory.
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& path) { path_ = path; }
    // Back to straight-alpha RGBA8888 (rows top first).
    std::vector<uint8_t> toRGBA() const;
    // Unique for the life of the process (an address may be reused by a later texture), and a
    // count that moves on whenever the pixels may have changed: together they name a picture
    // for the caches of drawn results and a GPU back-end's copies.
    uint64_t identity() const { return identity_; }
    uint64_t revision() const { return revision_; }
    void markChanged() { ++revision_; }
    // The pixels changed, and the one who changed them knows every one is opaque now.
    void markChangedOpaque() {
        ++revision_;
        opaque_ = !pixels_.empty();
        opaqueRevision_ = revision_;
    }
    // Every pixel fully opaque (worked out once per revision).
    bool isOpaque() const;

private:
    int width_ = 0, height_ = 0;
    uint64_t identity_;
    uint64_t revision_ = 0;
    mutable uint64_t opaqueRevision_ = ~uint64_t(0);
    mutable bool opaque_ = false;
    std::vector<uint32_t> pixels_;
    std::string path_;
};

// Textures by file name. An unreadable picture is cached as an empty texture so it is read once.
class TextureCache {
public:
    // What the cached pictures of one room may add up to; a picture past it is refused (logged).
    static constexpr size_t kMaxHeldBytes = 256u << 20;

    // What prefetched pictures nobody has taken yet may add up to; the rest is left to the build.
    static constexpr size_t kMaxPrefetchedBytes = 160u << 20;

    static TextureCache& instance();
    ~TextureCache();
    Texture* addImage(const std::string& name);
    // Reads the pictures not cached yet and decodes them on worker threads at once, so that the
    // addImage() calls that follow find them (a room's pictures before its first frame). A
    // picture that does not decode is left to addImage(), which logs it as ever.
    void preload(const std::vector<std::string>& names);
    // Starts decoding pictures a scene about to be built will ask for, on one worker thread of
    // low priority, so that they are decoded while the frames before it are drawn (in the idle
    // time between them) and the build's own frame only takes them. addImage() and preload()
    // take a prefetched picture, waiting for the one in work, and decode the others themselves.
    // A new call drops what the earlier ones decoded that nobody took (a room's switch: the room
    // before has gone), unless `keepEarlier` (pictures the same room opens later); so does
    // cancelPrefetch(). Names are file names as addImage() takes them; a missing or bad one is
    // skipped silently (addImage logs it when a node asks).
    void prefetch(const std::vector<std::string>& names, bool keepEarlier = false);
    // Whether prefetched pictures are queued or being decoded.
    bool prefetching() const;
    // Stops the prefetch work and drops its pictures (the director going).
    void cancelPrefetch();
    Texture* find(const std::string& name) const;
    void removeAllTextures();
    // Caches again under `name` a texture it held before a removeAllTextures() (a picture the
    // next room uses too); nothing when the name is cached.
    void putBack(const std::string& name, Texture* texture);
    size_t size() const { return textures_.size(); }
    // Number of times a file was actually read (tests check caching with it).
    size_t fileReads() const { return reads_; }
    // Pixel bytes of the cached textures, against kMaxHeldBytes.
    size_t bytesHeld() const { return held_; }
    // Where the pictures addImage() and preload() handed out came from: decoded by the caller
    // (in the frame that asked) or taken from the prefetch. Each picture counts once, when it
    // enters the cache; a file that cannot be read counts in neither.
    size_t decodedByCaller() const { return decodedByCaller_; }
    size_t takenFromPrefetch() const { return takenFromPrefetch_; }
    // Told the name of each picture as it is counted (tests say which one a frame decoded).
    using DecodeWatch = std::function<void(const std::string& name, bool prefetched)>;
    void setDecodeWatch(DecodeWatch watch) { watch_ = std::move(watch); }

    class Prefetcher;

private:
    size_t bytesLeft() const;
    void hold(const Texture& texture);
    Texture* adopt(const std::string& name, int width, int height, std::vector<uint32_t> pixels);
    void counted(const std::string& name, bool prefetched);

    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    size_t reads_ = 0;
    size_t held_ = 0;
    size_t decodedByCaller_ = 0, takenFromPrefetch_ = 0;
    DecodeWatch watch_;
    std::unique_ptr<Prefetcher> prefetcher_;
};

// Converts one straight-alpha RGBA pixel to the premultiplied ARGB word and back.
uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void unpremultiply(uint32_t argb, uint8_t out[4]);

}  // namespace qe
