// Textures: pictures ready to draw (premultiplied a8r8g8b8, rows top first), and the texture cache.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Geometry.h"
#include "base/Ref.h"

namespace qe {

class Image;

class Texture : public Ref {
public:
    static Texture* create(const Image* image);
    bool init(const Image* image);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    // One 32-bit premultiplied ARGB word per pixel, native byte order, rows top first.
    const uint32_t* pixels() const { return pixels_.data(); }
    uint32_t* pixels() { return pixels_.data(); }
    bool empty() const { return pixels_.empty(); }
    // The file it was loaded from, "" when built from memory.
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& path) { path_ = path; }
    // Back to straight-alpha RGBA8888 (rows top first).
    std::vector<uint8_t> toRGBA() const;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
    std::string path_;
};

// Textures by file name. An unreadable picture is cached as an empty texture so it is read once.
class TextureCache {
public:
    // What the cached pictures of one room may add up to; a picture past it is refused (logged).
    static constexpr size_t kMaxHeldBytes = 256u << 20;

    static TextureCache& instance();
    Texture* addImage(const std::string& name);
    Texture* find(const std::string& name) const;
    void removeAllTextures();
    size_t size() const { return textures_.size(); }
    // Number of times a file was actually read (tests check caching with it).
    size_t fileReads() const { return reads_; }
    // Pixel bytes of the cached textures, against kMaxHeldBytes.
    size_t bytesHeld() const { return held_; }

private:
    size_t bytesLeft() const;
    void hold(const Texture& texture);

    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    size_t reads_ = 0;
    size_t held_ = 0;
};

// Converts one straight-alpha RGBA pixel to the premultiplied ARGB word and back.
uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void unpremultiply(uint32_t argb, uint8_t out[4]);

}  // namespace qe
