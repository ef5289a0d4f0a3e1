// The SDL2 window front-end: fitting and letterboxing, mouse points to touches, which back-end
// draws, the window pixels a changed box reaches, and a real window under a private Xvfb
// server (skipped when none can be started), read back from the server itself.
#include <gtest/gtest.h>

#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Director.h"
#include "platform/SdlFrontend.h"
#include "scene/Scene.h"

using namespace qe;

// Leaks inside the system's D-Bus library (SDL opens a session connection) are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

TEST(SdlWindowFit, KeepsTheGameRatioInsideTheDisplay) {
    struct Case { Size game; int dw, dh; Size want; } cases[] = {
        {{768, 1024}, 1280, 800, {552, 736}},    // too tall: height limits, ratio kept
        {{768, 1024}, 1920, 1080, {745, 993}},
        {{768, 1024}, 3840, 2160 * 2, {768, 1024}},  // room to spare: one point, one pixel
        {{1080, 1920}, 1024, 768, {397, 706}},
        {{1024, 768}, 800, 3000, {736, 552}},    // narrow display: width limits
        {{768, 1024}, 0, 0, {768, 1024}},        // display unknown: the game's own size
    };
    for (const Case& c : cases) {
        Size got = fitWindow(c.game, c.dw, c.dh);
        EXPECT_EQ(got.width, c.want.width) << c.dw << "x" << c.dh;
        EXPECT_EQ(got.height, c.want.height) << c.dw << "x" << c.dh;
        EXPECT_NEAR(got.width / got.height, c.game.width / c.game.height, 0.005);
    }
}

TEST(SdlMouseToTouch, UndoesScaleAndBarsAndTurnsYUp) {
    const Size game(768, 1024);
    struct Case { int ww, wh; float x, y; Vec2 want; } cases[] = {
        {768, 1024, 0, 0, {0, 1024}},          // top-left of the window is the top of the game
        {768, 1024, 0, 1024, {0, 0}},
        {768, 1024, 100, 24, {100, 1000}},
        {384, 512, 192, 256, {384, 512}},      // half size: centre stays the centre
        {384, 512, 10, 500, {20, 24}},
        {1000, 1024, 116, 0, {0, 1024}},       // wide window: bars of 116 on the left and right
        {1000, 1024, 500, 512, {384, 512}},
        {768, 1224, 0, 100, {0, 1024}},        // tall window: bars of 100 above and below
        {768, 1224, 768, 1124, {768, 0}},
    };
    for (const Case& c : cases) {
        Viewport v = letterbox(game, c.ww, c.wh);
        Vec2 p = windowToGame(c.x, c.y, v);
        EXPECT_NEAR(p.x, c.want.x, 1e-3) << c.ww << "x" << c.wh << " at " << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.want.y, 1e-3) << c.ww << "x" << c.wh << " at " << c.x << "," << c.y;
    }
    Viewport bars = letterbox(game, 1000, 1024);
    EXPECT_FALSE(bars.contains(50, 500));   // on the left bar: not a touch
    EXPECT_TRUE(bars.contains(116, 500));
    EXPECT_FALSE(bars.contains(884, 500));  // the right edge belongs to the bar
    EXPECT_FALSE(letterbox(game, 768, 1224).contains(300, 50));
}

TEST(SdlWindowRenderer, OnlyMesasCpuRasterisersCountAsDrawingOnTheCpu) {
    struct Case { const char* glRenderer; bool cpu; } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},  // LLVM, on a chip
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"Mali-G52", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(drawsOnTheCpu(c.glRenderer), c.cpu) << c.glRenderer;
}

