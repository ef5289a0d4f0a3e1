// A stroke never outlives its room: leaving mid-stroke (back key, a host callback's switch, home)
// leaves the scene's paint engine with no queue and no target, so later ticks touch nothing freed.
// Meant for the sanitizer build too.
#include "SpaFixture.h"
#include "paint/DrawImageManager.h"
#include "shell/StartScene.h"

using namespace spa;

namespace {

// Half a cleansing-brush stroke over the face, the finger still down.
void midStroke(Spa& s) {
    s.hold(1, "brush1_mask");
    Vec2 centre = Spa::at(s.zawu("mianmo_kongbai"));
    s.tipOver({centre, centre + Vec2(40, 0), centre + Vec2(80, 10)}, combTip);
    ASSERT_NE(DrawImageManager::_s_instance, nullptr);
    ASSERT_FALSE(DrawImageManager::_s_instance->getStampQueue().empty());
    ASSERT_NE(DrawImageManager::_s_instance->getTargetSprite(), nullptr);
}

}  // namespace

TEST(SpaStroke, LeavingMidStrokeDropsTheQueueAndTheTarget) {
    const std::function<void(Spa&)> leaves[] = {
        [](Spa& s) { s.stage.back(); },
        [](Spa&) { GameScene::setLoading(GameScene::gameScene, houseDIY, 0); },  // as a host callback does
    };
    for (const auto& leave : leaves) {
        Spa s;
        midStroke(s);
        leave(s);
        s.settle();  // the room is gone
        DrawImageManager* paint = DrawImageManager::_s_instance;
        ASSERT_NE(paint, nullptr);
        EXPECT_TRUE(paint->getStampQueue().empty());
        EXPECT_EQ(paint->getTargetSprite(), nullptr);
        s.stage.up(s.finger);
        s.stage.advance(1);  // ticks over the new room
        EXPECT_EQ(paint->getTargetSprite(), nullptr);
    }
}

TEST(SpaStroke, GoingHomeMidStrokeEndsWithTheHub) {
    Spa s;
    midStroke(s);
    Director::getInstance()->replaceScene(StartScene::createScene(false));
    s.stage.advance(0.5);
    EXPECT_EQ(DrawImageManager::_s_instance, nullptr);  // went with the hub's scene
}
