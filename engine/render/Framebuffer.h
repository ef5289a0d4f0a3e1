// A drawing target: premultiplied a8r8g8b8 pixels, rows top first, world y pointing up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Color.h"

namespace qe {

class Framebuffer {
public:
    Framebuffer() = default;
    Framebuffer(int width, int height) { resize(width, height); }
    void resize(int width, int height);
    void clear(Color4B color);

    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t* pixels() { return pixels_.data(); }
    const uint32_t* pixels() const { return pixels_.data(); }
    // Pixel at world point (x, y), y up: row height - 1 - y.
    uint32_t at(int x, int y) const { return pixels_[static_cast<size_t>(height_ - 1 - y) * width_ + x]; }
    // Straight-alpha RGBA8888, rows top first.
    std::vector<uint8_t> toRGBA() const;
    // Straight-alpha RGBA of the pixel at world point (x, y).
    Color4B colorAt(int x, int y) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace qe
