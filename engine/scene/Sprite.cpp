/*
 * Shows a rectangle of a texture as one quad. The init overloads first centre the anchor through
 * the plain init, then hand over to a setter. The texture and frame setters end in setTextureRect,
 * which matches the content size to the rectangle, and draw stretches the rectangle over that
 * size.
 */
#include "scene/Sprite.h"

#include "render/Renderer.h"

namespace qe {

bool SpriteFrame::init(Texture* texture, const Rect& rect) {
    if (!texture) return false;
    texture_ = texture;
    rect_ = rect;
    return true;
}

bool Sprite::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::init(const std::string& file) {
    init();
    setTexture(file);
    return true;
}

bool Sprite::init(Texture* texture) {
    init();
    setTexture(texture);
    return true;
}

bool Sprite::init(SpriteFrame* frame) {
    init();
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    setTextureRect(texture ? Rect(Vec2(), texture->getContentSize()) : Rect());
}

void Sprite::setTexture(const std::string& file) { setTexture(TextureCache::instance().addImage(file)); }

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    // Any size set by hand is overwritten here, so a stretched sprite has to be stretched again
    // after its picture changes.
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // A null frame leaves the sprite as it was, whereas a null texture empties it.
    if (!frame) return;
    texture_ = frame->getTexture();
    setTextureRect(frame->getRect());
}

SpriteFrame* Sprite::getSpriteFrame() const { return texture_ ? SpriteFrame::create(texture_, rect_) : nullptr; }

void Sprite::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) {
    if (!texture_ || texture_->empty() || opacity == 0) return;
    QuadCommand quad;
    quad.texture = texture_;
    quad.source = rect_;
    quad.size = getContentSize();
    quad.transform = toWorld;
    quad.color = Color4B(getColor(), opacity);
    quad.flipX = flipX_;
    quad.flipY = flipY_;
    quad.globalZ = getGlobalZOrder();
    renderer.addQuad(quad);
}

}  // namespace qe
