// The title's start button and the world map: drift, clamps, restored position, the tap rule,
// the place-to-room table and the carriage's stored parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ShellFixture.h"
#include "shell/MenuLayer.h"
#include "shell/SelectScene.h"
#include "state/GameData.h"

using namespace qe;
using Kind = AudioCall::Kind;

namespace {

// The title, with its buttons grown in.
struct Title : ShellStage {
    Title() {
        Director::getInstance()->replaceScene(StartScene::createScene(false));
        stage.advance(2.0);
    }
    Node* startButton() const { return stage.find("button_2_start"); }
};

struct Map : ShellStage {
    explicit Map(Size window = Size(768, 1024)) : ShellStage(window) { hub(houseSelect); }
    SelectScene* map() const { return SelectScene::selectSceneInstance; }
    float x() const { return map()->scrollView->getInnerContainer()->getPositionX(); }
    void setX(float value) { map()->scrollView->getInnerContainer()->setPositionX(value); }
    Node* place(int i) const { return map()->mapPage->getChildByName("mogu")->getChildByTag(170 + i); }
    // Scrolls the street so that place i stands in the middle of the view.
    void showPlace(int i) { setX(-(place(i)->getPositionX() - 384)); }
};

// Map cases that depend on the window: at 768 x 1024 every scale factor is 1.
class MapWindows : public ::testing::TestWithParam<Size> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Windows, MapWindows, ::testing::Values(Size(768, 1024), Size(1080, 1920), Size(2048, 1536)),
                         [](const auto& info) {
                             return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

TEST(Title, StartPressedTwiceQuicklyStartsOnce) {
    GameOther::isPlay = false;
    Title t;
    Vec2 button = ShellStage::at(t.startButton());
    t.stage.tap(button);
    t.stage.advance(0.2);
    t.stage.tap(button);
    t.stage.advance(2.5);
    EXPECT_EQ(ShellStage::count(Kind::PlayEffect, "buttonup.mp3"), 1);
    ASSERT_NE(GameScene::gameScene, nullptr);
    EXPECT_EQ(GameScene::_houseIndex, houseAnimation);
}

TEST(Title, StartSpinsThenWaitsTwoSecondsBeforeTheGameOpens) {
    GameOther::isPlay = true;
    Title t;
    Node* button = t.startButton();
    t.stage.tap(ShellStage::at(button));  // the sequence starts as the finger lifts
    t.stage.advance(0.4);
    EXPECT_FLOAT_EQ(button->getRotation(), 360);
    t.stage.advance(1.95);  // 2.35 s after the finger lifted
    EXPECT_EQ(GameScene::gameScene, nullptr);
    t.stage.advance(0.1);  // 2.45 s
    ASSERT_NE(GameScene::gameScene, nullptr);
    EXPECT_EQ(GameScene::_houseIndex, houseSelect);
}

TEST(Title, BackKeyAsksTheHostForItsMessageAndTheTitleStays) {
    Title t;
    auto& host = static_cast<RecordingHost&>(Host::backend());
    host.clearCalls();
    t.stage.back();
    t.stage.frames(2);
    EXPECT_EQ(host.methods(), std::vector<std::string>{"showMessage"});
    ASSERT_EQ(t.stage.scene()->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<StartScene*>(t.stage.scene()->getChildren()[0]), nullptr);
}

TEST(Title, TouchBegunOnThePreviousSceneDoesNotStart) {
    Title t;
    Vec2 button = ShellStage::at(t.startButton());
    t.stage.down(button);
    Director::getInstance()->replaceScene(StartScene::createScene(false));
    t.stage.advance(2.0);
    t.stage.up(button);
    t.stage.advance(3.0);
    EXPECT_EQ(ShellStage::count(Kind::PlayEffect, "buttonup.mp3"), 0);
    EXPECT_EQ(GameScene::gameScene, nullptr);
}

TEST(Title, FirstStartPlaysTheIntroLaterStartsGoToTheMap) {
    GameOther::isPlay = false;
    Title t;
    for (int house : {houseAnimation, houseSelect, houseSelect}) {
        Director::getInstance()->replaceScene(StartScene::createScene(true));
        t.stage.advance(2.0);
        t.stage.tap(ShellStage::at(t.startButton()));
        t.stage.advance(2.5);
        ASSERT_NE(GameScene::gameScene, nullptr);
        EXPECT_EQ(GameScene::_houseIndex, house);
    }
}

TEST(Map, DriftsLeftUntilTheFirstTouchThenNeverAgain) {
    GameOther::jiejingPosx = 0;
    Map m;
    m.stage.frames(1);  // the restore step
    float start = m.x();
    EXPECT_NEAR(start, 0, 0.5);  // the first visit starts at the left end
    m.stage.frames(60);
    EXPECT_NEAR(m.x(), start - 30, 0.01);
    m.stage.tap(Vec2(700, 900));  // empty sky: nothing to select
    float stopped = m.x();
    m.stage.frames(60);
    EXPECT_FLOAT_EQ(m.x(), stopped);
    EXPECT_FALSE(m.map()->autoScroll);
    EXPECT_TRUE(m.map()->canTouch);
}

TEST(Map, StreetPositionIsClampedAndTheDriftStopsAtTheRightEnd) {
    const struct {
        float set;
        int frames;
        float expected;
    } cases[] = {
        {-9000, 1, -5720},  // dragged past the right end of the street: back at the limit next frame
        {900, 1, 400},      // past the left end
        {-5470, 40, -5488}, // drifts until the street's end is 1000 from the view's left edge, then rests
        {-5720, 40, -5720}, // resting at the limit
    };
    GameOther::jiejingPosx = 0;
    Map m;
    m.stage.frames(1);
    for (auto c : cases) {
        SCOPED_TRACE(c.set);
        m.setX(c.set);
        m.stage.frames(c.frames);
        EXPECT_FLOAT_EQ(m.x(), c.expected);
    }
}

TEST(Map, ReturningShowsTheStreetWhereItWasLeft) {
    GameOther::jiejingPosx = -2400;
    Map m;
    m.stage.frames(1);
    EXPECT_NEAR(m.x(), -2400, 0.6);  // restored, then the drift goes on from there
    m.stage.frames(10);
    EXPECT_LT(m.x(), -2400);
}

TEST(Map, OnlyShortTouchesSelectAPlace) {
    const struct {
        float dx;
        bool selects;
    } cases[] = {{0, true}, {12, true}, {-29, true}, {29.5f, true}, {30, false}, {-30, false}, {120, false}};
    for (auto c : cases) {
        SCOPED_TRACE(c.dx);
        GameOther::jiejingPosx = 0;
        Map m;
        m.stage.frames(1);
        Vec2 from = ShellStage::at(m.place(0));
        // The street follows the finger, so the touch ends on the place it started on.
        m.stage.drag(from, from + Vec2(c.dx, 0), 0.2);
        m.stage.frames(2);
        EXPECT_EQ(!m.map()->canTouch, c.selects);
        EXPECT_EQ(GameScene::_houseIndex, c.selects ? houseDIY : houseSelect);
    }
}

TEST(Map, ATouchTheMenuBarTakesChoosesNoPlace) {
    GameOther::jiejingPosx = 0;
    Map m;
    m.stage.frames(1);
    Vec2 button = ShellStage::at(MenuLayer::XMenuSprite);
    m.stage.tap(Vec2(button.x, 600));  // a tap on the street below leaves its start point at this x
    m.stage.frames(1);
    ASSERT_TRUE(m.map()->canTouch);
    // A place right under the menu button.
    m.place(0)->setPosition(m.place(0)->getParent()->convertToNodeSpace(button));
    m.stage.tap(button);
    m.stage.frames(2);
    EXPECT_TRUE(GameScene::gameScene->menuLayer->isColumnOpen());
    EXPECT_TRUE(m.map()->canTouch);
    EXPECT_EQ(GameScene::_houseIndex, houseSelect);
}

TEST_P(MapWindows, TheStreetIsCentredAtTheBigScale) {
    const Size win = GetParam();
    Map m(win);
    Node* street = m.map()->getReaderUINode();
    ASSERT_NE(street, nullptr);
    EXPECT_FLOAT_EQ(street->getScale(), std::max(win.width / 768, win.height / 1024));
    EXPECT_EQ(street->convertToWorldSpaceAR(Vec2()), Vec2(win.width / 2, win.height / 2));
}

TEST_P(MapWindows, EachPlaceLeadsToItsRoomAndTheStreetPositionIsSaved) {
    const int rooms[] = {houseDIY, houseMask, houseMakeUp, houseDressUp, houseFlower, houseShow};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        GameOther::jiejingPosx = 0;
        Map m(GetParam());
        m.stage.frames(1);
        m.showPlace(i);
        m.stage.frames(1);
        float x = m.x();
        m.stage.tap(ShellStage::at(m.place(i)));
        EXPECT_EQ(ShellStage::count(Kind::PlayEffect, "buttonup.mp3"), 1);
        m.stage.tap(ShellStage::at(m.place(i)));  // refused: a place has been chosen
        m.stage.frames(1);
        EXPECT_EQ(ShellStage::count(Kind::PlayEffect, "buttonup.mp3"), 1);
        EXPECT_EQ(GameScene::gameScene->placeIndex, i);
        EXPECT_EQ(GameScene::_houseIndex, rooms[i]);
        EXPECT_FLOAT_EQ(GameOther::jiejingPosx, x);
        m.stage.advance(0.3);
        EXPECT_EQ(GameMain::gameMainInstance->houseType, rooms[i]);
    }
}

TEST_P(MapWindows, ADragOfThirtyWindowPointsNeverSelects) {
    // The tap rule is in window points, whatever the street's scale.
    for (auto [dx, selects] : {std::pair{29.5f, true}, {30.0f, false}}) {
        SCOPED_TRACE(dx);
        GameOther::jiejingPosx = 0;
        Map m(GetParam());
        m.stage.frames(1);
        Vec2 from = ShellStage::at(m.place(0));
        m.stage.drag(from, from + Vec2(dx, 0), 0.2);
        m.stage.frames(2);
        EXPECT_EQ(!m.map()->canTouch, selects);
    }
}

TEST(Map, CarriageWearsTheStoredPartsWithTheirCompanions) {
    auto skinOf = [](SpineNode* carriage, const char* slot) {
        const Attachment* a = carriage->findSlot(slot)->getAttachment();
        return a ? a->path.substr(0, 5) : std::string("none");
    };
    GameData* data = GameData::getInstance();
    data->setChelunIndex(0);
    data->setCheshenIndex(0);
    {
        Map bare;
        for (const char* slot : {"chelun1_mache3", "chelun1_mache7", "cheshen1_mache", "_cheshen1_mache", "chejia1_mache"})
            EXPECT_EQ(skinOf(bare.map()->carriage, slot), "pifu1") << slot;
    }
    data->setChelunIndex(2);
    data->setCheshenIndex(3);
    Map decorated;
    SpineNode* carriage = decorated.map()->carriage;
    for (const char* slot : {"chelun1_mache3", "chelun1_mache4", "chelun1_mache5", "chelun1_mache7"})
        EXPECT_EQ(skinOf(carriage, slot), "pifu3") << slot;
    EXPECT_EQ(skinOf(carriage, "cheshen1_mache"), "pifu4");
    EXPECT_EQ(skinOf(carriage, "_cheshen1_mache"), "pifu4");
    EXPECT_EQ(skinOf(carriage, "chejia1_mache"), "pifu1");
    EXPECT_EQ(ShellStage::count(Kind::PlayEffect, "liftbutton.mp3"), 0);
    data->setChelunIndex(0);
    data->setCheshenIndex(0);
}
