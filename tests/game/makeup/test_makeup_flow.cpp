// The makeup table's flow: the greeting and the tray's arrival, the pages rolling in, the
// farewell, the face capture and its ownership, and the way out through the interstitial.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/RecordingAudio.h"
#include "game/makeup/MakeupRoom.h"
#include "shell/BarDialog.h"
#include "shell/MenuLayer.h"

using namespace qe;
using makeup_test::Room;

namespace {

const Vec2 kNext(710, 971);
const Vec2 kAnywhere(384, 500);

// Taps through the greeting's three lines, each after its fade-in.
void hearGreeting(Room& r) {
    r.stage.advance(1.3);  // the bubble slides up, then its first line fades in
    for (int line = 2; line <= 3; ++line) {
        r.stage.tap(kAnywhere);
        r.stage.advance(0.7);
    }
    ASSERT_EQ(r.room()->_dialog->getNum(), 3);
}

}  // namespace

TEST(MakeupGreeting, HoldsTheTrayBackUntilItIsOverThenRollsThePages) {
    Room r(false);
    MakeUpMediator* room = r.room();
    const float trayY = 512;  // "bottom" placement at 768 x 1024
    EXPECT_EQ(room->childTouchMode, ButtonMediator::kGreetingTouch);
    EXPECT_FLOAT_EQ(room->_uiBottom->getPositionY(), trayY - 400);
    EXPECT_FALSE(MenuLayer::rightMenuSprite->isVisible());
    EXPECT_EQ(GameOther::duihua[GameOther::kMakeupGreeting], 1);

    hearGreeting(r);
    r.stage.tap(kAnywhere);  // after the last line: the bubble goes
    r.stage.advance(0.42);
    EXPECT_EQ(room->_dialog, nullptr);
    EXPECT_EQ(room->childTouchMode, ButtonMediator::kTrayTouch);
    EXPECT_TRUE(MenuLayer::rightMenuSprite->isVisible());
    EXPECT_LT(room->_uiBottom->getPositionY(), trayY);  // still sliding up
    r.stage.advance(0.42);
    EXPECT_FLOAT_EQ(room->_uiBottom->getPositionY(), trayY);
    EXPECT_FLOAT_EQ(MenuLayer::rightMenuSprite->getScale(), GameOther::getWindowSmallScale());
    EXPECT_LT(MakeUpMediator::_node->getPositionX(), -11 * 768.0f);  // the pages roll from the last
    r.stage.advance(3.1);
    EXPECT_FLOAT_EQ(MakeUpMediator::_node->getPositionX(), 0);
}

