// The embedded front-end: a host's drawing surface drives the game (a native library loaded by
// a Java activity). The host may call it from any of its threads: input, the back key, pause,
// resume, size changes and host callbacks are queued and take effect, in the order they came,
// before the next frame; frames, pictures and snapshots run one at a time under one lock. A call
// made from inside the game (a host method the game called, calling back in) is refused.
// The game follows one finger at a time, as a single-touch game does: the first finger down is
// followed until it lifts or is cancelled, every other finger is ignored. Start-up, pause and
// resume and the finger held meanwhile are the shared front-end policy's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "base/Geometry.h"
#include "core/Application.h"
#include "platform/Headless.h"

namespace qe {

class EmbeddedFrontend {
public:
    // The longest gap one frame may cover: a host back from a debugger stop or a long pause
    // goes on from where it was instead of jumping ahead.
    static constexpr double kMaxFrameGap = 0.25;
    // Touches that may wait for a frame; beyond that a host sending input with no frames
    // running loses touches (logged), never the pause, resume, back key or callbacks.
    static constexpr size_t kMaxQueuedTouches = 4096;

    explicit EmbeddedFrontend(Application* app) : clock_(app) {}
    EmbeddedFrontend(const EmbeddedFrontend&) = delete;
    EmbeddedFrontend& operator=(const EmbeddedFrontend&) = delete;

    // Starts the application on the calling thread; false when refused or it did not start.
    bool launch();

    // The frame thread. frame() runs one animation interval, as tests and scenarios do.
    // frame(seconds) runs the time that passed: whole animation intervals, the rest carried to
    // the next call, so every frame rate gives the game the same steps at the same time. Both
    // apply the queued input first and answer false when refused; away (paused), they run no time.
    bool frame();
    bool frame(double seconds);
    // Draws the current frame (only when something changed since the last picture) into
    // `pixels`: width x height pixels, 4 bytes each in the order R, G, B, A, alpha
    // premultiplied, rows top first. False when refused or `capacity` is too small.
    bool picture(uint8_t* pixels, size_t capacity);
    // Runs `fn` with the game at rest between frames (a consistent snapshot); false when refused.
    bool withGame(const std::function<void()>& fn, const char* entry = "a snapshot");

    // Any thread; queued for the next frame.
    void touchBegan(int id, Vec2 p);
    void touchMoved(int id, Vec2 p);
    void touchEnded(int id, Vec2 p);
    void touchCancelled(int id, Vec2 p);
    void backKey();
    // Also applies the queue at once (waiting for a frame under way to end), since a host
    // going away may run no frame until it comes back; from inside the game it only queues.
    void pause();
    void resume();
    // A new surface size; `onResize` (if set) then lets the game follow it.
    void resize(Size size);
    // Runs `work` on the frame thread before the next frame, in order with the input.
    void post(std::function<void()> work);
    // What the game does when the surface changes size, after the window size is set.
    void setResizeHandler(std::function<void(Size)> onResize) { onResize_ = std::move(onResize); }

    // True while the calling thread runs the game (a frame, a picture, a snapshot, start-up).
    static bool insideGame();

    // Game-lock owners only (the frame thread, tests between frames).
    // The finger the game follows, if one is down: the only touch the policy holds.
    std::optional<int> followedFinger() const;
    bool paused() const { return clock_.inBackground(); }
    // The game time run so far, in seconds.
    double now() const { return clock_.now(); }

private:
    // Holds the game lock for one entry point, or refuses a call from inside the game.
    class Section;
    enum class Kind { Touch, Other };
    void enqueue(Kind kind, std::function<void()> work);
    void applyQueued();
    void runSteps(int steps);
    void applyTouchBegan(int id, Vec2 p);
    void applyResize(Size size);

    HeadlessFrontend clock_;
    std::mutex game_;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    size_t queuedTouches_ = 0;
    bool touchesDropped_ = false;
    std::function<void(Size)> onResize_;
    double carried_ = 0;        // host time not yet run, under one interval
    bool badTimeLogged_ = false;
    uint64_t changes_ = 0;      // steps run and input applied; the picture redraws when it moves
    uint64_t drawnAt_ = UINT64_MAX;
};

}  // namespace qe
