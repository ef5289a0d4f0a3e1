// The SDL2 window front-end: fitting and letterboxing, mouse points to touches, and a real
// window under a private Xvfb server (skipped when none can be started).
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

}  // namespace

// Each way the window can draw: the software renderer's frame copied in, or the GPU one.
class SdlFrontendWindow : public testing::TestWithParam<WindowRenderer> {};

TEST_P(SdlFrontendWindow, OpensPresentsAndTurnsInputIntoGameEvents) {
    // One server for every case: SDL's video stays open on it from the first case on.
    static XvfbServer xvfb;
    if (!xvfb.running()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
    ASSERT_TRUE(SdlFrontend::displayAvailable());
    // Hold SDL's video open past the test: closing it unloads the X libraries SDL loaded, and
    // the leak checker would then blame their still-held allocations on unknown code.
    SDL_InitSubSystem(SDL_INIT_VIDEO);

    TestApp app;
    SdlFrontend frontend(&app);
    frontend.setRenderer(GetParam());
    if (!frontend.launch()) {
        if (GetParam() == WindowRenderer::Gl) GTEST_SKIP() << "no OpenGL ES 2 context: " << frontend.lastError();
        FAIL() << frontend.lastError();
    }
    EXPECT_STREQ(frontend.rendererName(), GetParam() == WindowRenderer::Gl ? "gl" : "software");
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
    const std::string report = frontend.frameReport();
    const size_t word = report.find(" presented");
    ASSERT_NE(word, std::string::npos) << report;
    const size_t number = report.rfind(' ', word - 1) + 1;
    EXPECT_LE(std::stoi(report.substr(number, word - number)), 2) << stillFrames << " frames: " << report;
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

INSTANTIATE_TEST_SUITE_P(Renderers, SdlFrontendWindow, testing::Values(WindowRenderer::Software, WindowRenderer::Gl),
                         [](const testing::TestParamInfo<WindowRenderer>& info) {
                             return std::string(info.param == WindowRenderer::Gl ? "Gl" : "Software");
                         });
