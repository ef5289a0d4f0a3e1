// Instant actions.
#include "action/InstantActions.h"

#include "scene/Node.h"

namespace qe {

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

void ToggleVisibility::update(float) {
    if (target_) target_->setVisible(!target_->isVisible());
}

void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

void CallFunc::update(float) {
    // A copy: the call-back may stop this action or drop the last reference to what it captured.
    if (auto fn = fn_) fn();
}

void CallFuncN::update(float) {
    if (!target_) return;
    Node* target = target_;
    if (auto fn = fn_) fn(target);
}

}  // namespace qe
