/*
 * Stores premultiplied pixels for a drawing target and converts them back to straight alpha
 * whenever a caller reads colours out.
 */
#include "render/Framebuffer.h"

#include <algorithm>

#include "image/Texture.h"

namespace qe {

void Framebuffer::resize(int width, int height) {
    // Negative sizes become zero, giving an empty buffer; the assign below wipes old contents,
    // even at an unchanged size.
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
}

void Framebuffer::clear(Color4B color) {
    std::fill(pixels_.begin(), pixels_.end(), premultiply(color.r, color.g, color.b, color.a));
}

std::vector<uint8_t> Framebuffer::toRGBA() const {
    std::vector<uint8_t> out(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) unpremultiply(pixels_[i], &out[i * 4]);
    return out;
}

Color4B Framebuffer::colorAt(int x, int y) const {
    uint8_t c[4];
    unpremultiply(at(x, y), c);
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace qe
