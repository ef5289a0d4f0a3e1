// The headless front-end: a virtual clock advanced in frames of the animation interval, and
// input injected at window points. Used by tests, scripted play and screenshots. Start-up,
// background and the touches held are the shared front-end policy's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "core/Application.h"
#include "core/Events.h"
#include "platform/FrontendPolicy.h"

namespace qe {

class HeadlessFrontend {
public:
    // `app` may be null (tests that build scenes themselves).
    explicit HeadlessFrontend(Application* app = nullptr) : policy_(app) {}
    // Starts the application: context attributes, then launch.
    bool launch() { return policy_.launch(); }

    // Runs whole frames until `seconds` more of virtual time have passed (at least one frame
    // for any positive time). Returns the frames run.
    int advance(double seconds);
    void frames(int count);
    double now() const { return clock_; }

    void touchDown(Vec2 p, int id = 0) { policy_.touch(FrontendPolicy::TouchPhase::Began, id, p); }
    void touchMove(Vec2 p, int id = 0) { policy_.touch(FrontendPolicy::TouchPhase::Moved, id, p); }
    void touchUp(Vec2 p, int id = 0) { policy_.touch(FrontendPolicy::TouchPhase::Ended, id, p); }
    void touchCancel(Vec2 p, int id = 0) { policy_.touch(FrontendPolicy::TouchPhase::Cancelled, id, p); }
    void key(KeyCode key);  // press and release
    void enterBackground() { policy_.enterBackground(); }
    void enterForeground() { policy_.enterForeground(); }
    bool inBackground() const { return policy_.inBackground(); }
    const FrontendPolicy& policy() const { return policy_; }

    // Renders the running scene and writes it: JPEG for a .jpg or .jpeg name, PNG otherwise.
    bool screenshot(const std::string& path);

    // Timing the whole program as a player meets it: with this on, every frame is also drawn,
    // and the CPU time of its game step and of its drawing is kept (milliseconds).
    void setTimeFrames(bool on) { timing_ = on; }
    struct FrameTime {
        double step, draw;
    };
    const std::vector<FrameTime>& frameTimes() const { return times_; }
    // One line of the kept times: frames, mean draw, the busiest second's mean draw (the 60
    // frames running with the most drawing) against the 16.7 ms budget, the longest frame.
    std::string frameReport() const;

private:
    FrontendPolicy policy_;
    double clock_ = 0;
    bool timing_ = false;
    std::vector<FrameTime> times_;
};

}  // namespace qe
