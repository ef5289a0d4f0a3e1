// The DIY workshop at its busiest: the second stir (the rod under a finger rubbing every frame,
// the liquid and the bits fading, the paste and the bar growing, a finish burst every second),
// and the flask's pour (its stream, the three liquid layers fading in one after another).
#include "RoomFrames.h"

#include <string>

#include "base/Random.h"
#include "mediators/DropMediator.h"
#include "rooms/DIYMediator.h"
#include "shell/GameScene.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

DIYMediator* room() { return DIYMediator::diyMediatorInstance; }

Scene* workshop() {
    GameOther::duihua.fill(0);
    GameOther::duihua[0] = 1;  // greeted: the table slides straight in
    Random::seed(5);
    return GameScene::createScene(houseDIY, false);
}

Node* find(const std::string& path) {
    Node* n = room() ? room()->_center : nullptr;
    size_t start = 0;
    while (n && start <= path.size()) {
        size_t end = path.find('/', start);
        n = n->getChildByName(path.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return n;
}

Vec2 at(Node* n) { return n ? n->convertToWorldSpaceAR(Vec2()) : Vec2(); }

// Holds the tool until it is picked up, then carries the drag icon onto `target`.
void carry(HeadlessFrontend& clock, Node* tool, Node* target) {
    if (!tool || !target || !room()) return;
    Vec2 finger = at(tool);
    clock.touchDown(finger);
    clock.advance(0.35);
    clock.touchMove(finger);
    clock.frames(1);
    Sprite* icon = room()->getDropIcon();
    if (icon) {
        Vec2 delta = at(target) - at(icon);
        for (int i = 1; i <= 10 && room()->getDragActive(); ++i) {
            clock.touchMove(finger + delta * (static_cast<float>(i) / 10));
            clock.frames(1);
        }
        finger = finger + delta;
    }
    clock.advance(0.3);
    clock.touchUp(finger);
    clock.frames(1);
}

void rub(HeadlessFrontend& clock, int moves) {
    Vec2 start = at(find("bowl/wanliwupin/bolibang_diy"));
    clock.touchDown(start);
    for (int i = 0; i < moves; ++i) {
        clock.touchMove(start + Vec2(i % 2 ? -30.0f : 30.0f, 0));
        clock.frames(1);
    }
    clock.touchUp(start);
    clock.frames(1);
}

void crushTwoPetals(HeadlessFrontend& clock) {
    clock.advance(4.0);  // the table, the rack and the bowl slide in
    carry(clock, find("jiazi/pan1_diy"), find("bowl/_bowl_1_diy"));
    carry(clock, find("jiazi/pan3_diy"), find("bowl/_bowl_1_diy"));
    clock.advance(1.2);
    carry(clock, find("bolibang/bolibang_diy"), find("bowl/_bowl_1_diy"));
    rub(clock, 123);
    clock.advance(2.2);
}

// Up to the second stir with the rod in the bowl and the bar in; the finger stays down.
void startSecondStir(HeadlessFrontend& clock) {
    crushTwoPetals(clock);
    carry(clock, find("zhuixingshaoping/shaoping_diy"), find("bowl/_bowl_1_diy"));
    clock.advance(6.5);
    carry(clock, find("bolibang/bolibang_diy"), find("bowl/_bowl_1_diy"));
    clock.advance(1.0);
    clock.touchDown(at(find("bowl/wanliwupin/bolibang_diy")));
}

int frame = 0;

// One rub a frame; the bits are brought back before they finish, so the stir never ends.
void keepStirring(HeadlessFrontend& clock) {
    Node* rod = find("bowl/wanliwupin/bolibang_diy");
    clock.touchMove(at(rod) + Vec2(frame % 2 ? -30.0f : 30.0f, 0));
    if (Node* bits = find("bowl/wanliwupin/huabansuipian_bowl"))
        for (Node* bit : bits->getChildren())
            if (bit->getOpacity() < 20) bit->setOpacity(244);
    if (frame % 60 == 0 && room()) DropMediator::ParticleEffect(room(), Vec2(384, 380), 1.0f, "maskfinish");
    ++frame;
}

void startPour(HeadlessFrontend& clock) {
    crushTwoPetals(clock);
    carry(clock, find("zhuixingshaoping/shaoping_diy"), find("bowl/_bowl_1_diy"));
}

void BM_DiyStirFrame(benchmark::State& s) { roomFrames(s, workshop, RoomBusy{startSecondStir, keepStirring}); }
void BM_DiyPourFrame(benchmark::State& s) { roomFrames(s, workshop, RoomBusy{startPour, {}}); }

}  // namespace

ROOM_BENCHMARK(BM_DiyStirFrame);
// Five seconds of frames: the pour from the first drop to the stream fading out.
ROOM_BENCHMARK_ITERATIONS(BM_DiyPourFrame, 300);
