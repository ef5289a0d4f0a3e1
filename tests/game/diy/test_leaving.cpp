// The princess's greeting and goodbye, the ways out of the workshop (the box's answers, the
// menu's "next", the back key) and leaving in the middle of a step.
#include <gtest/gtest.h>

#include "DiyFixture.h"
#include "rooms/MaskMediator.h"
#include "shell/BarDialog.h"
#include "shell/MenuLayer.h"

using namespace qe;
using Kind = AudioCall::Kind;

namespace {

const Vec2 kNext(710, 971);

// The hub's room once a pending switch has happened.
int roomAfterSwitch(Workshop& w) {
    w.stage.advance(0.5);
    return GameMain::gameMainInstance ? GameMain::gameMainInstance->houseType : -1;
}

}  // namespace

TEST(DiyTalk, TheGreetingSpeaksTwoLinesThenTheTableSlidesIn) {
    Workshop w(false);
    EXPECT_FALSE(MenuLayer::rightMenuSprite->isVisible());
    w.stage.advance(2.1);  // she walks in, the bubble rises (0.6 s), then its first line fades in
    ASSERT_NE(w.room()->_dialog, nullptr);
    EXPECT_EQ(w.room()->childTouchMode, ButtonMediator::kGreetingTouch);
    EXPECT_EQ(GameOther::duihua[GameOther::kDiyGreeting], 1);
    EXPECT_EQ(w.node("girl")->getChildrenCount(), 3u);  // two skeletons and her face
    w.stage.advance(1.2);
    Node* mouth = w.node("mouth_kongbai");
    ASSERT_EQ(mouth->getChildrenCount(), 1u);  // her mouth moves while she talks
    w.stage.tap(Vec2(384, 500));
    EXPECT_EQ(w.room()->_dialog->getNum(), 2);
    w.stage.advance(0.7);  // the second line is in
    w.stage.tap(Vec2(384, 500));
    EXPECT_EQ(w.room()->_dialog, nullptr);
    w.stage.advance(0.5);
    EXPECT_EQ(w.room()->childTouchMode, ButtonMediator::kTrayTouch);
    w.stage.advance(4.5);  // she walks out, the table, the rack and the bowl come in
    EXPECT_EQ(w.node("girl")->getChildrenCount(), 0u);
    EXPECT_EQ(w.bowl()->getPositionX(), 384);
    EXPECT_TRUE(MenuLayer::rightMenuSprite->isVisible());
}

TEST(DiyTalk, TheMouthNeverShowsTheSamePictureTwiceInARow) {
    Workshop w;
    std::string last;
    for (int i = 0; i < 30; ++i) {
        w.room()->changeMouth(0);
        auto* sprite = dynamic_cast<Sprite*>(w.node("mouth_kongbai")->getChildren().at(0));
        std::string now = sprite->getTexture()->getPath();
        EXPECT_NE(now, last);
        last = now;
    }
    w.room()->changeMouth();
    EXPECT_EQ(w.node("mouth_kongbai")->getChildrenCount(), 0u);
}

// ---- ways out ------------------------------------------------------------------------------

TEST(DiyLeaving, TheClosingBubbleLeadsWhereTheStoryGoes) {
    const struct {
        const char* name;
        bool fromSpa;
        bool byYes;  // else the menu's "next"
        int expected;
    } cases[] = {
        {"from the map, next", false, false, houseSelect},
        {"from the map, yes", false, true, houseMask},
        {"from the spa, next", true, false, houseMask},
        {"from the spa, yes", true, true, houseMask},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        Workshop w(true, Size(768, 1024), c.fromSpa);
        GameOther::duihua[2] = 1;  // the spa greeted earlier: going there is a return
        if (c.byYes) {
            w.makePaste({1, 2});
            w.fillJar();
            ASSERT_NE(w.askBox(), nullptr);
            w.stage.tap(Workshop::at(w.askBox()->yesButton));
            w.stage.advance(1.5);
        } else {
            w.stage.tap(kNext);
            w.stage.advance(0.25);  // "next" acts once its button has shrunk
        }
        EXPECT_EQ(GameOther::duihua[GameOther::kDiyClosing], 1);
        EXPECT_FALSE(MenuLayer::rightMenuSprite->isVisible());
        w.stage.advance(2.1);  // she walks in and says goodbye
        ASSERT_NE(w.room()->_dialog, nullptr);
        EXPECT_EQ(w.room()->childTouchMode, ButtonMediator::kClosingTouch);
        // "Came from the spa", or "going to the spa's yes": the spa opens on its mask list.
        EXPECT_EQ(GameOther::isFormSpa, c.fromSpa || c.byYes);
        w.stage.advance(0.7);
        w.stage.tap(Vec2(384, 500));  // the one line has faded in: a tap ends it
        EXPECT_EQ(roomAfterSwitch(w), c.expected);
        if (c.expected != houseMask) continue;
        ASSERT_NE(MaskMediator::makeupMediatorInstance, nullptr);
        EXPECT_EQ(MaskMediator::makeupMediatorInstance->currentPage, -1);
        EXPECT_TRUE(MaskMediator::makeupMediatorInstance->isListShown());
        EXPECT_FALSE(GameOther::isFormSpa);
    }
}

