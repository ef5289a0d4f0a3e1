// Actions: timed changes of a node, stepped once a frame by the action manager.
#pragma once
#include "base/Ref.h"

namespace qe {

class Node;

// Times within this of a duration count as reached: frame times add up in floats.
constexpr float kTimeEpsilon = 1e-5f;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target) { target_ = original_ = target; }
    virtual void stop() { target_ = nullptr; }
    virtual bool isDone() const { return true; }
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Applies progress t in [0, 1].
    virtual void update(float) {}

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return original_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    Node* original_ = nullptr;
    int tag_ = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }

protected:
    float duration_ = 0;
};

// An action over a duration. step() feeds update() with elapsed / duration, clamped to 1.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    bool isDone() const override { return elapsed_ + kTimeEpsilon >= duration_; }
    void step(float dt) override;
    float getElapsed() const { return static_cast<float>(elapsed_); }

protected:
    // Double: a float sum of 1/60 s frames drifts past kTimeEpsilon within seconds.
    double elapsed_ = 0;
    bool firstTick_ = true;
};

// An action that happens at once, in the frame it is stepped.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float) override;

private:
    bool done_ = false;
};

}  // namespace qe
