// The makeup table's busiest moment: the foundation brush (the face's largest layer, the widest
// brush) swept back and forth over the face, a move every frame, the paint tick stamping it.
#include "RoomFrames.h"

#include <cmath>

#include "rooms/MakeUpMediator.h"
#include "shell/GameScene.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

Scene* makeup() {
    GameOther::duihua.fill(0);
    GameOther::duihua[4] = 1;  // greeting heard: the tray is in
    return GameScene::createScene(houseMakeUp, false);
}

int frame = 0;

void BM_MakeupBrushFrame(benchmark::State& s) {
    RoomBusy busy;
    busy.setUp = [](HeadlessFrontend& clock) {
        clock.advance(1.5);  // the pages have rolled in
        MakeUpMediator* room = MakeUpMediator::makeupMediatorInstance;
        MakeUpMediator::_node->setPositionX(-9 * ButtonMediator::kPageWidth);  // the foundation page
        room->currentPage = -9;
        Node* brush = MakeUpMediator::_node->getChildByName("page10")->getChildByName("mianzhuang_brush1");
        clock.touchDown(brush->convertToWorldSpace(Vec2(18, 75)));
        clock.advance(0.35);
        frame = 0;
    };
    busy.eachFrame = [](HeadlessFrontend& clock) {
        // The finger sits below and right of the tip: sweep the tip across the face.
        float t = static_cast<float>(frame++);
        clock.touchMove(designPoint(Vec2(444 + 80 * std::sin(t * 0.21f), 650 + 80 * std::sin(t * 0.047f))));
    };
    roomFrames(s, makeup, busy);
}

}  // namespace

ROOM_BENCHMARK(BM_MakeupBrushFrame);
