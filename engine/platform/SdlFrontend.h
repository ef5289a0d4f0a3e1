// The desktop window front-end on SDL2: a window at the game's ratio that fits the display,
// the director's framebuffer presented every frame on the real clock, the mouse as the single
// touch, Escape/Backspace as the back key, minimise or focus loss as going to the background.
// Start-up, background and the touches held are the shared front-end policy's.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "core/Application.h"

namespace qe {

// Where the game lands in a window: top-left offset and game-to-window scale, in window
// coordinates (x right, y down).
struct Viewport {
    float x = 0, y = 0, scale = 1;
    Size game;
    bool contains(float wx, float wy) const {
        return wx >= x && wy >= y && wx < x + game.width * scale && wy < y + game.height * scale;
    }
};

// The largest window at the game's ratio that fits a display's usable area (leaving room for
// the window frame), never larger than one point to one pixel.
Size fitWindow(Size game, int displayWidth, int displayHeight);
// The game centred in a window of any size, as large as the ratio allows (bars on two sides).
Viewport letterbox(Size game, int windowWidth, int windowHeight);
// A window point (origin top-left, y down) to game points (origin bottom-left, y up).
Vec2 windowToGame(float wx, float wy, const Viewport& view);

// Which renderer a window draws with: the GPU one when a context can be made (Auto), always the
// GPU one or nothing (Gl: no window without it), or the software one.
enum class WindowRenderer { Auto, Gl, Software };

class SdlFrontend {
public:
    // `app` may be null (tests that build scenes themselves).
    explicit SdlFrontend(Application* app = nullptr);
    ~SdlFrontend();
    SdlFrontend(const SdlFrontend&) = delete;
    SdlFrontend& operator=(const SdlFrontend&) = delete;

    // Whether a window can be opened: a display is named and SDL's video starts. When not,
    // `why` (if given) says why; nothing is logged here.
    static bool displayAvailable(std::string* why = nullptr);

    // Launches the application (context attributes, then launch), then opens the window.
    // False when either fails; appLaunched() tells a fall-back whether to launch again.
    bool launch();
    bool appLaunched() const;
    // Opens the window for the director's view name and window size.
    bool openWindow();
    // Before the window opens (default Auto).
    void setRenderer(WindowRenderer choice);
    // "gl" or "software" once the window is open.
    const char* rendererName() const;
    const std::string& lastError() const;

    // Runs frames at the director's animation interval until the window is closed, quit() is
    // called or `seconds` of real time have passed (when positive). Returns the frames run.
    int run(double seconds = 0);
    void quit();
    bool inBackground() const;

    std::string windowTitle() const;
    Size windowSize() const;
    // Draws the current framebuffer into the window and reads the window back (RGBA, rows
    // top first, window pixels).
    bool readWindow(std::vector<uint8_t>& rgba, int& width, int& height);

    // With this on, run() keeps the time of the drawing apart from the upload of the frame and
    // its present (the display's cost); frameReport() sums them up in one line.
    void setTimeFrames(bool on);
    std::string frameReport() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qe
