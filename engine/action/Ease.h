// Eases: wrap an interval action and bend its progress. The curve functions are also usable
// on their own.
#pragma once
#include "action/Action.h"

namespace qe {

namespace ease {
constexpr float kBackOvershoot = 1.70158f;
constexpr float kElasticPeriod = 0.3f;
// Pulls back below 0 first, then accelerates to 1.
float backIn(float t);
// Overshoots past 1, then settles.
float backOut(float t);
// Springs past 1 and back a few times, each swing `period` long.
float elasticOut(float t, float period = kElasticPeriod);
float sineOut(float t);
float exponentialOut(float t);
}  // namespace ease

// Runs the wrapped action with its progress mapped through a curve; 0 and 1 map to themselves.
class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* action);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    virtual float curve(float t) const = 0;

    ActionInterval* inner_ = nullptr;  // retained
};

class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action) { return createObject<EaseBackIn>(action); }

protected:
    float curve(float t) const override { return ease::backIn(t); }
};

class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action) { return createObject<EaseBackOut>(action); }

protected:
    float curve(float t) const override { return ease::backOut(t); }
};

class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = ease::kElasticPeriod) {
        return createObject<EaseElasticOut>(action, period);
    }
    bool init(ActionInterval* action, float period);
    float getPeriod() const { return period_; }

protected:
    float curve(float t) const override { return ease::elasticOut(t, period_); }

private:
    float period_ = ease::kElasticPeriod;
};

class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action) { return createObject<EaseSineOut>(action); }

protected:
    float curve(float t) const override { return ease::sineOut(t); }
};

class EaseExponentialOut : public ActionEase {
public:
    static EaseExponentialOut* create(ActionInterval* action) { return createObject<EaseExponentialOut>(action); }

protected:
    float curve(float t) const override { return ease::exponentialOut(t); }
};

}  // namespace qe
