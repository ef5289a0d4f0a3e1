// The makeup table's busy moments: the foundation brush (the face's largest layer, the widest
// brush) swept back and forth over the face, a move every frame, the paint tick stamping it; and
// the item lists, the eye and the hair boxes tapped in turn, each list sliding in and an item in
// it tapped (new pupils, a new hair style on the skeleton).
#include "RoomFrames.h"

#include <cmath>

#include "lists/ListIconMediator.h"
#include "lists/ListMediator.h"
#include "rooms/MakeUpMediator.h"
#include "shell/GameScene.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

Scene* makeup() {
    GameOther::duihua.fill(0);
    GameOther::duihua[4] = 1;  // greeting heard: the tray is in
    GameData::getInstance()->setHairIndex(0);  // her own hair, whatever an earlier run chose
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

Vec2 eyeBox, hairBox;
int hairBefore = 0;
bool hairChanged = false;

// Shows the page that holds a box and answers where the box is.
Vec2 boxOnItsPage(const char* name) {
    Node* box = GameOther::seekNodeByName(MakeUpMediator::_node, name);
    if (!box || !box->getParent()) return Vec2();
    int page = std::atoi(box->getParent()->getName().c_str() + 4);  // "pageN"
    MakeUpMediator::_node->stopAllActions();
    MakeUpMediator::_node->setPositionX(-static_cast<float>(page - 1) * ButtonMediator::kPageWidth);
    MakeUpMediator::makeupMediatorInstance->currentPage = -(page - 1);
    return box->convertToWorldSpaceAR(Vec2());
}

// A round every 3 s: the eye box, a pupil from its list, the hair box, a style from its list (not
// the first, the one she starts with), each item tapped once its list has slid in and peeked.
void listRound(HeadlessFrontend& clock) {
    const int step = frame % 180, round = frame / 180;
    ++frame;
    auto tapItem = [&](int down) {
        ListMediator* list = MakeUpMediator::makeupMediatorInstance->_list.list();
        if (!list || list->getItems().size() < 5) return;
        Sprite* icon = list->getItems()[static_cast<size_t>(1 + round % 4)]->getItemPicture();
        if (!icon) return;
        Vec2 at = icon->convertToWorldSpaceAR(Vec2());
        if (down) clock.touchDown(at);
        else clock.touchUp(at);
    };
    switch (step) {
        case 0: clock.touchDown(eyeBox); break;
        case 1: clock.touchUp(eyeBox); break;
        case 50: tapItem(true); break;
        case 51: tapItem(false); break;
        case 90:
            hairBefore = GameData::getInstance()->getHairIndex();
            clock.touchDown(hairBox);
            break;
        case 91: clock.touchUp(hairBox); break;
        case 140: tapItem(true); break;
        case 141: tapItem(false); break;
        case 179: hairChanged |= GameData::getInstance()->getHairIndex() != hairBefore; break;
        default: break;
    }
}

void BM_MakeupListFrame(benchmark::State& s) {
    RoomBusy busy;
    busy.setUp = [](HeadlessFrontend& clock) {
        clock.advance(1.5);
        eyeBox = boxOnItsPage("eyebox_makeup");
        hairBox = boxOnItsPage("hairbox_makeup");
        clock.frames(1);
        frame = 0;
        hairChanged = false;
        for (int i = 0; i < 180; ++i) {  // one round first, so that the timed ones are like it
            listRound(clock);
            clock.frames(1);
        }
    };
    busy.eachFrame = listRound;
    busy.atEnd = [](benchmark::State& state) {
        // Set by any round that got so far (the untimed one at least).
        if (!hairChanged) state.SkipWithError("no hair style was tapped in its list");
    };
    roomFrames(s, makeup, busy);
}

}  // namespace

ROOM_BENCHMARK(BM_MakeupBrushFrame);
ROOM_BENCHMARK(BM_MakeupListFrame);
