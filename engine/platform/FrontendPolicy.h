// What every front-end does alike, whatever drives the game (the virtual clock, a window, a
// host's surface): the start-up sequence, going to the background and coming back, and the
// touches held down meanwhile. A back-end turns its own events into these calls and keeps only
// its clock and its device.
#pragma once
#include <map>

#include "base/Geometry.h"
#include "core/Application.h"
#include "core/EventDispatcher.h"

namespace qe {

class FrontendPolicy {
public:
    using TouchPhase = EventDispatcher::TouchPhase;

    // `app` may be null (tests that build scenes themselves).
    explicit FrontendPolicy(Application* app) : app_(app) {}

    // Context attributes, then launch. False without an application or when it does not
    // launch; launched() then tells whether the application was started at all.
    bool launch();
    bool launched() const { return launched_; }
    Application* app() const { return app_; }

    // Touches reach the director through here, so the ones held down are known. A touch that
    // begins while the game is in the background is no touch, and neither are the moves and
    // the end of a touch not held.
    void touch(TouchPhase phase, int id, Vec2 p);
    bool touchHeld(int id) const { return held_.count(id) != 0; }
    // The touches down, by id, at their last point.
    const std::map<int, Vec2>& heldTouches() const { return held_; }

    // Going away cancels every held touch first (a finger cannot stay down while the game is
    // away), then tells the application. Each happens once until the other.
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return background_; }

private:
    Application* app_;
    bool launched_ = false;
    bool background_ = false;
    std::map<int, Vec2> held_;  // touches down, by id, at their last point
};

}  // namespace qe
