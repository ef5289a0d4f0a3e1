// The show's busiest moment: everyone on stage with the captured face on the princess's head,
// and all six snow and sparkle systems emitting at once (the buttons run one at a time, so this
// is more than a child can make happen); and the photo frame over the show after its effects
// button was pressed twice, opened, saved to the album and closed through the menu.
#include "RoomFrames.h"

#include "rooms/ShowMediator.h"
#include "scene/RenderTexture.h"
#include "shell/GameScene.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

Scene* show() {
    RenderTexture* face = RenderTexture::create(89, 110);
    face->clear(Color4B(255, 225, 207, 255));
    face->retain();  // GameData's reference
    GameData::getInstance()->setMakeUpRender(face);
    return GameScene::createScene(houseShow, false);
}

void BM_ShowAllEffects(benchmark::State& s) {
    roomFrames(s, show, RoomBusy{[](HeadlessFrontend& clock) {
                                     clock.advance(5.0);  // the drive and the fade-in are over
                                     for (auto& effect : ShowMediator::showMediatorInstance->effects)
                                         if (effect) effect->resetSystem();
                                     clock.advance(6.0);  // the snow has filled the stage
                                 },
                                 {}});
}

void BM_ShowPhotoFrame(benchmark::State& s) {
    roomFrames(s, show, photoRounds([](HeadlessFrontend& clock) {
                   clock.advance(5.0);
                   for (int i = 0; i < 2; ++i)
                       if (Node* button = GameOther::seekNodeByName(GameScene::gameScene, "anniu2_show")) {
                           clock.touchDown(centreOf(button));
                           clock.frames(1);
                           clock.touchUp(centreOf(button));
                           clock.advance(0.5);
                       }
               }));
}

}  // namespace

ROOM_BENCHMARK(BM_ShowAllEffects);
ROOM_BENCHMARK(BM_ShowPhotoFrame);
