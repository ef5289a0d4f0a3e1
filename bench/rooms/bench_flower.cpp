// The flower room at its finish: the spell's sparkles rising, fireworks bursting and the finished
// flower turning under a finger that goes round it, all at once and kept so for every frame.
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

Vec2 centreOf(Node* node) { return node->convertToWorldSpaceAR(Vec2()); }

// Every piece carried from the bar onto its place, then on to the spinning flower.
void finishTheFlower(HeadlessFrontend& clock) {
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

}  // namespace

ROOM_BENCHMARK(BM_FlowerFinishFrame);
