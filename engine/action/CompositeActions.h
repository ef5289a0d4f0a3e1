// Actions made of actions: sequences, spawns, repeats. They are driven by time rather than by
// progress, so the boundaries between members fall exactly on the frames where their durations
// add up (within kTimeEpsilon), however deep they nest.
#pragma once
#include <concepts>
#include <vector>

#include "action/Action.h"

namespace qe {

class CompositeAction : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    // Brings the members to `time` seconds after the start (0..duration).
    virtual void advanceTo(double time) = 0;

    // Moves one member to its local time; a member reached at its end gets update(1).
    static void drive(FiniteTimeAction* action, double localTime);

protected:
    // A member's call-back stopped this action, or stopped and restarted it: the caller must
    // leave its members alone.
    bool interrupted(unsigned run) const { return target_ == nullptr || runs_ != run; }

    unsigned runs_ = 0;  // counts starts
};

template <class... A>
concept ActionPointers = sizeof...(A) > 0 && (std::convertible_to<A, FiniteTimeAction*> && ...);

// Members one after another; time left over from one member carries into the next, and instant
// members run in the frame their time is reached. Null members are skipped.
class Sequence : public CompositeAction {
public:
    template <class... A>
        requires ActionPointers<A...>
    static Sequence* create(A... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions) { return createObject<Sequence>(actions); }
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double time) override;

private:
    std::vector<FiniteTimeAction*> actions_;  // retained
    std::vector<double> starts_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

// Members together; lasts as long as the longest. Null members are skipped.
class Spawn : public CompositeAction {
public:
    template <class... A>
        requires ActionPointers<A...>
    static Spawn* create(A... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions) { return createObject<Spawn>(actions); }
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double time) override;

private:
    std::vector<FiniteTimeAction*> actions_;  // retained
    std::vector<bool> finished_;
};

// The member `times` times; it is started afresh each time (a MoveBy moves on from where the
// last round ended).
class Repeat : public CompositeAction {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times) { return createObject<Repeat>(action, times); }
    bool init(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double time) override;
    FiniteTimeAction* getInnerAction() const { return inner_; }

private:
    FiniteTimeAction* inner_ = nullptr;  // retained
    unsigned times_ = 0;
    unsigned count_ = 0;
};

// The member over and over until stopped; never done.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(FiniteTimeAction* action) { return createObject<RepeatForever>(action); }
    bool init(FiniteTimeAction* action);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    FiniteTimeAction* getInnerAction() const { return inner_; }

private:
    FiniteTimeAction* inner_ = nullptr;  // retained
    double time_ = 0;  // into the current round
    unsigned runs_ = 0;
};

}  // namespace qe
