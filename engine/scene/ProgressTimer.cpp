// Progress bar drawing: a bar is one clipped quad of the sprite, a sweep a fan of triangles.
#include "scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/Renderer.h"

namespace qe {

namespace {
Vec2 clamp01(Vec2 v) { return Vec2(std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f)); }
}  // namespace

bool ProgressTimer::init(Sprite* sprite) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    // The size is copied here only: if the sprite's texture rectangle changes later, this node
    // keeps the old size until setSprite or setContentSize is called.
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percentage) { percentage_ = std::clamp(percentage, 0.0f, 100.0f); }
void ProgressTimer::setMidpoint(const Vec2& midpoint) { midpoint_ = clamp01(midpoint); }
void ProgressTimer::setBarChangeRate(const Vec2& rate) { changeRate_ = clamp01(rate); }

void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    // drawBar and drawRadial read the colour from the sprite, not from this node, so it has to be
    // passed on to show.
    if (sprite_) sprite_->setColor(color);
}

Rect ProgressTimer::barFraction() const {
    float alpha = percentage_ / 100.0f;
    // Along each axis the shown length is 1 - rate + rate * alpha, placed so that the midpoint
    // keeps its relative position: it grows from there.
    auto span = [alpha](float mid, float rate, float& lo, float& hi) {
        // With rate 1 at 25 percent the length is 0.25: a midpoint of 0.5 places it at 0.375 to
        // 0.625, a midpoint of 0 at 0 to 0.25. With rate 0 the length is 1 and the axis stays
        // full.
        float length = 1 - rate + rate * alpha;
        lo = mid - length * mid;
        hi = mid + length * (1 - mid);
    };
    float x0, x1, y0, y1;
    span(midpoint_.x, changeRate_.x, x0, x1);
    span(midpoint_.y, changeRate_.y, y0, y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) {
    if (!sprite_ || !sprite_->getTexture() || sprite_->getTexture()->empty()) return;
    // Both opacities count, widened before the product so that it cannot wrap: 128 and 128 give
    // 64.
    uint8_t shown = static_cast<uint8_t>(unsigned(opacity) * sprite_->getOpacity() / 255);
    // Zero percent draws nothing, even where a change rate below 1 would still leave a bar
    // rectangle.
    if (shown == 0 || percentage_ <= 0) return;
    if (type_ == Type::Bar)
        drawBar(renderer, toWorld, shown);
    else
        drawRadial(renderer, toWorld, shown);
}

void ProgressTimer::drawBar(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) {
    Rect f = barFraction();
    if (f.size.empty()) return;
    const Rect& tex = sprite_->getTextureRect();
    Size size = getContentSize();
    QuadCommand quad;
    quad.texture = sprite_->getTexture();
    // Texture rows run top first; a flipped sprite takes its columns (rows) from the far side.
    float u0 = sprite_->isFlippedX() ? 1 - f.getMaxX() : f.getMinX();
    // The fraction counts up from the bottom but texture rows count down, so an unflipped bar over
    // y 0 to 0.25 starts at row fraction 0.75.
    float v0 = sprite_->isFlippedY() ? f.getMinY() : 1 - f.getMaxY();
    quad.source = Rect(tex.origin.x + u0 * tex.size.width, tex.origin.y + v0 * tex.size.height,
                       f.size.width * tex.size.width, f.size.height * tex.size.height);
    quad.size = Size(f.size.width * size.width, f.size.height * size.height);
    // Moves the quad's corner to that of the uncovered part: a fraction starting at 0.375 of a
    // width of 200 shifts it by 75.
    quad.transform = toWorld * AffineTransform::translation(f.getMinX() * size.width, f.getMinY() * size.height);
    quad.color = Color4B(sprite_->getColor(), opacity);
    // The source rectangle only picks the mirrored region; mirroring inside it is left to these
    // flags, as in Sprite::draw.
    quad.flipX = sprite_->isFlippedX();
    quad.flipY = sprite_->isFlippedY();
    quad.globalZ = getGlobalZOrder();
    renderer.addQuad(quad);
}

// Builds a fan whose first vertex is the midpoint and whose other vertices lie on the sprite's
// outline in order of angle. Corners inside the sweep get a vertex of their own, or the fan would
// cut across them. From the centre at 50 percent the angles are 0, 45, 135 and 180 degrees: five
// vertices and three triangles.
void ProgressTimer::drawRadial(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) {
    constexpr float kTwoPi = 6.28318530718f;
    const float sweep = percentage_ / 100.0f * kTwoPi;
    const float side = reverse_ ? -1.0f : 1.0f;  // clockwise from twelve o'clock, or mirrored
    const Vec2 m = midpoint_;
    auto direction = [side](float angle) { return Vec2(side * std::sin(angle), std::cos(angle)); };
    // Where the ray from the midpoint at `angle` leaves the unit square.
    auto edgePoint = [&](float angle) {
        Vec2 d = direction(angle);
        // The nearest side the ray heads for wins. The direction has unit length, so at least one
        // component passes its threshold and replaces this start value.
        float t = 1e9f;
        if (d.x > 1e-6f) t = std::min(t, (1 - m.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, -m.x / d.x);
        if (d.y > 1e-6f) t = std::min(t, (1 - m.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, -m.y / d.y);
        return m + d * t;
    };
    std::vector<float> angles{0.0f, sweep};
    for (Vec2 corner : {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)}) {
        // The arguments are x then y to match direction(): the angle is measured from straight up
        // and grows towards the sweep's side.
        float a = std::atan2(side * (corner.x - m.x), corner.y - m.y);
        if (a < 0) a += kTwoPi;
        // Strict bounds keep out angles equal to the two ends, which are already listed, and a
        // corner lying on the midpoint, whose angle is 0.
        if (a > 0 && a < sweep) angles.push_back(a);
    }
    std::sort(angles.begin(), angles.end());

    const Rect& tex = sprite_->getTextureRect();
    Size size = getContentSize();
    Color4B color(sprite_->getColor(), opacity);
    auto vertex = [&](Vec2 f) {
        MeshVertex v;
        v.position = toWorld.apply(Vec2(f.x * size.width, f.y * size.height));
        float u = sprite_->isFlippedX() ? 1 - f.x : f.x;
        float w = sprite_->isFlippedY() ? f.y : 1 - f.y;
        v.uv = Vec2(tex.origin.x + u * tex.size.width, tex.origin.y + w * tex.size.height);
        v.color = color;
        return v;
    };
    MeshCommand mesh;
    mesh.texture = sprite_->getTexture();
    mesh.globalZ = getGlobalZOrder();
    mesh.vertices.push_back(vertex(m));
    for (float a : angles) mesh.vertices.push_back(vertex(edgePoint(a)));
    for (uint16_t i = 1; size_t(i) + 1 < mesh.vertices.size(); ++i) {
        mesh.indices.push_back(0);
        mesh.indices.push_back(i);
        mesh.indices.push_back(static_cast<uint16_t>(i + 1));
    }
    renderer.addMesh(std::move(mesh));
}

}  // namespace qe
