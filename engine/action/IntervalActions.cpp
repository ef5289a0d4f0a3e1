// Property and path actions over a duration.
#include "action/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "scene/Node.h"

namespace qe {

namespace {

// With rounding, a + (b - a) can miss b slightly, so the updates for move, scale and skew use the
// stored end value at t == 1 instead of calling this.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Takes ints because TintBy's end value may lie outside a byte. The clamp comes after the
// interpolation: from 200 towards 300, t = 0.5 gives 250, and the value then sticks at 255 from
// about t = 0.55.
uint8_t lerpByte(int a, int b, float t) {
    return static_cast<uint8_t>(std::clamp<long>(std::lround(static_cast<float>(a) + static_cast<float>(b - a) * t), 0, 255));
}

}  // namespace

// ---- position -----------------------------------------------------------------------------

void PositionByAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // previous_ has to match the node here, or the first placeAt would take a leftover difference
    // for a move made by someone else.
    start_ = previous_ = target->getPosition();
}

void PositionByAction::placeAt(const Vec2& offset) {
    if (!target_) return;
    // Folds outside movement into the base. With start_ 10, last placed at 14 and the node now at
    // 19, start_ becomes 15, so a next offset of 6 puts the node at 21.
    if (stacks_) start_ += target_->getPosition() - previous_;
    Vec2 p = start_ + offset;
    target_->setPosition(p);
    previous_ = p;
}

bool MoveBy::init(float duration, const Vec2& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

void MoveBy::update(float t) { placeAt(delta_ * t); }

bool MoveTo::init(float duration, const Vec2& position) {
    end_ = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (!target_) return;
    target_->setPosition(t == 1 ? end_ : Vec2(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t)));
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    delta_ = delta;
    height_ = height;
    // Zero jumps, or a negative count, make frac and so the hop 0, which leaves a plain straight
    // move.
    jumps_ = std::max(jumps, 0);
    return initWithDuration(duration);
}

void JumpBy::update(float t) {
    // frac is the progress inside the current jump. With 2 jumps, t = 0.25 gives 0.5 and a hop of
    // exactly height_, since 4 * 0.5 * 0.5 is 1. At t = 1 it wraps to 0, so the last jump lands on
    // the line.
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    float hop = height_ * 4 * frac * (1 - frac);
    placeAt(Vec2(delta_.x * t, delta_.y * t + hop));
}

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
    end_ = position;
    stacks_ = false;
    // The zero delta is a placeholder: the real one depends on where the node stands at start.
    return JumpBy::init(duration, Vec2(), height, jumps);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Needs start_ from the base call above. It is worked out on each start, so a repeated run
    // heads for end_ from wherever the node then is.
    delta_ = end_ - start_;
}

bool BezierBy::init(float duration, const BezierConfig& config) {
    config_ = config;
    return initWithDuration(duration);
}

void BezierBy::update(float t) {
    // Cubic Bernstein weights. The start point's own weight, u cubed, is left out because its
    // offset is zero; at t = 0.5 the others are 0.375, 0.375 and 0.125.
    float u = 1 - t;
    float b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    placeAt(config_.controlPoint1 * b1 + config_.controlPoint2 * b2 + config_.endPosition * b3);
}

bool BezierTo::init(float duration, const BezierConfig& config) {
    absolute_ = config;
    stacks_ = false;
    return BezierBy::init(duration, config);
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // absolute_ is kept unchanged beside config_, so starting again converts the original points
    // and not offsets already converted.
    config_ = {absolute_.controlPoint1 - start_, absolute_.controlPoint2 - start_, absolute_.endPosition - start_};
}

// ---- cardinal splines ----------------------------------------------------------------------

bool CardinalSplineTo::init(float duration, const std::vector<Vec2>& points, float tension) {
    // update() calls points_.back(), which needs at least one point.
    if (points.empty()) {
        log("CardinalSpline: no points to follow");
        return false;
    }
    points_ = points;
    tension_ = tension;
    return initWithDuration(duration);
}

// Splits the path into equal shares of t. With 5 points there are 4 segments, so t = 0.6 scales to
// 2.4: segment 2, at u = 0.4 within it. A single point is returned for any t.
Vec2 CardinalSplineTo::pointAt(const std::vector<Vec2>& points, float tension, float t) {
    if (points.empty()) return {};
    int segments = static_cast<int>(points.size()) - 1;
    if (segments == 0) return points[0];
    float scaled = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(segments);
    // At t = 1 scaled equals segments; the min keeps the last segment, with u = 1, rather than
    // starting one past the end.
    int p = std::min(static_cast<int>(scaled), segments - 1);
    float u = scaled - static_cast<float>(p);
    auto at = [&](int i) { return points[static_cast<size_t>(std::clamp(i, 0, segments))]; };
    Vec2 p0 = at(p - 1), p1 = at(p), p2 = at(p + 1), p3 = at(p + 2);
    // Hermite segment from p1 to p2 with tangents s * (p2 - p0) and s * (p3 - p1).
    float s = (1 - tension) / 2;
    // The tangent terms are gathered by point, so the four weights add up to 1. At u = 0 only b2
    // is left and at u = 1 only b3, which takes the curve through p1 and p2. Tension 1 makes s
    // zero and drops p0 and p3.
    float u2 = u * u, u3 = u2 * u;
    float b1 = s * (-u3 + 2 * u2 - u);
    float b2 = s * (-u3 + u2) + (2 * u3 - 3 * u2 + 1);
    float b3 = s * (u3 - 2 * u2 + u) + (-2 * u3 + 3 * u2);
    float b4 = s * (u3 - u2);
    return p0 * b1 + p1 * b2 + p2 * b3 + p3 * b4;
}

