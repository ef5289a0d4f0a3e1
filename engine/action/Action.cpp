/*
 * Turns frame times into progress: an interval action adds up seconds and hands update() the
 * fraction reached, while an instant action does its work and counts as done in a single step.
 */
#include "action/Action.h"

#include <algorithm>

namespace qe {

bool ActionInterval::initWithDuration(float duration) {
    duration_ = std::max(duration, 0.0f);
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    }
    elapsed_ += dt;
    // The duration is tested first, so a zero-length action goes straight to 1 instead of dividing
    // by zero.
    float t = duration_ <= kTimeEpsilon || elapsed_ + kTimeEpsilon >= duration_
                  ? 1.0f
                  : static_cast<float>(elapsed_ / duration_);
    update(std::clamp(t, 0.0f, 1.0f));
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

}  // namespace qe
