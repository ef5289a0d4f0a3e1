#include "RoomFrames.h"

#include <time.h>

#include <algorithm>
#include <chrono>

#include "base/FileUtils.h"
#include "render/Renderer.h"
#include "base/Log.h"
#include "core/Director.h"
#include "rooms/PrintScreen.h"
#include "shell/MenuLayer.h"
#if QE_HAVE_GL
#include <GLES2/gl2.h>

#include "gpu/OffscreenGpu.h"
#endif

using namespace qe;

namespace {
constexpr double kBudgetSeconds = 1.0 / 60;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::vector<RoomBenchmarkEntry>& registry() {
    static std::vector<RoomBenchmarkEntry> entries;
    return entries;
}
}  // namespace

int registerRoomBenchmark(const char* name, RoomBenchmark fn, int iterations) {
    registry().push_back({name, fn, iterations});
    return static_cast<int>(registry().size());
}

const std::vector<RoomBenchmarkEntry>& roomBenchmarks() { return registry(); }

Vec2 designPoint(Vec2 p) {
    Size win = Director::getInstance()->getWinSize();
    return Vec2(p.x * win.width / 768.0f, p.y * win.height / 1024.0f);
}

Vec2 centreOf(Node* node) { return node->convertToWorldSpaceAR(Vec2()); }

void photoRound(HeadlessFrontend& clock, int frame) {
    auto frameButton = [](Sprite* PrintScreen::*button) -> Node* {
        Scene* scene = Director::getInstance()->getRunningScene();
        auto* photo = scene ? dynamic_cast<PrintScreen*>(scene->getChildByName("printScreen")) : nullptr;
        return photo ? photo->*button : nullptr;
    };
    static Vec2 at;
    Node* button = nullptr;
    switch (frame % 240) {
        case 0: button = MenuLayer::XMenuSprite; break;  // the column
        case kPhotoButtonFrame: button = MenuLayer::photoMenuSprite; break;
        case 120: button = frameButton(&PrintScreen::_albumButton); break;
        case 180: button = frameButton(&PrintScreen::_closeButton); break;
        case 1:
        case kPhotoButtonFrame + 1:
        case 121:
        case 181: clock.touchUp(at); return;
        default: return;
    }
    if (!button) return;
    at = centreOf(button);
    clock.touchDown(at);
}

bool photoFrameShown() {
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene && scene->getChildByName("printScreen");
}

RoomBusy photoRounds(std::function<void(HeadlessFrontend&)> prepare) {
    // One benchmark runs at a time: the round's count and its finding live here.
    static int frame = 0;
    static bool shown = false;
    RoomBusy busy;
    busy.setUp = [prepare](HeadlessFrontend& clock) {
        prepare(clock);
        shown = false;
        for (frame = 0; frame < kPhotoButtonFrame; ++frame) {
            photoRound(clock, frame);
            clock.frames(1);
        }
    };
    busy.eachFrame = [](HeadlessFrontend& clock) {
        photoRound(clock, frame++);
        shown |= photoFrameShown();
    };
    busy.atEnd = [](benchmark::State& state) {
        if (!shown) state.SkipWithError("the photo frame never opened");
    };
    return busy;
}

// Runs the screen for a while so that its intro motions have settled, then times frames.
void roomFrames(benchmark::State& state, Scene* (*build)(), const RoomBusy& busy) {
    Log::setEcho(false);
    Director::destroyInstance();
    FileUtils::setSearchRoot(QT_PACK_DIR);
    Director* director = Director::getInstance();
    director->setWindowSize(Size(static_cast<float>(state.range(0)), static_cast<float>(state.range(1))));
    director->runWithScene(build());
    const bool gl = state.range(2) == kGlRenderer;
#if QE_HAVE_GL
    OffscreenGpu gpu;
    if (gl && !gpu.start(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        state.SkipWithError("no OpenGL ES 2 context");
        Director::destroyInstance();
        return;
    }
#else
    if (gl) {
        state.SkipWithError("built without OpenGL ES 2");
        Director::destroyInstance();
        return;
    }
#endif
    double drawCalls = 0;
    HeadlessFrontend clock;
    clock.advance(2.0);
    if (busy.setUp) busy.setUp(clock);
    double cpu = 0, wall = 0, worst = 0;
    double redrawn = 0, draw = 0;
    const uint64_t partialBefore = Renderer::instance().partialFrames();
    for (auto _ : state) {
        const double cpuStart = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        if (busy.eachFrame) busy.eachFrame(clock);
        clock.frames(1);
        const double drawStart = cpuSeconds();
        if (gl) {
#if QE_HAVE_GL
            // Drawn and finished as a window would show it, not read back.
            director->drawFrame();
            glFinish();
            drawCalls += static_cast<double>(gpu.renderer().drawCalls());
            ++redrawn;
#endif
        } else {
            benchmark::DoNotOptimize(director->render().pixels());
            if (director->lastRenderChanged()) ++redrawn;
        }
        draw += cpuSeconds() - drawStart;
        const double spent = cpuSeconds() - cpuStart;
        cpu += spent;
        worst = std::max(worst, spent);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = cpu / frames * 1000;
    state.counters["wall_ms"] = wall / frames * 1000;
    state.counters["draw_ms"] = draw / frames * 1000;
    state.counters["worst_ms"] = worst * 1000;
    state.counters["vs_budget"] = cpu / frames / kBudgetSeconds;
    // How many frames were drawn at all, and how many of those only where they changed.
    state.counters["drawn"] = redrawn / frames;
    state.counters["partly"] =
        redrawn > 0 && !gl ? static_cast<double>(Renderer::instance().partialFrames() - partialBefore) / redrawn : 0;
    if (gl) state.counters["draw_calls"] = drawCalls / frames;
    if (busy.atEnd) busy.atEnd(state);
    Director::destroyInstance();
}
