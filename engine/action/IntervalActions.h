// Actions over a duration that change one property of a node: position, scale, rotation,
// opacity, colour, skew, and paths (jumps, Bézier curves, cardinal splines), plus the delay.
#pragma once
#include <cstdint>
#include <vector>

#include "action/Action.h"
#include "base/Color.h"
#include "base/Geometry.h"

namespace qe {

// The "By" position actions stack: if something else moves the node while they run (a drag, a
// second move), that displacement is kept and their own offset is added on top. The "To" actions
// head for their end point whatever happens meanwhile.
class PositionByAction : public ActionInterval {
public:
    void startWithTarget(Node* target) override;

protected:
    // Moves the node to start + offset, keeping any displacement made by others since last frame.
    void placeAt(const Vec2& offset);

    Vec2 start_;
    Vec2 previous_;
    bool stacks_ = true;  // the "To" subclasses turn it off
};

class MoveBy : public PositionByAction {
public:
    static MoveBy* create(float duration, const Vec2& delta) { return createObject<MoveBy>(duration, delta); }
    bool init(float duration, const Vec2& delta);
    void update(float t) override;

protected:
    Vec2 delta_;
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position) { return createObject<MoveTo>(duration, position); }
    bool init(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 end_;
    Vec2 start_;
};

// Heights are added to the straight line from start to end; each jump is a parabola.
class JumpBy : public PositionByAction {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps) {
        return createObject<JumpBy>(duration, delta, height, jumps);
    }
    bool init(float duration, const Vec2& delta, float height, int jumps);
    void update(float t) override;

protected:
    Vec2 delta_;
    float height_ = 0;
    int jumps_ = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps) {
        return createObject<JumpTo>(duration, position, height, jumps);
    }
    bool init(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;

private:
    Vec2 end_;
};

// A cubic Bézier from the start point through two control points to the end point.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// Points relative to the node's position at start.
class BezierBy : public PositionByAction {
public:
    static BezierBy* create(float duration, const BezierConfig& config) { return createObject<BezierBy>(duration, config); }
    bool init(float duration, const BezierConfig& config);
    void update(float t) override;

protected:
    BezierConfig config_;
};

// Points in the parent's space; converted to offsets from the start when it starts.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config) { return createObject<BezierTo>(duration, config); }
    bool init(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;

private:
    BezierConfig absolute_;
};

// A cardinal spline through every point, the whole path taking `duration` with equal time per
// segment. Tension 0 gives the roundest curve, 1 straight segments; the Catmull-Rom actions use
// 0.5. The end points are held as their own neighbours.
class CardinalSplineTo : public ActionInterval {
public:
    static CardinalSplineTo* create(float duration, const std::vector<Vec2>& points, float tension) {
        return createObject<CardinalSplineTo>(duration, points, tension);
    }
    bool init(float duration, const std::vector<Vec2>& points, float tension);
    void update(float t) override;
    const std::vector<Vec2>& getPoints() const { return points_; }

    // The point at progress t in [0, 1] along `points`.
    static Vec2 pointAt(const std::vector<Vec2>& points, float tension, float t);

protected:
    virtual void place(const Vec2& point);

    std::vector<Vec2> points_;
    float tension_ = 0;
};

// Points are offsets from the node's position at start (the first is usually (0, 0)); stacks
// like the other "By" position actions.
class CardinalSplineBy : public CardinalSplineTo {
public:
    static CardinalSplineBy* create(float duration, const std::vector<Vec2>& points, float tension) {
        return createObject<CardinalSplineBy>(duration, points, tension);
    }
    void startWithTarget(Node* target) override;

protected:
    void place(const Vec2& point) override;

private:
    Vec2 start_;
    Vec2 previous_;
};

class CatmullRomTo : public CardinalSplineTo {
public:
    static CatmullRomTo* create(float duration, const std::vector<Vec2>& points) {
        return createObject<CatmullRomTo>(duration, points);
    }
    bool init(float duration, const std::vector<Vec2>& points) { return CardinalSplineTo::init(duration, points, 0.5f); }
};

class CatmullRomBy : public CardinalSplineBy {
public:
    static CatmullRomBy* create(float duration, const std::vector<Vec2>& points) {
        return createObject<CatmullRomBy>(duration, points);
    }
    bool init(float duration, const std::vector<Vec2>& points) { return CardinalSplineBy::init(duration, points, 0.5f); }
};

// Scale multiplies (By) or sets (To) scale x and y.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale) { return createObject<ScaleTo>(duration, scale, scale); }
    static ScaleTo* create(float duration, float sx, float sy) { return createObject<ScaleTo>(duration, sx, sy); }
    bool init(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 1, startY_ = 1;
    float endX_ = 1, endY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale) { return createObject<ScaleBy>(duration, scale, scale); }
    static ScaleBy* create(float duration, float sx, float sy) { return createObject<ScaleBy>(duration, sx, sy); }
    bool init(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;

private:
    float byX_ = 1, byY_ = 1;
};

// Degrees, clockwise positive. RotateTo turns the short way round (at most 180 degrees either
// way, from the start angle taken modulo 360) and ends on exactly the angle asked for, so
// getRotation() reads back what was asked even when that is outside (-180, 180].
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees) { return createObject<RotateTo>(duration, degrees); }
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float end_ = 0;
    float start_ = 0;
    float diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees) { return createObject<RotateBy>(duration, degrees); }
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float by_ = 0;
    float start_ = 0;
};

// Opacity from its value at start to `opacity`.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity) { return createObject<FadeTo>(duration, opacity); }
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t end_ = 255;
    uint8_t start_ = 255;
};

// To full opacity from the current one (set it to 0 first for a fade from nothing).
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration) { return createObject<FadeIn>(duration); }
    bool init(float duration) { return FadeTo::init(duration, 255); }
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration) { return createObject<FadeOut>(duration); }
    bool init(float duration) { return FadeTo::init(duration, 0); }
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) { return createObject<TintTo>(duration, Color3B(r, g, b)); }
    static TintTo* create(float duration, const Color3B& color) { return createObject<TintTo>(duration, color); }
    bool init(float duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B end_;
    Color3B start_;
};

// Adds signed amounts to each channel; the result is clamped to 0..255.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db) { return createObject<TintBy>(duration, dr, dg, db); }
    bool init(float duration, int16_t dr, int16_t dg, int16_t db);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    int16_t delta_[3] = {0, 0, 0};
    int16_t start_[3] = {0, 0, 0};
};

// Degrees, as Node::setSkewX/Y.
class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float duration, float sx, float sy) { return createObject<SkewTo>(duration, sx, sy); }
    bool init(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 0, startY_ = 0;
    float endX_ = 0, endY_ = 0;
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float duration, float dx, float dy) { return createObject<SkewBy>(duration, dx, dy); }
    bool init(float duration, float dx, float dy);
    void startWithTarget(Node* target) override;

private:
    float byX_ = 0, byY_ = 0;
};

// Waits; useful inside sequences.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration) { return createObject<DelayTime>(duration); }
    bool init(float duration) { return initWithDuration(duration); }
};

}  // namespace qe
