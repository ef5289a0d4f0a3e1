// The wardrobe's touch routing: the list panel opening, closing and rebuilding, taps dropped
// while it moves, the menu bar's fold notice, taps under a bubble, and odd button names.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/dressup/Wardrobe.h"

using namespace qe;
using namespace wardrobe;

TEST(WardrobePanel, ACategoryTapSlidesThePanelInAndTheListScrollsItself) {
    Wardrobe w;
    w.settleButtons();
    float hiddenX = w.room()->_list.panel->getPositionX();
    w.stage.tap(centre(w.button(1)));
    ListMediator* list = w.list();
    ASSERT_NE(list, nullptr);
    TableView* table = list->getTableView();
    EXPECT_TRUE(w.room()->_list.panel->isVisible());
    EXPECT_FALSE(table->isMoveEnabled());
    EXPECT_EQ(table->getContentOffset().y, table->maxContainerOffset().y);  // at its far end
    w.stage.advance(0.25);
    EXPECT_FLOAT_EQ(w.room()->_list.panel->getPositionX(), hiddenX - 384);
    EXPECT_TRUE(table->isSliding());
    w.stage.advance(0.2);
    EXPECT_FALSE(table->isMoveEnabled());
    w.stage.advance(0.1);  // 0.52 s after the build
    EXPECT_TRUE(table->isMoveEnabled());
    EXPECT_FALSE(table->isSliding());
    EXPECT_EQ(table->getContentOffset().y, table->minContainerOffset().y);  // back at its start
}

