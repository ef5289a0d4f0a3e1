// Room switches as a child makes them: from the map into a room and back, through the hub's
// loading picture, every frame of it timed by the wall clock (work waited for on other threads
// counts) and paced to the frame interval as the window's loop is, so what is decoded ahead in
// the gaps between frames is not charged to the frame it is for. `worst_ms` is the slowest frame
// (the goal: no more than two budgets, 33.4 ms), `over_two_budgets` how many frames were over.
#include <chrono>
#include <thread>

#include "RoomFrames.h"

#include "base/FileUtils.h"
#include "base/Log.h"
#include "core/Director.h"
#include "shell/GameScene.h"

using namespace qe;

namespace {

constexpr int kLegFrames = 150;  // 2.5 s in each room: the switch, the build, the room settling
// Into the rooms with the most pictures and back to the map each time.
const int kLegs[] = {houseMask, houseSelect, houseMakeUp, houseSelect, houseShow, houseSelect};
constexpr int kFrames = kLegFrames * static_cast<int>(std::size(kLegs));

void BM_RoomSwitch(benchmark::State& state) {
    if (state.range(2) != kSoftwareRenderer) {
        state.SkipWithError("switches are timed with the software renderer");
        return;
    }
    Log::setEcho(false);
    Director::destroyInstance();
    FileUtils::setSearchRoot(QT_PACK_DIR);
    Director* director = Director::getInstance();
    director->setWindowSize(Size(static_cast<float>(state.range(0)), static_cast<float>(state.range(1))));
    director->runWithScene(GameScene::createScene(houseSelect, false));
    HeadlessFrontend clock;
    clock.advance(2.0);
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::duration<double>(director->getAnimationInterval());
    double worst = 0, total = 0, over = 0;
    int frame = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (frame % kLegFrames == 0 && GameScene::gameScene)
            GameScene::setLoading(GameScene::gameScene, kLegs[(frame / kLegFrames) % std::size(kLegs)], 0);
        clock.frames(1);
        benchmark::DoNotOptimize(director->render().pixels());
        const double spent = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        worst = std::max(worst, spent);
        total += spent;
        if (spent > 2000.0 / 60) ++over;
        ++frame;
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(interval));
    }
    state.counters["frame_ms"] = total / static_cast<double>(state.iterations());
    state.counters["worst_ms"] = worst;
    state.counters["over_two_budgets"] = over;
    if (GameScene::_houseIndex != kLegs[(frame - 1) / kLegFrames % std::size(kLegs)])
        state.SkipWithError("the last switch did not happen");
    Director::destroyInstance();
}

}  // namespace

ROOM_BENCHMARK_ITERATIONS(BM_RoomSwitch, kFrames);