// A trip from the spa's "yes" that never went back (the back key on the workshop) is over at the
// map: the next visit from the map leads back to the map.
TEST(DiyLeaving, TheTripFlagEndsWhenTheWorkshopIsLeftForTheMap) {
    Workshop w(true, Size(768, 1024), true);
    w.stage.back();
    EXPECT_EQ(roomAfterSwitch(w), houseSelect);
    EXPECT_FALSE(GameOther::isFormSpa);
    GameScene::setLoading(GameScene::gameScene, houseDIY, 0);
    EXPECT_EQ(roomAfterSwitch(w), houseDIY);
    GameOther::duihua[1] = 1;
    w.stage.advance(4.6);
    w.stage.tap(kNext);
    w.stage.advance(0.25);
    EXPECT_EQ(roomAfterSwitch(w), houseSelect);
}

// Her goodbye owns the screen even while the bowl waits to be poured: a tap on the bowl ends the
// bubble like any other tap and picks nothing up.
TEST(DiyLeaving, UnderTheGoodbyeTheBowlIsNotPickedUp) {
    Workshop w;
    w.makePaste({1, 2});
    ASSERT_EQ(w.room()->_step, 3);
    w.stage.tap(kNext);
    w.stage.advance(0.25);  // "next" acts once its button has shrunk
    w.stage.advance(2.8);  // she walks in, her one line fades in
    ASSERT_EQ(w.room()->childTouchMode, ButtonMediator::kClosingTouch);
    Vec2 bowl = Workshop::at(w.bowl());
    w.stage.down(bowl);
    w.stage.advance(0.35);
    EXPECT_EQ(w.room() ? w.room()->getDropIcon() : nullptr, nullptr);
    w.stage.up(bowl);
    EXPECT_EQ(roomAfterSwitch(w), houseSelect);
}

TEST(DiyLeaving, ALaterNextGoesStraightOn) {
    for (bool fromSpa : {false, true}) {
        Workshop w(true, Size(768, 1024), fromSpa);
        GameOther::duihua[GameOther::kDiyClosing] = 1;
        w.stage.tap(kNext);
        w.stage.advance(0.25);  // "next" acts once its button has shrunk
        EXPECT_EQ(roomAfterSwitch(w), fromSpa ? houseMask : houseSelect);
    }
}

TEST(DiyLeaving, TheAskBoxGoesWithTheRoom) {
    Workshop w;
    w.makePaste({5, 5});
    w.fillJar();
    Dailog* box = w.askBox();
    ASSERT_NE(box, nullptr);
    Vec2 yes = Workshop::at(box->yesButton);
    w.stage.back();
    EXPECT_EQ(roomAfterSwitch(w), houseSelect);
    EXPECT_EQ(w.askBox(), nullptr);
    w.stage.tap(yes);
    w.stage.advance(1.5);
    EXPECT_EQ(GameOther::duihua[GameOther::kDiyClosing], 0);
    EXPECT_FALSE(GameOther::isFormSpa);
    EXPECT_EQ(GameScene::_houseIndex, houseSelect);
}

TEST(DiyLeaving, LeavingMidStepStopsItsSoundsAndLeavesNoMask) {
    const struct {
        const char* name;
        void (*upTo)(Workshop&);
        const char* loop;
    } cases[] = {
        {"mid-crush", [](Workshop& w) {
             w.dropPetal(1);
             w.dropPetal(2);
             w.stage.advance(1.2);
             w.putRodIn();
             w.rub(40);  // the finger stays on the rod
         }, "stir1.mp3"},
        {"mid-pour", [](Workshop& w) {
             w.crush({1, 2});
             w.pourFlask();
             w.stage.advance(1.0);
         }, "liquid.mp3"},
        {"mid-stir", [](Workshop& w) {
             w.crush({1, 2});
             w.pour();
             w.putRodIn();
             w.rub(60);
         }, "stir2.mp3"},
        {"mid-fill", [](Workshop& w) {
             w.makePaste({1, 2});
             w.pourBowl();
             w.stage.advance(1.0);
         }, "liquid.mp3"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        Workshop w;
        c.upTo(w);
        ASSERT_TRUE(w.looping(c.loop));
        w.stage.back();
        EXPECT_EQ(roomAfterSwitch(w), houseSelect);
        EXPECT_EQ(DIYMediator::diyMediatorInstance, nullptr);
        EXPECT_FALSE(w.looping(c.loop));
        w.stage.up(Vec2(384, 400));
        w.stage.advance(6.0);  // nothing of the old room runs on
        for (int made : GameOther::mianmos) EXPECT_EQ(made, 0);
        EXPECT_EQ(GameScene::_houseIndex, houseSelect);
    }
}