// place() is virtual so that the "By" version can read the same point as an offset.
void CardinalSplineTo::update(float t) { place(t == 1 ? points_.back() : pointAt(points_, tension_, t)); }

void CardinalSplineTo::place(const Vec2& point) {
    if (target_) target_->setPosition(point);
}

void CardinalSplineBy::startWithTarget(Node* target) {
    CardinalSplineTo::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

// The same carrying over of outside movement as PositionByAction::placeAt, repeated because this
// class derives from CardinalSplineTo.
void CardinalSplineBy::place(const Vec2& point) {
    if (!target_) return;
    start_ += target_->getPosition() - previous_;
    Vec2 p = start_ + point;
    target_->setPosition(p);
    previous_ = p;
}

// ---- scale, rotation -----------------------------------------------------------------------

bool ScaleTo::init(float duration, float sx, float sy) {
    endX_ = sx;
    endY_ = sy;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(t == 1 ? endX_ : lerp(startX_, endX_, t));
    target_->setScaleY(t == 1 ? endY_ : lerp(startY_, endY_, t));
}

bool ScaleBy::init(float duration, float sx, float sy) {
    byX_ = sx;
    byY_ = sy;
    // The factors only stand in as end values until startWithTarget replaces them with start times
    // factor.
    return ScaleTo::init(duration, sx, sy);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

bool RotateTo::init(float duration, float degrees) {
    end_ = degrees;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // fmod keeps the sign, so the difference lies between -360 and 360 before the two corrections.
    // From 350 to 10 it is -340, which becomes a turn of +20; exactly 180 either way is left
    // alone.
    diff_ = std::fmod(end_ - start_, 360.0f);
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}

void RotateTo::update(float t) {
    // start_ + diff_ may be a whole turn away from end_ (370 instead of 10 in that case), hence
    // the exact value on the last step.
    if (target_) target_->setRotation(t == 1 ? end_ : start_ + diff_ * t);
}

bool RotateBy::init(float duration, float degrees) {
    by_ = degrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

// The angle is not reduced, so 720 makes two full turns. Rotation set by others meanwhile is
// overwritten, unlike movement in the "By" position actions.
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + by_ * t);
}

// ---- appearance ----------------------------------------------------------------------------

bool FadeTo::init(float duration, uint8_t opacity) {
    end_ = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

// Needs no special case at t == 1, because rounding to the nearest byte gives end_ itself.
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(start_, end_, t));
}

bool TintTo::init(float duration, const Color3B& color) {
    end_ = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(Color3B(lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t), lerpByte(start_.b, end_.b, t)));
}

bool TintBy::init(float duration, int16_t dr, int16_t dg, int16_t db) {
    delta_[0] = dr;
    delta_[1] = dg;
    delta_[2] = db;
    return initWithDuration(duration);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Color3B& c = target->getColor();
    start_[0] = c.r;
    start_[1] = c.g;
    start_[2] = c.b;
}

void TintBy::update(float t) {
    if (!target_) return;
    uint8_t v[3];
    // Interpolates towards the unclamped sum, so a channel that reaches its limit early waits
    // there while the others go on.
    for (int i = 0; i < 3; ++i) v[i] = lerpByte(start_[i], start_[i] + delta_[i], t);
    target_->setColor(Color3B(v[0], v[1], v[2]));
}

bool SkewTo::init(float duration, float sx, float sy) {
    endX_ = sx;
    endY_ = sy;
    return initWithDuration(duration);
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getSkewX();
    startY_ = target->getSkewY();
}

void SkewTo::update(float t) {
    if (!target_) return;
    target_->setSkewX(t == 1 ? endX_ : lerp(startX_, endX_, t));
    target_->setSkewY(t == 1 ? endY_ : lerp(startY_, endY_, t));
}

bool SkewBy::init(float duration, float dx, float dy) {
    byX_ = dx;
    byY_ = dy;
    return SkewTo::init(duration, dx, dy);
}

void SkewBy::startWithTarget(Node* target) {
    SkewTo::startWithTarget(target);
    // Adds to the skew at start, where ScaleBy multiplies; the base call must have read startX_
    // and startY_ first.
    endX_ = startX_ + byX_;
    endY_ = startY_ + byY_;
}

}  // namespace qe
