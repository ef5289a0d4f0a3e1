// A progress bar: shows the part of a sprite that a percentage uncovers, either as a bar
// growing from a midpoint or as a clockwise sweep around it.
#pragma once
#include "scene/Sprite.h"

namespace qe {

class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };

    static ProgressTimer* create(Sprite* sprite) { return createObject<ProgressTimer>(sprite); }
    using Node::init;
    bool init(Sprite* sprite);

    Sprite* getSprite() const { return sprite_; }
    void setSprite(Sprite* sprite);
    Type getType() const { return type_; }
    void setType(Type type) { type_ = type; }
    // 0..100; values outside are clamped.
    float getPercentage() const { return percentage_; }
    void setPercentage(float percentage);
    // Bar: where the bar grows from, in (0..1, 0..1) of the sprite. Radial: the sweep's centre.
    const Vec2& getMidpoint() const { return midpoint_; }
    void setMidpoint(const Vec2& midpoint);
    // Bar: how much each axis follows the percentage (0: always full, 1: grows with it).
    const Vec2& getBarChangeRate() const { return changeRate_; }
    void setBarChangeRate(const Vec2& rate);
    // Radial: sweep anticlockwise instead.
    bool isReverseDirection() const { return reverse_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }

    // The uncovered rectangle of a bar, in fractions of the sprite (origin lower-left).
    Rect barFraction() const;

    void setColor(const Color3B& color) override;
    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) override;

private:
    void drawBar(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity);
    void drawRadial(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity);

    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 changeRate_{1, 1};
    bool reverse_ = false;
};

}  // namespace qe
