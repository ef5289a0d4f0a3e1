// Timing whole frames of a screen on the placeholder pack: one frame of game time (timers,
// actions, skeletons, particles) and the drawing of the scene, against the 16.7 ms budget of 60
// frames a second, at each window size (768 x 1024, where every layout's scale is 1, and the
// larger 1080 x 1920 and 2048 x 1536). Each room's benchmark (bench_<room>.cpp) builds its
// busiest moment through `setUp` (touches, state) and keeps it busy through `eachFrame`, and
// registers itself with ROOM_BENCHMARK; bench_rooms.cpp runs them all at every size asked for.
#pragma once
#include <benchmark/benchmark.h>

#include <functional>

#include "platform/Headless.h"
#include "scene/Scene.h"

struct RoomBusy {
    std::function<void(qe::HeadlessFrontend&)> setUp = {};      // after the screen settled
    std::function<void(qe::HeadlessFrontend&)> eachFrame = {};  // before each timed frame, timed too
    std::function<void(benchmark::State&)> atEnd = {};          // after the timed frames: its own counters
};

// The drawing back-end a benchmark's third argument names.
constexpr int kSoftwareRenderer = 0, kGlRenderer = 1;

// Runs at the window size the benchmark's arguments name (range 0 x range 1), drawn by the
// back-end range 2 names: the software renderer, or the GPU one on an offscreen context (its
// frames drawn and finished, not read back; Mesa's llvmpipe rasterises on the CPU here, so only
// the ratio between the two on one machine means anything, and `draw_calls` a frame). Reports
// `frame_ms` (CPU time of the process per frame, so a loaded machine does not inflate it),
// `wall_ms`, `draw_ms` (the drawing's share of `frame_ms`), `vs_budget` = CPU frame time / 16.7 ms (1 or less fits), `worst_ms`, the
// longest single frame's CPU time, `drawn`, the share of frames that changed and were drawn,
// and `partly`, the share of those drawn only where they changed.
void roomFrames(benchmark::State& state, qe::Scene* (*build)(), const RoomBusy& busy = {});

// A point of the 768 x 1024 design mapped to the running window the way the layouts stretch.
qe::Vec2 designPoint(qe::Vec2 p);

// The centre of a node in the window.
qe::Vec2 centreOf(qe::Node* node);

// A child taking photo after photo, one step a frame (`frame` counts the calls): a tap on the
// menu's column, its photo button, the frame shown (the capture and the frame coming in), its
// album button, then its close button; a round every 4 s, the photo button at kPhotoButtonFrame.
constexpr int kPhotoButtonFrame = 72;
void photoRound(qe::HeadlessFrontend& clock, int frame);
// Whether the photo frame is on the screen now.
bool photoFrameShown();
// Photo after photo once `prepare` has set the room up: the timed frames start at the photo
// button, and the benchmark fails when the photo frame never opened.
RoomBusy photoRounds(std::function<void(qe::HeadlessFrontend&)> prepare);

// The room benchmarks, registered at start-up, run by bench_rooms.cpp at each size.
using RoomBenchmark = void (*)(benchmark::State&);
int registerRoomBenchmark(const char* name, RoomBenchmark fn, int iterations = 0);
#define ROOM_BENCHMARK(fn) [[maybe_unused]] static const int fn##_registered = registerRoomBenchmark(#fn, fn)
#define ROOM_BENCHMARK_ITERATIONS(fn, n) \
    [[maybe_unused]] static const int fn##_registered = registerRoomBenchmark(#fn, fn, n)

struct RoomBenchmarkEntry {
    const char* name;
    RoomBenchmark fn;
    int iterations;  // 0: as many as the library likes
};
const std::vector<RoomBenchmarkEntry>& roomBenchmarks();
