#include "scene/RenderTexture.h"

#include <cstring>

#include "base/Log.h"
#include "render/Renderer.h"

namespace qe {

bool RenderTexture::init(int width, int height, bool depthStencil) {
    if (width <= 0 || height <= 0) return false;
    buffer_.resize(width, height);
    depthStencil_ = depthStencil;
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    RefPtr<Image> blank = Image::create();
    blank->initWithRawData(width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0));
    texture_ = Texture::create(blank);
    sprite_ = Sprite::createWithTexture(texture_);
    sprite_->setAnchorPoint(Vec2());
    addChild(sprite_);
    return true;
}

void RenderTexture::begin() {
    Renderer::instance().pushTarget(&buffer_);
    drawing_ = true;
}

void RenderTexture::beginWithClear(const Color4B& color) {
    // Cleared by the flush, and not at all where a picture covers it all (a page's backdrop).
    Renderer::instance().pushTarget(&buffer_, color);
    drawing_ = true;
}

void RenderTexture::end() {
    if (!drawing_) return;
    const bool covered = Renderer::instance().flush();
    Renderer::instance().popTarget();
    drawing_ = false;
    refreshTexture(covered);
}

void RenderTexture::clear(const Color4B& color) {
    buffer_.clear(color);
    refreshTexture();
}

void RenderTexture::refreshTexture(bool opaque) {
    // The framebuffer and the texture share a pixel layout, so this is one copy.
    memcpy(texture_->pixels(), buffer_.pixels(), sizeof(uint32_t) * buffer_.width() * buffer_.height());
    // Drawn over an opaque cover of it all, it is opaque: no need to look at every pixel.
    if (opaque) texture_->markChangedOpaque();
}

Image* RenderTexture::newImage() const {
    Image* image = Image::create();
    image->initWithRawData(buffer_.width(), buffer_.height(), buffer_.toRGBA());
    image->retain();  // the caller owns the new image
    return image;
}

bool RenderTexture::saveToFile(const std::string& path) const {
    RefPtr<Image> image = Image::create();
    image->initWithRawData(buffer_.width(), buffer_.height(), buffer_.toRGBA());
    bool ok = image->saveToFile(path);
    if (!ok) log("RenderTexture: could not save \"%s\"", path.c_str());
    return ok;
}

}  // namespace qe
