// Actions on a progress bar's percentage.
#pragma once
#include "action/Action.h"

namespace qe {

class ProgressTimer;

// From the bar's percentage when it starts to `to`.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float to) { return createObject<ProgressTo>(duration, to); }
    bool init(float duration, float to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float from_ = 0, to_ = 0;
    ProgressTimer* timer_ = nullptr;
};

class ProgressFromTo : public ProgressTo {
public:
    static ProgressFromTo* create(float duration, float from, float to) {
        return createObject<ProgressFromTo>(duration, from, to);
    }
    bool init(float duration, float from, float to);
    void startWithTarget(Node* target) override;

private:
    float start_ = 0;
};

}  // namespace qe