// While the greeting is up the tray waits out of the window at every size, and comes back to
// its own place when the greeting is over.
TEST(MakeupGreeting, TheWaitingTrayIsOutOfSightAtEverySize) {
    for (Size window : {Size(768, 1024), Size(1080, 1920), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        Room r(false, window);
        MakeUpMediator* room = r.room();
        float placed = room->_uiBottom->getScaleY() * 512;  // the "bottom" placement
        float highest = -1e9f;
        for (Node* page : MakeUpMediator::_node->getChildren())
            for (Node* item : page->getChildren()) {
                if (!item->isVisible()) continue;
                Vec2 top = item->convertToWorldSpace(Vec2(0, item->getContentSize().height));
                highest = std::max(highest, top.y);
            }
        EXPECT_LE(highest, 0);
        hearGreeting(r);
        r.stage.tap(kAnywhere);
        r.stage.advance(0.9);
        EXPECT_FLOAT_EQ(room->_uiBottom->getPositionY(), placed);
    }
}

// The bubble's own timer and the child's taps may both end the greeting: the tray comes up once.
TEST(MakeupGreeting, EndsOnceWhenItsTimerAndTapsBothCome) {
    Room r(false);
    hearGreeting(r);
    r.stage.advance(3.1);  // the last line's timer fires 4 s after it started, inside the exit
    for (int i = 0; i < 4; ++i) {
        r.stage.tap(kAnywhere);
        r.stage.advance(0.1);
    }
    r.stage.advance(5);
    EXPECT_FLOAT_EQ(r.room()->_uiBottom->getPositionY(), 512);
    EXPECT_EQ(r.room()->childTouchMode, ButtonMediator::kTrayTouch);
}

TEST(MakeupPages, TouchesAreIgnoredWhileThePagesRoll) {
    Room r(true);
    GameScene::setLoading(GameScene::gameScene, houseMakeUp, 0);
    r.settle();
    ASSERT_GT(MakeUpMediator::_node->getNumberOfRunningActions(), 0u);
    Node* brush = r.item(13, "necklacebox_makeup");
    r.stage.tap(r.at(brush));  // on the strip while it rolls by
    r.stage.advance(0.1);
    EXPECT_EQ(r.room()->getClickTargetNode(), nullptr);
    EXPECT_FALSE(r.room()->_list.shown);
    r.stage.advance(3);
    r.showPage(13);
    r.stage.tap(r.at(brush));
    r.stage.advance(0.3);
    EXPECT_TRUE(r.room()->_list.shown);
}

// "next" the first time: the farewell, then the capture and the interstitial; the map comes
// when the host reports the interstitial closed or failed, not before.
TEST(MakeupFarewell, CapturesTheFaceAsksForTheAdAndLeavesWhenTheHostSaysSo) {
    for (const char* callback : {Host::kInterstitialClosed, Host::kInterstitialFailed}) {
        SCOPED_TRACE(callback);
        Room r(true);
        GameData::getInstance()->initMakeupData();
        r.stage.tap(kNext);
        r.stage.advance(0.25);  // "next" acts once its button has shrunk
        ASSERT_NE(r.room()->_dialog, nullptr);
        EXPECT_EQ(r.room()->childTouchMode, ButtonMediator::kClosingTouch);
        r.stage.advance(1.3);
        r.stage.tap(kAnywhere);  // second line
        r.stage.advance(0.7);
        EXPECT_EQ(GameData::getInstance()->getMakeUpRender(), nullptr);
        r.stage.tap(kAnywhere);  // over
        EXPECT_NE(GameData::getInstance()->getMakeUpRender(), nullptr);
        EXPECT_EQ(r.hostCalls("showAdmobInterstitialAdJNI"), 1);
        EXPECT_EQ(r.room()->childTouchMode, ButtonMediator::kTrayTouch);
        r.stage.advance(2);
        EXPECT_EQ(r.house(), houseMakeUp);  // waiting for the host
        Host::fire(callback);
        r.settle();
        EXPECT_EQ(r.house(), houseSelect);
        EXPECT_EQ(MakeUpMediator::makeupMediatorInstance, nullptr);
    }
}

TEST(MakeupFarewell, LaterVisitsCaptureAtOnceAndOnlyOnce) {
    Room r(true);
    GameOther::duihua[GameOther::kMakeupClosing] = 1;
    GameData::getInstance()->initMakeupData();
    r.stage.tap(kNext);
    r.stage.advance(0.25);  // "next" acts once its button has shrunk
    RenderTexture* face = GameData::getInstance()->getMakeUpRender();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(r.hostCalls("showAdmobInterstitialAdJNI"), 1);
    // The picture holds the face: its middle is opaque.
    Image* picture = face->newImage();
    int w = picture->getWidth(), h = static_cast<int>(picture->getDataLen() / 4 / w);
    EXPECT_EQ(picture->getData()[((h / 2) * w + w / 2) * 4 + 3], 255);
    picture->release();
    // The real face is hidden behind its copy; the hair layer is drawn above the copy.
    EXPECT_FALSE(r.face()->isVisible());
    EXPECT_FLOAT_EQ(r.room()->_upperSkeleton->getGlobalZOrder(), 2);

    r.stage.advance(0.5);
    r.stage.tap(kNext);  // again, before the ad closed: the host is not asked for a second ad
    r.stage.advance(0.25);  // "next" acts once its button has shrunk
    EXPECT_EQ(GameData::getInstance()->getMakeUpRender(), face);
    EXPECT_EQ(face->getReferenceCount(), 1u);
    EXPECT_EQ(r.hostCalls("showAdmobInterstitialAdJNI"), 1);
}

// One interstitial until that one has closed or failed; after that a press asks again.
TEST(MakeupFarewell, OneAdAtATimeUntilTheHostReportsIt) {
    for (const char* callback : {Host::kInterstitialClosed, Host::kInterstitialFailed}) {
        SCOPED_TRACE(callback);
        Room r(true);
        GameOther::duihua[5] = 1;
        GameData::getInstance()->initMakeupData();
        for (int press = 0; press < 3; ++press) {
            r.stage.tap(kNext);
            r.stage.advance(0.25);
        }
        EXPECT_EQ(r.hostCalls("showAdmobInterstitialAdJNI"), 1);
        Host::fire(callback);  // the ad is gone; the room is leaving for the map
        r.stage.frames(1);
        EXPECT_FALSE(ADManager::interstitialPending);
        ADManager::showAmobInterstial();
        EXPECT_EQ(r.hostCalls("showAdmobInterstitialAdJNI"), 2);
        Host::fire(callback);
        r.settle();
        EXPECT_EQ(r.house(), houseSelect);
    }
}

// GameData owns the face: a later visit's capture gives back the first picture exactly once.
TEST(MakeupFarewell, ASecondCaptureReleasesTheFirstOnce) {
    Room r(true);
    GameOther::duihua[GameOther::kMakeupClosing] = 1;
    GameData::getInstance()->initMakeupData();
    r.stage.tap(kNext);
    r.stage.advance(0.25);  // "next" acts once its button has shrunk
    RefPtr<RenderTexture> first(GameData::getInstance()->getMakeUpRender());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getReferenceCount(), 2u);  // GameData's and ours

    GameScene::setLoading(GameScene::gameScene, houseMakeUp, 0);
    r.settle();
    r.stage.advance(3.1);
    r.stage.tap(kNext);
    r.stage.advance(0.25);  // "next" acts once its button has shrunk
    RenderTexture* second = GameData::getInstance()->getMakeUpRender();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.get());
    EXPECT_EQ(first->getReferenceCount(), 1u);  // only ours is left
    EXPECT_EQ(second->getReferenceCount(), 1u);
    GameData::getInstance()->initMakeupData();
}

