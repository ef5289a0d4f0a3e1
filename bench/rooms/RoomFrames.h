// Timing whole frames of a screen on the placeholder pack (768 x 1024): one frame of game time
// (timers, actions, skeletons, particles) and the drawing of the scene, against the 16.7 ms
// budget of 60 frames a second. Each room's benchmark (bench_<room>.cpp) builds its busiest
// moment through `setUp` (touches, state) and keeps it busy through `eachFrame`.
#pragma once
#include <benchmark/benchmark.h>

#include <functional>

#include "platform/Headless.h"
#include "scene/Scene.h"

struct RoomBusy {
    std::function<void(qe::HeadlessFrontend&)> setUp;      // after the screen settled
    std::function<void(qe::HeadlessFrontend&)> eachFrame;  // before each timed frame, timed too
};

// Reports `frame_ms` and `vs_budget` = frame time / 16.7 ms (1 or less fits).
void roomFrames(benchmark::State& state, qe::Scene* (*build)(), const RoomBusy& busy = {});