TEST(SdlWindowDamage, AChangedBoxReachesTheWindowPixelsThatShowIt) {
    struct Case {
        DamageBox box, frame;
        int fw, fh;
        DamageBox want;
    } cases[] = {
        // One pixel to one: moved by the frame's place in the window, cut to the frame.
        {{10, 20, 30, 40}, {0, 0, 480, 640}, 480, 640, {10, 20, 30, 40}},
        {{10, 20, 30, 40}, {5, 7, 485, 647}, 480, 640, {15, 27, 35, 47}},
        {{470, 630, 500, 700}, {0, 0, 480, 640}, 480, 640, {470, 630, 480, 640}},
        {{500, 700, 510, 710}, {0, 0, 480, 640}, 480, 640, {}},
        // Halved: a filtered window pixel reads the frame pixels either side of its sample.
        {{10, 20, 30, 40}, {0, 0, 240, 320}, 480, 640, {3, 8, 16, 21}},
        {{0, 0, 480, 640}, {0, 10, 240, 330}, 480, 640, {0, 10, 240, 330}},
        // Doubled, beside a bar.
        {{10, 20, 30, 40}, {100, 0, 1060, 1280}, 480, 640, {117, 37, 162, 82}},
    };
    for (const Case& c : cases) {
        DamageBox got = windowBox(c.box, c.frame, c.fw, c.fh);
        EXPECT_EQ(got.empty(), c.want.empty()) << c.box.x0 << "," << c.box.y0;
        if (c.want.empty() || got.empty()) continue;
        EXPECT_EQ(got.x0, c.want.x0) << c.box.x0 << "," << c.box.y0 << " in a frame at " << c.frame.x0;
        EXPECT_EQ(got.y0, c.want.y0) << c.box.x0 << "," << c.box.y0 << " in a frame at " << c.frame.x0;
        EXPECT_EQ(got.x1, c.want.x1) << c.box.x0 << "," << c.box.y0 << " in a frame at " << c.frame.x0;
        EXPECT_EQ(got.y1, c.want.y1) << c.box.x0 << "," << c.box.y0 << " in a frame at " << c.frame.x0;
    }
    const DamageBox f = frameRect(480, 640, 500, 640);
    EXPECT_EQ(f.x0, 10);
    EXPECT_EQ(f.x1, 490);
    EXPECT_EQ(f.y1, 640);
}

TEST(SdlFrontendDisplay, NoDisplayNamedMeansNoWindow) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string why;
    EXPECT_FALSE(SdlFrontend::displayAvailable(&why));
    EXPECT_NE(why.find("DISPLAY"), std::string::npos);
}

namespace {

// Starts Xvfb on a free display number and points DISPLAY at it.
class XvfbServer {
public:
    XvfbServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return;
        }
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char ch;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
        close(fds[0]);
        if (number.empty()) return;
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    ~XvfbServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return !display_.empty(); }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct TestApp : Application {
    std::vector<std::pair<EventDispatcher::TouchPhase, Vec2>> touches;
    std::vector<KeyCode> released;
    int backgrounds = 0, foregrounds = 0;

    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        d->setOpenGLView(GLView::create("Quiltera test"));
        d->setWindowSize(Size(768, 1024));
        Scene* scene = Scene::create();
        LayerColor* layer = LayerColor::create(Color4B(200, 40, 60, 255));
        scene->addChild(layer);
        using Phase = EventDispatcher::TouchPhase;
        auto* touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [this](Touch* t, Event*) { touches.push_back({Phase::Began, t->getLocation()}); return true; };
        touch->onTouchMoved = [this](Touch* t, Event*) { touches.push_back({Phase::Moved, t->getLocation()}); };
        touch->onTouchEnded = [this](Touch* t, Event*) { touches.push_back({Phase::Ended, t->getLocation()}); };
        touch->onTouchCancelled = [this](Touch* t, Event*) { touches.push_back({Phase::Cancelled, t->getLocation()}); };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, layer);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](KeyCode k, Event*) { released.push_back(k); };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }
};

void pushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

void pushKey(SDL_Keycode key) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
}

void pushWindow(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

// One server for every window case: SDL's video stays open on it from the first case on.
// Holding SDL's video open past the tests also keeps the leak checker from blaming the X
// libraries' allocations on unknown code once SDL would unload them.
bool startXvfb() {
    static XvfbServer xvfb;
    if (!xvfb.running()) return false;
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    return true;
}

}  // namespace

// Each way the window can draw: the software renderer's frame copied in, or the GPU one.
class SdlFrontendWindow : public testing::TestWithParam<WindowRenderer> {};