// Leaving by the menu's home button or the back key does not capture: the old picture stays.
TEST(MakeupFarewell, LeavingAnotherWayKeepsThePreviousFace) {
    Room r(true);
    GameOther::duihua[GameOther::kMakeupClosing] = 1;
    r.stage.tap(kNext);
    r.stage.advance(0.25);  // "next" acts once its button has shrunk
    RenderTexture* face = GameData::getInstance()->getMakeUpRender();
    GameScene::setLoading(GameScene::gameScene, houseMakeUp, 0);
    r.settle();
    r.stage.advance(3.1);
    r.stage.back();
    r.settle();
    EXPECT_EQ(r.house(), houseSelect);
    EXPECT_EQ(GameData::getInstance()->getMakeUpRender(), face);
}

TEST(MakeupFarewell, TheMouthTalksOnlyInTheGreeting) {
    Room r(false);
    r.stage.advance(1.0);
    Node* face = r.face();
    int talking = 0;
    for (int k = 1; k <= 3; ++k) talking += face->getChildByName("mouth" + std::to_string(k) + "_makeup")->isVisible();
    EXPECT_EQ(talking, 1);
    EXPECT_FALSE(face->getChildByName("mouth_kongbai")->isVisible());
    r.stage.advance(4.8);  // the first line's mouth stops a second before its end
    EXPECT_TRUE(face->getChildByName("mouth_kongbai")->isVisible());
}

// The menu's refresh: the room is built again with a blank face and the makeup choices reset.
TEST(MakeupFarewell, RefreshStartsOverWithABlankFace) {
    Room r(true);
    GameOther::duihua[GameOther::kMakeupClosing] = 1;
    r.stage.tap(kNext);  // a face captured earlier
    r.stage.advance(0.25);  // "next" acts once its button has shrunk
    GameScene::setLoading(GameScene::gameScene, houseMakeUp, 0);
    r.settle();
    r.stage.advance(3.1);
    GameData::getInstance()->setHairIndex(3);
    r.showPage(8);
    r.stage.down(r.at(8, "lipstick_brush1"));
    r.stage.advance(0.35);
    Vec2 lips = r.at(r.layer("mouth_kongbai"));
    for (float x = lips.x - 20; x <= lips.x + 20; x += 4) {
        r.stage.move(r.fingerFor(Vec2(x, lips.y)));
        r.stage.frames(1);
    }
    r.stage.up(lips);
    r.stage.advance(0.5);
    ASSERT_GT(makeup_test::paintedPixels(r.layer("mouth_kongbai")), 0);

    r.stage.tap(Vec2(53, 971));  // the menu's column
    r.stage.advance(1.1);
    r.stage.tap(Vec2(53, 779));  // refresh
    r.settle();
    r.stage.advance(3.1);
    ASSERT_NE(r.room(), nullptr);
    for (const char* name : makeup_test::kLayers) EXPECT_EQ(makeup_test::paintedPixels(r.layer(name)), 0) << name;
    EXPECT_EQ(GameData::getInstance()->getHairIndex(), 0);
    EXPECT_EQ(GameData::getInstance()->getMakeUpRender(), nullptr);
}
