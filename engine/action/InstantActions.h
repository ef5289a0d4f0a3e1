// Actions that happen in the frame they are reached: show, hide, place, remove-self, call-backs.
#pragma once
#include <functional>

#include "action/Action.h"
#include "base/Geometry.h"

namespace qe {

class Show : public ActionInstant {
public:
    static Show* create() { return createObject<Show>(); }
    bool init() { return true; }
    void update(float) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create() { return createObject<Hide>(); }
    bool init() { return true; }
    void update(float) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create() { return createObject<ToggleVisibility>(); }
    bool init() { return true; }
    void update(float) override;
};

// Sets the position at once (a jump back inside a sequence).
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position) { return createObject<Place>(position); }
    bool init(const Vec2& position) { position_ = position; return true; }
    void update(float) override;

private:
    Vec2 position_;
};

// Removes the node from its parent; with cleanup (the default) its actions and timers stop too,
// including the sequence this is part of.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true) { return createObject<RemoveSelf>(cleanup); }
    bool init(bool cleanup) { cleanup_ = cleanup; return true; }
    void update(float) override;

private:
    bool cleanup_ = true;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn) { return createObject<CallFunc>(std::move(fn)); }
    bool init(std::function<void()> fn) { fn_ = std::move(fn); return true; }
    void update(float) override;

private:
    std::function<void()> fn_;
};

// Calls back with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn) { return createObject<CallFuncN>(std::move(fn)); }
    bool init(std::function<void(Node*)> fn) { fn_ = std::move(fn); return true; }
    void update(float) override;

private:
    std::function<void(Node*)> fn_;
};

}  // namespace qe
