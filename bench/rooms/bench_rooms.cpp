// Whole frames of the game's busiest screens on the placeholder pack (768 x 1024): one frame of
// game time (timers, actions, skeletons, particles) and the drawing of the scene, against the
// 16.7 ms budget of 60 frames a second. `vs_budget` = frame time / 16.7 ms (1 or less fits).
#include <benchmark/benchmark.h>

#include <chrono>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "core/Director.h"
#include "platform/Headless.h"
#include "shell/GameScene.h"
#include "shell/StartScene.h"

using namespace qe;

namespace {

constexpr double kBudgetSeconds = 1.0 / 60;

// Runs the screen for a while so that its intro motions have settled, then times frames.
void frames(benchmark::State& state, Scene* (*build)()) {
    Log::setEcho(false);
    Director::destroyInstance();
    FileUtils::setSearchRoot(QT_PACK_DIR);
    Director* director = Director::getInstance();
    director->setWindowSize(Size(768, 1024));
    director->runWithScene(build());
    HeadlessFrontend clock;
    clock.advance(2.0);
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        clock.frames(1);
        benchmark::DoNotOptimize(director->render().pixels());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double frame = total / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frame * 1000;
    state.counters["vs_budget"] = frame / kBudgetSeconds;
    Director::destroyInstance();
}

Scene* title() { return StartScene::createScene(false); }
Scene* map() { return GameScene::createScene(houseSelect, false); }
Scene* intro() { return GameScene::createScene(houseAnimation, false); }
Scene* spa() { return GameScene::createScene(houseMask, false); }

void BM_TitleFrame(benchmark::State& s) { frames(s, title); }
void BM_MapFrame(benchmark::State& s) { frames(s, map); }
void BM_IntroFrame(benchmark::State& s) { frames(s, intro); }
void BM_SpaFrame(benchmark::State& s) { frames(s, spa); }

}  // namespace

BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntroFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpaFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
