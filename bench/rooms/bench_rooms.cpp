// Whole frames of the shell's screens against the frame budget; each room adds its busiest
// moment in a file of its own beside this one (all run in one program, side by side).
//
//   bench_rooms [--size WxH]... [--renderer software|gl|both] [benchmark options]
// runs every benchmark at each size given (default: 768x1024, 1080x1920 and 2048x1536) with each
// drawing back-end asked for (default: both where the GPU one is built, else software); a
// benchmark's name ends with its size and back-end ("BM_SpaSprayFrame/w:2048/h:1536/gl:1").
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "RoomFrames.h"
#include "scene/NodeGrid.h"
#include "action/PageTurn.h"
#include "shell/AnimationMediator.h"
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
void BM_SpaFrame(benchmark::State& s) { roomFrames(s, spa); }

// The intro's page turns, the same curl the story runs between its pages (3 s over a 16 x 16
// grid), started again whenever the last one ends, so every timed frame turns: the first page
// over the second, and the second (its characters moving, so it is captured afresh each frame)
// over the third, as after the story's first turn. The story is held on its page meanwhile (its
// lines would turn the page away for good). `captures` is the share of frames that drew the
// turning page into its picture again.
NodeGrid* lastTop = nullptr;
uint64_t lastCaptures = 0, pageCaptures = 0, pageFrames = 0;

// The page the benchmark turns: the first (the last in `pages`) or the second.
NodeGrid* turningPage(size_t fromTop) {
    AnimationMediator* room = AnimationMediator::animationMediatorInstance;
    if (!room || room->pages.size() <= fromTop) return nullptr;
    return room->pages[room->pages.size() - 1 - fromTop].get();
}

// The story's lines go on showing, but never end the page.
void holdTheStory() {
    if (AnimationMediator* room = AnimationMediator::animationMediatorInstance) {
        room->unschedule("updateHideDialog");
        room->unschedule("updateHideDialog2");
    }
}

// The captures the turning page made in the frame since the last call.
void countCaptures(size_t fromTop) {
    NodeGrid* top = turningPage(fromTop);
    if (top && top == lastTop) pageCaptures += top->captures() - lastCaptures;
    lastTop = top;
    lastCaptures = top ? top->captures() : 0;
}

void introPageTurns(benchmark::State& s, size_t fromTop) {
    static size_t page = 0;
    page = fromTop;
    lastTop = nullptr;
    pageCaptures = pageFrames = 0;
    RoomBusy busy;
    busy.setUp = [](HeadlessFrontend& clock) {
        holdTheStory();
        if (page == 0) return;
        // The story's own first turn: the first page curls away and is removed, and the
        // second page's characters start.
        if (AnimationMediator* room = AnimationMediator::animationMediatorInstance) room->changeNext();
        for (int frame = 0; frame < 4 * 60; ++frame) {
            holdTheStory();
            clock.frames(1);
        }
    };
    busy.eachFrame = [](HeadlessFrontend&) {
        holdTheStory();
        if (lastTop) ++pageFrames;
        countCaptures(page);
        NodeGrid* top = turningPage(page);
        if (top && top->getParent() && top->getNumberOfRunningActions() == 0)
            top->runAction(PageTurn3D::create(3.0f, Size(16, 16)));
    };
    busy.atEnd = [](benchmark::State& state) {
        if (lastTop) ++pageFrames;
        countCaptures(page);
        state.counters["captures"] = pageFrames ? static_cast<double>(pageCaptures) / static_cast<double>(pageFrames) : 0;
        NodeGrid* top = turningPage(page);
        if (!top || !top->getParent()) state.SkipWithError("the page to turn is not on the screen");
    };
    roomFrames(s, intro, busy);
}

void BM_IntroPageTurn(benchmark::State& s) { introPageTurns(s, 0); }
void BM_IntroSecondPageTurn(benchmark::State& s) { introPageTurns(s, 1); }

ROOM_BENCHMARK(BM_TitleFrame);
ROOM_BENCHMARK(BM_MapFrame);
// Two whole turns each: a turn's frames cost more in its middle than at its ends.
ROOM_BENCHMARK_ITERATIONS(BM_IntroPageTurn, 360);
ROOM_BENCHMARK_ITERATIONS(BM_IntroSecondPageTurn, 360);
ROOM_BENCHMARK(BM_SpaFrame);

bool readSize(const char* text, std::pair<int, int>& size) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    size = {w, h};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<int, int>> sizes;
#if QE_HAVE_GL
    std::vector<int> renderers = {kSoftwareRenderer, kGlRenderer};
#else
    std::vector<int> renderers = {kSoftwareRenderer};
#endif
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            std::pair<int, int> size;
            if (!readSize(argv[++i], size)) {
                std::fprintf(stderr, "bench_rooms: bad --size \"%s\" (want WxH, e.g. 2048x1536)\n", argv[i]);
                return 2;
            }
            sizes.push_back(size);
        } else if (!std::strcmp(argv[i], "--renderer") && i + 1 < argc) {
            const char* r = argv[++i];
            if (!std::strcmp(r, "software")) {
                renderers = {kSoftwareRenderer};
            } else if (!std::strcmp(r, "gl")) {
                renderers = {kGlRenderer};
            } else if (!std::strcmp(r, "both")) {
                renderers = {kSoftwareRenderer, kGlRenderer};
            } else {
                std::fprintf(stderr, "bench_rooms: bad --renderer \"%s\" (want software, gl or both)\n", r);
                return 2;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (sizes.empty()) sizes = {{768, 1024}, {1080, 1920}, {2048, 1536}};
    for (const auto& [w, h] : sizes)
        for (int renderer : renderers)
            for (const RoomBenchmarkEntry& entry : roomBenchmarks()) {
                auto* b = benchmark::RegisterBenchmark(entry.name, entry.fn)->ArgNames({"w", "h", "gl"})->Args({w, h, renderer});
                b->Unit(benchmark::kMillisecond);
                if (entry.iterations > 0) b->Iterations(entry.iterations);
            }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
