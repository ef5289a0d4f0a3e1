// The headless front-end: a virtual clock advanced in frames of the animation interval, and
// input injected at window points. Used by tests, scripted play and screenshots.
#pragma once
#include <cstdint>
#include <string>

#include "base/Geometry.h"
#include "core/Application.h"
#include "core/Events.h"

namespace qe {

class HeadlessFrontend {
public:
    // `app` may be null (tests that build scenes themselves).
    explicit HeadlessFrontend(Application* app = nullptr) : app_(app) {}
    // Starts the application: context attributes, then launch.
    bool launch();

    // Runs whole frames until `seconds` more of virtual time have passed (at least one frame
    // for any positive time). Returns the frames run.
    int advance(double seconds);
    void frames(int count);
    double now() const { return clock_; }

    void touchDown(Vec2 p, int id = 0);
    void touchMove(Vec2 p, int id = 0);
    void touchUp(Vec2 p, int id = 0);
    void touchCancel(Vec2 p, int id = 0);
    void key(KeyCode key);  // press and release
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return background_; }

    // Renders the running scene and writes it as PNG.
    bool screenshot(const std::string& path);

private:
    Application* app_;
    double clock_ = 0;
    bool background_ = false;
};

}  // namespace qe
