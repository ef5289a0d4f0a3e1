// The wardrobe's busiest moment: the captured face following the head, the hair list scrolling
// up and down, and an item tapped every half second so the grey-to-white fade keeps running.
#include <benchmark/benchmark.h>

#include "RoomFrames.h"
#include "lists/ListIconMediator.h"
#include "lists/ListMediator.h"
#include "rooms/DressUpMediator.h"
#include "scene/RenderTexture.h"
#include "shell/GameScene.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

Scene* wardrobe() {
    GameOther::duihua[6] = 1;  // the greeting was heard
    if (!GameData::getInstance()->getMakeUpRender()) {
        RenderTexture* face = RenderTexture::create(180, 220);
        face->retain();  // GameData keeps it
        face->beginWithClear(Color4B(250, 205, 185, 255));
        face->end();
        GameData::getInstance()->setMakeUpRender(face);
    }
    return GameScene::createScene(houseDressUp, false);
}

void BM_DressUpFrame(benchmark::State& s) {
    int frame = 0;
    RoomBusy busy;
    busy.setUp = [](HeadlessFrontend& clock) {
        clock.advance(1.5);  // the last button has flown in
        Node* hair = GameOther::seekNodeByName(DressUpMediator::dressupMediatorInstance->_buttonPanel, "button1_dressup");
        Size size = hair->getContentSize();
        Vec2 at = hair->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
        clock.touchDown(at);
        clock.frames(1);
        clock.touchUp(at);
        clock.advance(0.6);
    };
    busy.eachFrame = [&frame](HeadlessFrontend&) {
        DressUpMediator* room = DressUpMediator::dressupMediatorInstance;
        ListMediator* list = room ? room->currentList() : nullptr;
        if (!list || frame++ % 30 != 0) return;
        TableView* table = list->getTableView();
        bool down = (frame / 30) % 2 == 0;
        table->setContentOffsetInDuration(down ? table->minContainerOffset() : table->maxContainerOffset(), 0.5f);
        int item = (frame / 30) % 12;
        room->onListClick(list->getItems()[static_cast<size_t>(item)]->getItemPicture(), item);
    };
    roomFrames(s, wardrobe, busy);
}

}  // namespace

ROOM_BENCHMARK(BM_DressUpFrame);
