// The embedded front-end: a host's drawing surface drives the game (a native library loaded by
// a Java activity). One frame a call, touches with finger ids, the back key, pause and resume.
// The game follows one finger at a time, as a single-touch game does: the first finger down is
// followed until it lifts or is cancelled, every other finger is ignored. Start-up, pause and
// resume and the finger held meanwhile are the shared front-end policy's.
#pragma once
#include <optional>

#include "base/Geometry.h"
#include "core/Application.h"
#include "platform/Headless.h"

namespace qe {

class EmbeddedFrontend {
public:
    explicit EmbeddedFrontend(Application* app) : clock_(app) {}
    bool launch() { return clock_.launch(); }

    // One frame of the animation interval (a surface draws at the display's rate).
    void frame() { clock_.frames(1); }

    void touchBegan(int id, Vec2 p);
    void touchMoved(int id, Vec2 p);
    void touchEnded(int id, Vec2 p);
    void touchCancelled(int id, Vec2 p);
    void backKey() { clock_.key(KeyCode::Back); }
    // Going away cancels the followed finger: it cannot stay down while the game is away.
    void pause() { clock_.enterBackground(); }
    void resume() { clock_.enterForeground(); }

    // The finger the game follows, if one is down: the only touch the policy holds.
    std::optional<int> followedFinger() const;
    bool paused() const { return clock_.inBackground(); }

private:
    HeadlessFrontend clock_;
};

}  // namespace qe
