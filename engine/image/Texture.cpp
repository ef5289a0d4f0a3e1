#include "image/Texture.h"
#include <algorithm>
#include <atomic>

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

Texture::Texture() {
    static std::atomic<uint64_t> next{1};
    identity_ = next.fetch_add(1, std::memory_order_relaxed);
}

bool Texture::isOpaque() const {
    if (opaqueRevision_ != revision_) {
        opaque_ = !pixels_.empty() &&
                  std::all_of(pixels_.begin(), pixels_.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
        opaqueRevision_ = revision_;
    }
    return opaque_;
}

bool Texture::init(const Image* image) {
    if (!image) return false;
    width_ = image->getWidth();
    height_ = image->getHeight();
    const uint8_t* src = image->getData();
    pixels_.resize(static_cast<size_t>(width_) * height_);
    for (size_t i = 0; i < pixels_.size(); ++i, src += 4) pixels_[i] = premultiply(src[0], src[1], src[2], src[3]);
    markChanged();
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
    image->initWithImageFile(name);
    ++reads_;
    RefPtr<Texture> texture = Texture::create(image);
    texture->setPath(name);
    textures_[name] = texture;
    return texture;
}

void TextureCache::removeAllTextures() { textures_.clear(); }

}  // namespace qe
