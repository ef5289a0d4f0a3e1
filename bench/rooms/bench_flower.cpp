// The flower room at its finish: the spell's sparkles rising, fireworks bursting and the finished
// flower turning under a finger that goes round it, all at once and kept so for every frame; and
// the finished flower as a child plays with it, quick turns and taps that fling it and stop it.
#include "RoomFrames.h"

#include <cmath>

#include "base/Random.h"
#include "rooms/FlowerMediator.h"
#include "shell/GameScene.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

FlowerMediator* room() {
    return GameScene::gameScene ? dynamic_cast<FlowerMediator*>(GameScene::gameScene->getChildByTag(1111)) : nullptr;
}

Scene* flowerRoom() {
    GameOther::duihua.fill(0);
    GameOther::duihua[8] = 1;  // greeted: straight to the spell
    Random::seed(4);           // the hibiscus: ten pieces
    return GameScene::createScene(houseFlower, false);
}

// Every piece carried from the bar onto its place, then the spell until the flower is finished.
void placeEveryPiece(HeadlessFrontend& clock) {
    clock.advance(5.5);
    FlowerMediator* r = room();
    if (!r || !r->_pieceBox) return;
    Node* kind = GameOther::seekNodeByName(r->getPlayerNode(), FlowerMediator::kindName(r->_flowerKind));
    Node* pieces = GameOther::seekNodeByName(kind, "pinhuaduo");
    for (int tag = 0; tag < FlowerMediator::pieceCount(r->_flowerKind); ++tag) {
        Node* icon = r->_pieceBox->getChildByTag(tag);
        Node* piece = GameOther::seekNodeByName(pieces, FlowerMediator::kindName(r->_flowerKind) + std::to_string(tag + 1));
        if (!icon || !piece) return;
        Vec2 from = centreOf(icon), to = centreOf(piece);
        clock.touchDown(from);
        clock.advance(0.35);
        for (int i = 1; i <= 8; ++i) {
            clock.touchMove(from + (to - from) * (static_cast<float>(i) / 8));
            clock.frames(1);
        }
        clock.touchUp(to);
        clock.advance(0.9);
    }
    clock.advance(18.0);
}

// Then a finger on the spinning flower.
void finishTheFlower(HeadlessFrontend& clock) {
    placeEveryPiece(clock);
    clock.touchDown(designPoint(Vec2(534, 700)));
}

int frame = 0;

// A finger circling the flower; a new spell and burst every second.
void keepBusy(HeadlessFrontend& clock) {
    float a = static_cast<float>(frame) * 0.1f;
    clock.touchMove(designPoint(Vec2(384 + 150 * std::cos(a), 700 - 150 * std::sin(a))));
    if (frame % 60 == 0)
        if (FlowerMediator* r = room()) {
            r->shouLizi();
            DropMediator::yanhuaParticleEffect(r, Vec2(384, 512), false);
        }
    ++frame;
}

void BM_FlowerFinishFrame(benchmark::State& s) { roomFrames(s, flowerRoom, RoomBusy{finishTheFlower, keepBusy}); }

// Every second a quick turn on the right of the flower (the scenario's flick) that sets it
// turning, half a second later a tap on it that stops it.
void flickAndTap(HeadlessFrontend& clock) {
    const int step = frame++ % 60;
    if (step == 0) clock.touchDown(designPoint(Vec2(534, 700)));
    if (step >= 1 && step <= 5) clock.touchMove(designPoint(Vec2(534, 700 - 20.0f * static_cast<float>(step))));
    if (step == 6) clock.touchUp(designPoint(Vec2(534, 600)));
    if (step == 30) clock.touchDown(designPoint(Vec2(300, 650)));
    if (step == 31) clock.touchUp(designPoint(Vec2(300, 650)));
}

void BM_FlowerTapsFrame(benchmark::State& s) {
    RoomBusy busy;
    busy.setUp = [](HeadlessFrontend& clock) {
        placeEveryPiece(clock);
        frame = 0;
    };
    busy.eachFrame = flickAndTap;
    busy.atEnd = [](benchmark::State& state) {
        FlowerMediator* r = room();
        if (!r || !r->_spinMode) state.SkipWithError("the flower was not finished");
    };
    roomFrames(s, flowerRoom, busy);
}

}  // namespace

ROOM_BENCHMARK(BM_FlowerFinishFrame);
ROOM_BENCHMARK(BM_FlowerTapsFrame);
