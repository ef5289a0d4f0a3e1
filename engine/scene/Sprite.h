// Sprites: a texture, or a rectangle of one (a sprite frame), drawn over the content size.
#pragma once
#include <string>

#include "image/Texture.h"
#include "scene/Node.h"

namespace qe {

// A texture and a rectangle of it, in texture pixels with the origin at the top-left corner.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture* texture, const Rect& rect) { return createObject<SpriteFrame>(texture, rect); }
    bool init(Texture* texture, const Rect& rect);
    Texture* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }

private:
    RefPtr<Texture> texture_;
    Rect rect_;
};

class Sprite : public Node {
public:
    static Sprite* create() { return createObject<Sprite>(); }
    // A picture that cannot be read gives an empty sprite (0 x 0) and a log line, not null.
    static Sprite* create(const std::string& file) { return createObject<Sprite>(file); }
    static Sprite* createWithTexture(Texture* texture) { return createObject<Sprite>(texture); }
    static Sprite* createWithSpriteFrame(SpriteFrame* frame) { return createObject<Sprite>(frame); }
    bool init() override;
    bool init(const std::string& file);
    bool init(Texture* texture);
    bool init(SpriteFrame* frame);

    Texture* getTexture() const { return texture_; }
    // Shows the whole texture.
    void setTexture(Texture* texture);
    void setTexture(const std::string& file);
    const Rect& getTextureRect() const { return rect_; }
    void setTextureRect(const Rect& rect);
    void setSpriteFrame(SpriteFrame* frame);
    // A new frame of what the sprite shows now.
    SpriteFrame* getSpriteFrame() const;

    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    void setFlippedX(bool flip) { flipX_ = flip; }
    void setFlippedY(bool flip) { flipY_ = flip; }

    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) override;

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
};

}  // namespace qe