TEST_P(SdlFrontendWindow, OpensPresentsAndTurnsInputIntoGameEvents) {
    if (!startXvfb()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
    ASSERT_TRUE(SdlFrontend::displayAvailable());

    TestApp app;
    SdlFrontend frontend(&app);
    frontend.setRenderer(GetParam());
    if (!frontend.launch()) {
        if (GetParam() == WindowRenderer::Gl) GTEST_SKIP() << "no OpenGL ES 2 context: " << frontend.lastError();
        FAIL() << frontend.lastError();
    }
    // By default the GPU back-end draws only where GL runs on a graphics chip; under Xvfb it
    // is Mesa's rasteriser on the CPU, where the software renderer costs less.
    const char* want = GetParam() == WindowRenderer::Gl       ? "gl"
                       : GetParam() == WindowRenderer::Software ? "software"
                       : frontend.glRenderer().empty() || drawsOnTheCpu(frontend.glRenderer()) ? "software"
                                                                                                : "gl";
    EXPECT_STREQ(frontend.rendererName(), want) << "GL_RENDERER: " << frontend.glRenderer();
    if (GetParam() == WindowRenderer::Software) {
        EXPECT_EQ(frontend.glRenderer(), "");  // no context tried
    }
    EXPECT_EQ(frontend.windowTitle(), "Quiltera test");
    Size size = frontend.windowSize();
    EXPECT_LE(size.height, 768);
    EXPECT_NEAR(size.width / size.height, 0.75, 0.01);

    // Frames follow the real clock at the animation interval, not as fast as they can.
    Director* director = Director::getInstance();
    uint64_t before = director->getTotalFrames();
    int frames = frontend.run(0.5);
    EXPECT_GE(frames, 2);  // a loaded machine may be slow; the cap below is what matters
    EXPECT_LE(frames, 36);
    EXPECT_EQ(director->getTotalFrames() - before, static_cast<uint64_t>(frames));

    // A still scene is not drawn and shown again frame after frame: the window keeps it.
    frontend.setTimeFrames(true);
    const int stillFrames = frontend.run(0.3);
    EXPECT_LE(frontend.frameTotals().presented, 2) << stillFrames << " frames: " << frontend.frameReport();
    frontend.setTimeFrames(false);

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(frontend.readWindow(rgba, w, h));
    const uint8_t* centre = &rgba[(static_cast<size_t>(h / 2) * w + w / 2) * 4];
    EXPECT_NEAR(centre[0], 200, 2);
    EXPECT_NEAR(centre[1], 40, 2);
    EXPECT_NEAR(centre[2], 60, 2);

    // The mouse: down, a move while pressed, up; moves with the button up are no touches.
    int ww = static_cast<int>(size.width), wh = static_cast<int>(size.height);
    pushMouse(SDL_MOUSEMOTION, 5, 5);
    pushMouse(SDL_MOUSEBUTTONDOWN, ww / 2, wh / 2);
    pushMouse(SDL_MOUSEMOTION, ww / 4, wh / 4);
    pushMouse(SDL_MOUSEBUTTONUP, ww / 4, wh / 4);
    pushMouse(SDL_MOUSEMOTION, ww / 3, wh / 3);
    pushKey(SDLK_ESCAPE);
    pushKey(SDLK_BACKSPACE);
    frontend.run(0.1);
    using Phase = EventDispatcher::TouchPhase;
    ASSERT_EQ(app.touches.size(), 3u);
    EXPECT_EQ(app.touches[0].first, Phase::Began);
    EXPECT_EQ(app.touches[1].first, Phase::Moved);
    EXPECT_EQ(app.touches[2].first, Phase::Ended);
    EXPECT_NEAR(app.touches[0].second.x, 384, 2);
    EXPECT_NEAR(app.touches[0].second.y, 512, 2);
    EXPECT_NEAR(app.touches[2].second.x, 192, 2);
    EXPECT_NEAR(app.touches[2].second.y, 768, 2);
    EXPECT_EQ(app.released, (std::vector<KeyCode>{KeyCode::Back, KeyCode::Back}));

    // Losing focus is going to the background (once, whatever follows), and back. Counted from
    // here: the window an earlier case closed may still have told of its focus.
    frontend.run(0.05);
    ASSERT_FALSE(frontend.inBackground());
    const int backgrounds = app.backgrounds, foregrounds = app.foregrounds;
    pushMouse(SDL_MOUSEBUTTONDOWN, ww / 2, wh / 2);
    pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    frontend.run(0.1);
    EXPECT_TRUE(frontend.inBackground());
    EXPECT_EQ(app.backgrounds - backgrounds, 1);
    ASSERT_EQ(app.touches.size(), 5u);
    EXPECT_EQ(app.touches[4].first, Phase::Cancelled);  // the press held over is let go
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    frontend.run(0.1);
    EXPECT_FALSE(frontend.inBackground());
    EXPECT_EQ(app.foregrounds - foregrounds, 1);

    // Closing the window ends the loop at once.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    auto start = std::chrono::steady_clock::now();
    frontend.run(10);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    Director::destroyInstance();
}

INSTANTIATE_TEST_SUITE_P(Renderers, SdlFrontendWindow,
                         testing::Values(WindowRenderer::Software, WindowRenderer::Gl, WindowRenderer::Auto),
                         [](const testing::TestParamInfo<WindowRenderer>& info) {
                             return std::string(info.param == WindowRenderer::Gl         ? "Gl"
                                                : info.param == WindowRenderer::Software ? "Software"
                                                                                         : "Auto");
                         });


#if QE_TEST_X11
// What the X server shows in a window (x11_pixels.cpp, apart: Xlib's names clash with ours).
std::vector<uint32_t> shownPixels(uint32_t windowId, int& width, int& height);

namespace {

// A backdrop and a square that moves a little every frame while `moving`.
struct MovingSquareApp : Application {
    LayerColor* square = nullptr;
    bool moving = true;
    float x = 20;

    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        d->setOpenGLView(GLView::create("Quiltera damage"));
        d->setWindowSize(Size(480, 640));
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(20, 120, 200, 255)));
        square = LayerColor::create(Color4B(250, 220, 40, 255), 60, 60);
        square->setPosition(x, 300);
        scene->addChild(square);
        scene->schedule(
            [this](float) {
                if (!moving) return;
                x = x > 400 ? 20 : x + 3.37f;
                square->setPosition(x, 300 + x / 7);
            },
            "move");
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// How many pixels differ, and where the first one is.
std::string difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
    size_t count = 0, first = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i] && count++ == 0) first = i;
    if (count == 0 && a.size() == b.size()) return "";
    return std::to_string(count) + " pixels differ, the first at " + std::to_string(first % width) + "," +
           std::to_string(first / width);
}

}  // namespace

