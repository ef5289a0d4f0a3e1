#include "image/Texture.h"
#include <algorithm>

#include "image/Image.h"

namespace qe {

uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto mul = [a](uint8_t c) { return static_cast<uint32_t>((c * a + 127) / 255); };
    return (static_cast<uint32_t>(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

void unpremultiply(uint32_t argb, uint8_t out[4]) {
    uint32_t a = argb >> 24;
    auto un = [a](uint32_t c) { return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
    out[0] = un((argb >> 16) & 0xFF);
    out[1] = un((argb >> 8) & 0xFF);
    out[2] = un(argb & 0xFF);
    out[3] = static_cast<uint8_t>(a);
}

Texture* Texture::create(const Image* image) { return createObject<Texture>(image); }

bool Texture::init(const Image* image) {
    if (!image) return false;
    width_ = image->getWidth();
    height_ = image->getHeight();
    const uint8_t* src = image->getData();
    pixels_.resize(static_cast<size_t>(width_) * height_);
    for (size_t i = 0; i < pixels_.size(); ++i, src += 4) pixels_[i] = premultiply(src[0], src[1], src[2], src[3]);
    return true;
}

std::vector<uint8_t> Texture::toRGBA() const {
    std::vector<uint8_t> out(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) unpremultiply(pixels_[i], &out[i * 4]);
    return out;
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::find(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

Texture* TextureCache::addImage(const std::string& name) {
    if (Texture* known = find(name)) return known;
    RefPtr<Image> image = Image::create();
    image->initWithImageFile(name, bytesLeft());
    ++reads_;
    RefPtr<Texture> texture = Texture::create(image);
    texture->setPath(name);
    textures_[name] = texture;
    hold(*texture);
    return texture;
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    held_ = 0;
}

// The picture total is kept here, beside the cache, and bounds each new decode.
size_t TextureCache::bytesLeft() const { return held_ < kMaxHeldBytes ? kMaxHeldBytes - held_ : 0; }

void TextureCache::hold(const Texture& texture) {
    held_ += static_cast<size_t>(texture.getPixelsWide()) * static_cast<size_t>(texture.getPixelsHigh()) * 4;
}

}  // namespace qe
