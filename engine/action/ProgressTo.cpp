/*
 * Moves a progress bar's percentage linearly over time, finding the bar by a cast at start, so a
 * target of another type is logged and later updates do nothing.
 */
#include "action/ProgressTo.h"

#include "base/Log.h"
#include "scene/ProgressTimer.h"

namespace qe {

bool ProgressTo::init(float duration, float to) {
    to_ = to;
    return initWithDuration(duration);
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    timer_ = dynamic_cast<ProgressTimer*>(target);
    if (!timer_) {
        log("ProgressTo: the target is not a progress bar");
        return;
    }
    from_ = timer_->getPercentage();
}

void ProgressTo::update(float t) {
    if (timer_) timer_->setPercentage(from_ + (to_ - from_) * t);
}

bool ProgressFromTo::init(float duration, float from, float to) {
    start_ = from;
    return ProgressTo::init(duration, to);
}

void ProgressFromTo::startWithTarget(Node* target) {
    ProgressTo::startWithTarget(target);
    // Must follow the base call, which stores the bar's current percentage in from_.
    from_ = start_;
}

}  // namespace qe