TEST(SdlFrontendSoftwareWindow, PutsOnlyWhatChangedYetShowsTheWholeFrame) {
    if (!startXvfb()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
    MovingSquareApp app;
    SdlFrontend frontend(&app);
    frontend.setRenderer(WindowRenderer::Software);
    ASSERT_TRUE(frontend.launch()) << frontend.lastError();
    ASSERT_EQ(frontend.windowSize().width, 480);  // the screen has room: one pixel to one
    frontend.run(0.2);                            // the first frame is put whole

    // The square moves every frame; each frame puts where it was and where it is, ~2 % of the
    // window (all of it each time would be 100 %). One whole put is allowed: the server's
    // expose of the new window may come late on a loaded machine.
    frontend.setTimeFrames(true);
    const WindowFrameTotals& t = frontend.frameTotals();
    for (int i = 0; i < 40 && t.presented < 10; ++i) frontend.run(0.25);
    ASSERT_GE(t.presented, 10) << frontend.frameReport();
    EXPECT_GT(t.pixelsPut, 0);
    EXPECT_LT(t.pixelsPut - 480 * 640, 0.1 * t.windowPixels) << frontend.frameReport();

    // Yet the server shows the whole frame, the square's old places mended: what the frame is
    // when drawn afresh (the headless screenshot).
    app.moving = false;
    frontend.run(0.1);
    int w = 0, h = 0;
    const std::vector<uint32_t> shown = shownPixels(frontend.windowId(), w, h);
    ASSERT_EQ(shown.size(), 480u * 640u);
    Renderer::instance().dropCaches();
    const Framebuffer& fresh = Director::getInstance()->render();
    ASSERT_EQ(fresh.width(), w);
    ASSERT_EQ(fresh.height(), h);
    std::vector<uint32_t> frame(fresh.pixels(), fresh.pixels() + static_cast<size_t>(w) * h);
    for (uint32_t& p : frame) p &= 0xFFFFFF;
    EXPECT_EQ(difference(shown, frame, w), "");

    // Scaled into a smaller window, each window pixel filtered from several frame pixels: the
    // boxes put reach every window pixel a change touches, so the window is what a whole put
    // of the same frame gives.
    SDL_SetWindowSize(SDL_GetWindowFromID(frontend.windowId()), 400, 463);  // bars left and right
    app.moving = true;
    frontend.run(0.5);
    app.moving = false;
    frontend.run(0.1);
    const std::vector<uint32_t> partial = shownPixels(frontend.windowId(), w, h);
    ASSERT_EQ(w, 400);
    ASSERT_FALSE(partial.empty());
    pushWindow(SDL_WINDOWEVENT_EXPOSED);  // the window lost its picture: the next frame is put whole
    frontend.run(0.1);
    EXPECT_EQ(difference(partial, shownPixels(frontend.windowId(), w, h), w), "");
    Director::destroyInstance();
}
#endif
