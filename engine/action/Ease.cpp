// Easing curves and the ease wrapper.
#include "action/Ease.h"

#include <cmath>
#include <numbers>

#include "base/Log.h"

namespace qe {

namespace ease {

// The cubic is negative until t reaches s / (s + 1), about 0.63; at 0.5 it gives about -0.088.
float backIn(float t) {
    constexpr float s = kBackOvershoot;
    return t * t * ((s + 1) * t - s);
}

// Mirrors backIn: the result is 1 - backIn(1 - t), so 0.5 gives about 1.088.
float backOut(float t) {
    constexpr float s = kBackOvershoot;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

float elasticOut(float t, float period) {
    // The ends are returned as they are, since at 1 the decaying term would still be 2^-10.
    if (t <= 0 || t >= 1) return t;
    if (period <= 0) period = kElasticPeriod;
    constexpr float twoPi = 2 * std::numbers::pi_v<float>;
    float shift = period / 4;  // starts the sine at its peak so the curve leaves 0 at once
    return std::pow(2.0f, -10 * t) * std::sin((t - shift) * twoPi / period) + 1;
}

float sineOut(float t) { return std::sin(t * std::numbers::pi_v<float> / 2); }

// Without the case for 1 the curve would stop at about 0.999.
float exponentialOut(float t) { return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }

}  // namespace ease

bool ActionEase::init(ActionInterval* action) {
    if (!action) {
        log("Ease: no action to ease");
        return false;
    }
    action->retain();
    if (inner_) inner_->release();
    inner_ = action;
    return initWithDuration(action->getDuration());
}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // An ease already stopped has no target and must not stop the wrapped action again.
    if (target_) inner_->stop();
    ActionInterval::stop();
}

// The curve's value is not clamped, so back and elastic eases can carry the wrapped action below 0
// or past 1.
void ActionEase::update(float t) {
    // The ends are exact whatever rounding the curve does.
    inner_->update(t <= 0 ? 0 : t >= 1 ? 1 : curve(t));
}

bool EaseElasticOut::init(ActionInterval* action, float period) {
    period_ = period > 0 ? period : ease::kElasticPeriod;
    return ActionEase::init(action);
}

}  // namespace qe