TEST(WardrobePanel, TheArrowOrATouchOutsideClosesTheListAndItsBackKeepsIt) {
    const struct {
        const char* what;
        bool closes;
    } cases[] = {{"arrow", true}, {"outside", true}, {"back", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Wardrobe w;
        w.settleButtons();
        w.openCategory(2);
        Node* back = w.panelChild("1houceng_dressup");
        Vec2 where = std::string(c.what) == "arrow" ? centre(w.panelChild("5jiantou_dressup"))
                     : std::string(c.what) == "outside"
                         ? Vec2(384, 900)
                         : back->convertToWorldSpace(Vec2(back->getContentSize().width - 4, 4));
        w.stage.tap(where);
        w.stage.advance(0.3);
        EXPECT_EQ(w.room()->_list.shown, !c.closes);
        EXPECT_EQ(w.room()->_list.panel->isVisible(), !c.closes);
        EXPECT_EQ(w.list() == nullptr, c.closes);
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(w.button(k)->isVisible(), c.closes || k != 2) << k;
    }
}

TEST(WardrobePanel, AnotherCategoryRebuildsTheListInPlace) {
    Wardrobe w;
    w.settleButtons();
    w.openCategory(1);
    float shownX = w.room()->_list.panel->getPositionX();
    ListMediator* hair = w.list();
    w.openCategory(3);
    EXPECT_NE(w.list(), hair);
    EXPECT_EQ(DropMediator::_curListType, listDress);
    EXPECT_TRUE(w.room()->_list.shown);
    EXPECT_FLOAT_EQ(w.room()->_list.panel->getPositionX(), shownX);
    EXPECT_TRUE(w.button(1)->isVisible());
    EXPECT_FALSE(w.pressed(1)->isVisible());
    EXPECT_TRUE(w.pressed(3)->isVisible());
}

// While the list scrolls across by itself the touch is taken and dropped: no other list, no
// sound, no pressed look.
TEST(WardrobePanel, CategoryTapsWhileTheListSlidesAreDropped) {
    Wardrobe w;
    w.settleButtons();
    w.stage.tap(centre(w.button(1)));
    w.stage.advance(0.3);  // the panel is in, the list still slides
    ASSERT_TRUE(w.list()->getTableView()->isSliding());
    ListMediator* hair = w.list();
    RecordingAudioEngine::current()->clearCalls();
    w.stage.tap(centre(w.button(4)));
    EXPECT_EQ(w.list(), hair);
    EXPECT_EQ(DropMediator::_curListType, listHair);
    EXPECT_EQ(w.effects("jump.mp3"), 0);
    EXPECT_FALSE(w.pressed(4)->isVisible());
    EXPECT_TRUE(w.pressed(1)->isVisible());
}

TEST(WardrobePanel, AButtonNameWithoutItsDigitChangesNothing) {
    Wardrobe w;
    w.settleButtons();
    Sprite* odd = Sprite::create("x.png");
    odd->setName("ribbon");
    odd->setPosition(52, 820);
    test::Stage::find(w.room()->_buttonPanel, "weidianji")->addChild(odd);
    w.stage.tap(centre(odd));
    EXPECT_TRUE(odd->isVisible());
    EXPECT_FALSE(w.room()->_list.shown);
    for (int k = 1; k <= 5; ++k) EXPECT_FALSE(w.pressed(k)->isVisible()) << k;
    bool logged = false;
    for (const auto& line : w.stage.log()) logged = logged || line.find("\"ribbon\" has no pressed look") != std::string::npos;
    EXPECT_TRUE(logged);
}

// ---- the menu bar's fold notice ----

TEST(WardrobeMenu, OpeningTheColumnHidesTheButtonsAndTheList) {
    Wardrobe w;
    w.settleButtons();
    w.openCategory(2);
    w.stage.tap(kOpen);
    EXPECT_TRUE(w.menu()->isColumnOpen());
    for (int k = 1; k <= 5; ++k) EXPECT_FALSE(w.button(k)->isVisible()) << k;
    w.stage.advance(0.3);
    EXPECT_FALSE(w.room()->_list.shown);
    EXPECT_FALSE(w.room()->_list.panel->isVisible());
}

// Each way the column folds brings the buttons back, flying in; none leaves them hidden.
TEST(WardrobeMenu, EveryFoldFliesTheButtonsIn) {
    for (const char* how : {"toggle", "sound", "elsewhere"}) {
        SCOPED_TRACE(how);
        Wardrobe w;
        w.settleButtons();
        w.stage.tap(kOpen);
        w.stage.advance(1.1);
        std::string h = how;
        w.stage.tap(h == "toggle" ? kOpen : h == "sound" ? kSound : Vec2(384, 600));
        EXPECT_FALSE(w.menu()->isColumnOpen());
        for (int k = 1; k <= 5; ++k) {
            EXPECT_TRUE(w.button(k)->isVisible()) << k;
            EXPECT_LT(w.button(k)->getPositionX(), 52) << k;
        }
        w.settleButtons();
        for (int k = 1; k <= 5; ++k) EXPECT_FLOAT_EQ(w.button(k)->getPositionX(), 52) << k;
    }
}

// With the column folded a touch does not fold it again, so the buttons stay put and a
// category tap lands.
TEST(WardrobeMenu, ATouchWithTheColumnFoldedLeavesTheButtonsWhereTheyAre) {
    Wardrobe w;
    w.settleButtons();
    w.stage.tap(Vec2(384, 600));
    for (int k = 1; k <= 5; ++k) EXPECT_FLOAT_EQ(w.button(k)->getPositionX(), 52) << k;
    w.stage.tap(centre(w.button(5)));
    EXPECT_TRUE(w.room()->_list.shown);
    EXPECT_EQ(DropMediator::_curListType, listHandheld);
}

// ---- under a bubble ----

TEST(WardrobeBubbles, ItemTapsUnderTheClosingBubbleChangeNothing) {
    Wardrobe w;
    w.settleButtons();
    w.openCategory(4);
    w.stage.tap(kNext);
    w.stage.advance(0.25);  // "next" acts once its button has shrunk
    ASSERT_EQ(w.room()->childTouchMode, ButtonMediator::kClosingTouch);
    w.tapItem(3);
    EXPECT_EQ(GameData::getInstance()->getXiegengIndex(), 0);
    EXPECT_EQ(w.skinOf("shoes1_1"), "pifu1");
    EXPECT_FALSE(w.room()->isScheduled("updateGrayToWhite"));
}

TEST(WardrobeBubbles, ItemTapsWhileTouchesAreOffChangeNothing) {
    Wardrobe w;
    w.settleButtons();
    w.openCategory(4);
    w.room()->_touchEnabled = false;
    w.tapItem(3);
    EXPECT_EQ(GameData::getInstance()->getXiegengIndex(), 0);
}

// Dragging a list scrolls it: nothing is put on, whichever list and wherever the finger began.
TEST(WardrobePanel, DraggingAListChoosesNothing) {
    for (Size window : {Size(768, 1024), Size(2048, 1536)}) {
        for (int k = 1; k <= 5; ++k) {
            SCOPED_TRACE(testing::Message() << window.width << " list " << k);
            GameData* data = GameData::getInstance();
            data->initDressupData();
            Wardrobe w(true, window);
            w.settleButtons();
            w.openCategory(k);
            const int before[] = {data->getHairIndex(), data->getEarringIndex(), data->getNecklaceIndex(),
                                  data->getDressIndex(), data->getXiegengIndex(), data->getZhuangshiIndex()};
            RecordingAudioEngine::current()->clearCalls();
            TableView* table = w.list()->getTableView();
            Vec2 from = centre(table->cellAtIndex(1));
            float s = GameOther::getWindowSmallScale();
            w.stage.drag(from, from + Vec2(0, 150 * s), 0.4);
            w.stage.advance(0.5);
            w.stage.drag(from, from - Vec2(0, 60 * s), 0.3);
            w.stage.advance(0.5);
            const int after[] = {data->getHairIndex(), data->getEarringIndex(), data->getNecklaceIndex(),
                                 data->getDressIndex(), data->getXiegengIndex(), data->getZhuangshiIndex()};
            EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
            EXPECT_EQ(w.effects("liftbutton.mp3"), 0);
        }
    }
}

// A finger resting on a list item chooses nothing when its touch is cancelled (the host took it,
// the game went to the background); the same press lifted puts the item on.
TEST(WardrobePanel, ACancelledPressOnAnItemChoosesNothing) {
    using End = test::Stage::TouchEnd;
    for (Size window : {Size(768, 1024), Size(2048, 1536)}) {
        for (End end : {End::Lift, End::HostCancel, End::Background}) {
            SCOPED_TRACE(testing::Message() << window.width << " end " << static_cast<int>(end));
            GameData* data = GameData::getInstance();
            data->initDressupData();
            Wardrobe w(true, window);
            w.settleButtons();
            w.openCategory(1);
            const int before = data->getHairIndex();
            RecordingAudioEngine::current()->clearCalls();
            Vec2 at = centre(w.list()->getTableView()->cellAtIndex(1));
            w.stage.down(at);
            w.stage.advance(0.1);
            w.stage.end(end, at);
            w.stage.advance(0.5);
            EXPECT_EQ(data->getHairIndex() != before, end == End::Lift);
            EXPECT_EQ(w.effects("liftbutton.mp3") > 0, end == End::Lift);
        }
    }
}
