/*
 * Builds a screen under a fresh director, brings it to its busy moment untimed, then averages the
 * wall time of game step plus drawing over the iterations.
 */
#include "RoomFrames.h"

#include <chrono>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "core/Director.h"

using namespace qe;

namespace {
constexpr double kBudgetSeconds = 1.0 / 60;
}

// Runs the screen for a while so that its intro motions have settled, then times frames.
void roomFrames(benchmark::State& state, Scene* (*build)(), const RoomBusy& busy) {
    Log::setEcho(false);
    Director::destroyInstance();
    FileUtils::setSearchRoot(QT_PACK_DIR);
    Director* director = Director::getInstance();
    director->setWindowSize(Size(768, 1024));
    director->runWithScene(build());
    HeadlessFrontend clock;
    clock.advance(2.0);
    // Either callback may be empty, and calling an empty std::function throws, hence the checks
    // here and in the loop.
    if (busy.setUp) busy.setUp(clock);
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (busy.eachFrame) busy.eachFrame(clock);
        clock.frames(1);
        benchmark::DoNotOptimize(director->render().pixels());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double frame = total / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frame * 1000;
    // A mean of 8 ms gives 0.008 * 60 = 0.48, about half the budget.
    state.counters["vs_budget"] = frame / kBudgetSeconds;
    Director::destroyInstance();
}
