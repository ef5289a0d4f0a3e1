// Whole frames of the shell's screens against the frame budget; each room adds its busiest
// moment in a file of its own beside this one (all run in one program, side by side).
#include "RoomFrames.h"

#include "shell/GameScene.h"
#include "shell/StartScene.h"

using namespace qe;

namespace {

Scene* title() { return StartScene::createScene(false); }
Scene* map() { return GameScene::createScene(houseSelect, false); }
Scene* intro() { return GameScene::createScene(houseAnimation, false); }
Scene* spa() { return GameScene::createScene(houseMask, false); }

void BM_TitleFrame(benchmark::State& s) { roomFrames(s, title); }
void BM_MapFrame(benchmark::State& s) { roomFrames(s, map); }
void BM_IntroFrame(benchmark::State& s) { roomFrames(s, intro); }
void BM_SpaFrame(benchmark::State& s) { roomFrames(s, spa); }

}  // namespace

BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntroFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpaFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
