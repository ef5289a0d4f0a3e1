// The desktop window front-end on SDL2: a window at the game's ratio that fits the display,
// frames on the real clock, each shown only where it changed, the mouse as the single
// touch, Escape/Backspace as the back key, minimise or focus loss as going to the background.
// Start-up, background and the touches held are the shared front-end policy's.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "core/Application.h"
#include "render/Renderer.h"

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

// Where a frame of frameWidth x frameHeight lands in a window, letterboxed: window pixels.
DamageBox frameRect(int frameWidth, int frameHeight, int windowWidth, int windowHeight);
// The window pixels that show a changed box of the frame drawn on `frame` (filtered when
// scaled): all of them and no more than its filter reaches, within `frame`.
DamageBox windowBox(const DamageBox& box, const DamageBox& frame, int frameWidth, int frameHeight);

// Which renderer a window draws with: the GPU one when a context can be made and it draws on a
// graphics chip (Auto), always the GPU one or nothing (Gl: no window without it), or the
// software one.
enum class WindowRenderer { Auto, Gl, Software };
// Whether an OpenGL renderer's name (GL_RENDERER) is one of Mesa's rasterisers on the CPU:
// there the software renderer costs less, as it draws only what changed and the window puts
// only that on the screen.
bool drawsOnTheCpu(const std::string& glRenderer);

// What run() measured while frames were timed (setTimeFrames).
struct WindowFrameTotals {
    int frames = 0, presented = 0;             // frames run; changed ones shown
    double draw = 0, upload = 0, present = 0;  // milliseconds of wall time, summed
    double pixelsPut = 0, windowPixels = 0;    // software: window pixels written, and of all shown frames
    double cpu = 0, wall = 0;                  // of the whole run, seconds
};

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
    // GL_RENDERER of the OpenGL ES 2 context the window tried ("" when none was made).
    const std::string& glRenderer() const;
    // SDL's id of the window (0 before it opens).
    uint32_t windowId() const;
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
    const WindowFrameTotals& frameTotals() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qe
