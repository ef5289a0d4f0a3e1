// The carriage workshop while a part flies onto the carriage and fades in; one photo capture of
// the workshop (what the photo button costs, drawn once into the reused texture); and the photo
// frame over the workshop with a part on, opened, saved to the album and closed through the menu.
#include "RoomFrames.h"

#include "base/FileUtils.h"
#include "core/Director.h"
#include "lists/ListIconMediator.h"
#include "lists/ListMediator.h"
#include "rooms/MacheMediator.h"
#include "rooms/PrintScreen.h"
#include "shell/GameScene.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

Scene* workshop() {
    GameOther::macheItems.fill(1);
    return GameScene::createScene(houseMache, false);
}

// Taps the first part in the tray; the flight, landing and fade take about 2 s.
void tapFirstPart(HeadlessFrontend& clock) {
    MacheMediator* room = MacheMediator::macheMediatorInstance;
    if (!room || !room->_list || room->_list->getItems().empty()) return;
    Sprite* picture = room->_list->getItems().front()->getItemPicture();
    if (!picture || !picture->getParent()) return;
    Vec2 at = picture->getParent()->convertToWorldSpace(picture->getPosition());
    clock.touchDown(at);
    clock.frames(1);
    clock.touchUp(at);
}

void BM_CarriageFlightAndFade(benchmark::State& s) {
    int frame = 0;
    roomFrames(s, workshop, RoomBusy{tapFirstPart, [&frame](HeadlessFrontend& clock) {
                                         // Every 2.5 s another part, so the timed frames stay busy.
                                         if (++frame % 150 == 0) tapFirstPart(clock);
                                     }});
}

void BM_PhotoCapture(benchmark::State& s) {
    roomFrames(s, workshop, RoomBusy{nullptr, [](HeadlessFrontend&) {
                                         benchmark::DoNotOptimize(PrintScreenManager::getInstance()->printScreen());
                                     }});
}

void BM_CarriagePhotoFrame(benchmark::State& s) {
    roomFrames(s, workshop, photoRounds([](HeadlessFrontend& clock) {
                   tapFirstPart(clock);
                   clock.advance(2.5);  // the part is on
               }));
}

}  // namespace

ROOM_BENCHMARK(BM_CarriageFlightAndFade);
ROOM_BENCHMARK(BM_PhotoCapture);
ROOM_BENCHMARK(BM_CarriagePhotoFrame);
