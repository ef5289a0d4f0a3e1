// The makeup item boxes and their lists through real touches: which box opens which list, what
// a click on each item puts on the princess and stores, the peek, and the panel's ways out.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/RecordingAudio.h"
#include "game/makeup/MakeupRoom.h"
#include "lists/ListIconMediator.h"
#include "lists/ListMediator.h"

using namespace qe;
using makeup_test::Room;

namespace {

ListMediator* list(Room& r) { return dynamic_cast<ListMediator*>(r.room()->_list.area->getChildByTag(100)); }

// Taps a box on its page and lets the panel slide in and the list finish its peek.
void openBox(Room& r, int page, const char* box) {
    r.showPage(page);
    r.stage.tap(r.at(page, box));
    r.stage.advance(0.7);
}

// The centre of the list's cell i in the window (the cell must be in view).
Vec2 cellAt(Room& r, int i) {
    ListMediator* l = list(r);
    TableViewCell* cell = l ? l->getTableView()->cellAtIndex(i) : nullptr;
    if (!cell) return Vec2(-1, -1);
    Size s = l->tableCellSizeForIndex(l->getTableView(), i);
    return cell->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

void clickItem(Room& r, int i) {
    Vec2 p = cellAt(r, i);
    ASSERT_GE(p.x, 0) << "cell " << i << " not in view";
    r.stage.tap(p);
    r.stage.advance(0.6);  // an ornament's flight takes 0.5 s
}

const Attachment* worn(SpineNode* skeleton, const char* slot) { return skeleton->findSlot(slot)->getAttachment(); }
const Attachment* ofSkin(SpineNode* skeleton, int skin, const char* slot) {
    return skeleton->getSkinAttachment("pifu" + std::to_string(skin), slot, slot);
}

int plays(const std::string& file) {
    int n = 0;
    for (const auto& c : RecordingAudioEngine::current()->calls())
        n += c.kind == AudioCall::Kind::PlayEffect && c.file == file;
    return n;
}

struct Box {
    int page;
    const char* name;
    int type;
    int items;
    const char* firstIcon;
};
const Box kBoxes[] = {
    {11, "eyebox_makeup", 0, 12, "list_eye1.png"},
    {11, "hairbox_makeup", 2, 12, "list_hair1_makeup.png"},
    {12, "earringbox_makeup", 3, 13, "x.png"},
    {13, "necklacebox_makeup", 4, 13, "x.png"},
};

}  // namespace

TEST(MakeupLists, EachBoxOpensItsList) {
    for (const Box& b : kBoxes) {
        SCOPED_TRACE(b.name);
        Room r;
        openBox(r, b.page, b.name);
        ASSERT_NE(list(r), nullptr);
        EXPECT_EQ(DropMediator::_curListType, b.type);
        ASSERT_EQ(list(r)->getItems().size(), static_cast<size_t>(b.items));
        EXPECT_EQ(list(r)->getItems()[0]->getItemPicture()->getName(), b.firstIcon);
        EXPECT_TRUE(r.room()->_list.shown);
        EXPECT_TRUE(r.room()->_list.panel->isVisible());
    }
}

// Only a tap opens a list; the earring box no more than the others.
TEST(MakeupLists, ASwipeOverABoxOpensNothing) {
    for (const Box& b : kBoxes) {
        SCOPED_TRACE(b.name);
        Room r;
        r.showPage(b.page);
        Vec2 from = r.at(b.page, b.name);
        r.stage.drag(from, from + Vec2(60, 0), 0.2);
        r.stage.advance(0.7);
        EXPECT_EQ(list(r), nullptr);
        EXPECT_FALSE(r.room()->_list.shown);
    }
}

TEST(MakeupLists, TheNewListPeeksFromItsEndAndScrollsOnlyAfterward) {
    Room r;
    r.showPage(11);
    r.stage.tap(r.at(11, "eyebox_makeup"));
    ListMediator* l = list(r);
    ASSERT_NE(l, nullptr);
    TableView* table = l->getTableView();
    EXPECT_FALSE(table->isMoveEnabled());
    EXPECT_TRUE(r.room()->_list.peeking);
    r.stage.advance(0.3);
    EXPECT_FALSE(r.room()->_list.peeking);
    EXPECT_TRUE(table->isSliding());
    EXPECT_FALSE(table->isMoveEnabled());
    r.stage.advance(0.3);
    EXPECT_TRUE(table->isMoveEnabled());
    EXPECT_EQ(table->getContentOffset(), table->minContainerOffset());
}

// The peek belongs to its list: a list slid away before its peek is over is never written to.
TEST(MakeupLists, AListClosedDuringItsPeekIsLeftAlone) {
    Room r;
    r.showPage(11);
    r.stage.tap(r.at(11, "eyebox_makeup"));
    RefPtr<ListMediator> kept(list(r));
    r.stage.advance(0.25);  // the panel is in, the peek not over
    r.stage.tap(r.at(r.face()));  // outside the panel: it slides out and drops the list
    r.stage.advance(1.0);
    EXPECT_EQ(list(r), nullptr);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_FALSE(kept->getTableView()->isMoveEnabled());
}

TEST(MakeupLists, EyeItemsChangeThePupils) {
    Room r;
    openBox(r, 11, "eyebox_makeup");
    clickItem(r, 2);
    auto* pupils = dynamic_cast<Sprite*>(r.face()->getChildByName("meitong"));
    EXPECT_EQ(pupils->getTexture()->getPath(), "eye3.png");
    EXPECT_EQ(plays("liftbutton.mp3"), 1);
}

// Hair item i stores i + 1 and dresses both layers in skin i + 2.
TEST(MakeupLists, HairItemsDressBothLayersAndAreStored) {
    Room r;
    openBox(r, 11, "hairbox_makeup");
    clickItem(r, 1);
    EXPECT_EQ(GameData::getInstance()->getHairIndex(), 2);
    EXPECT_EQ(worn(r.room()->_upperSkeleton, "chushihair_makeup"), ofSkin(r.room()->_upperSkeleton, 3, "chushihair_makeup"));
    EXPECT_EQ(worn(r.room()->_lowerSkeleton, "_chushihair_makeup"),
              ofSkin(r.room()->_lowerSkeleton, 3, "_chushihair_makeup"));
}

TEST(MakeupLists, OrnamentsFlyOnAndNoneTakesThemOff) {
    struct Case {
        int page;
        const char* box;
        const char* slot;
        bool upper;
        int (GameData::*stored)();
    };
    for (const Case& c : {Case{12, "earringbox_makeup", "earring1_makeup", true, &GameData::getEarringIndex},
                          Case{13, "necklacebox_makeup", "necklace1_makeup", false, &GameData::getNecklaceIndex}}) {
        SCOPED_TRACE(c.box);
        Room r;
        SpineNode* skeleton = c.upper ? r.room()->_upperSkeleton : r.room()->_lowerSkeleton;
        openBox(r, c.page, c.box);
        size_t before = r.player()->getChildrenCount();
        r.stage.tap(cellAt(r, 3));
        r.stage.advance(0.1);
        EXPECT_EQ(r.player()->getChildrenCount(), before + 1);  // on its way
        EXPECT_NE(worn(skeleton, c.slot), ofSkin(skeleton, 4, c.slot));
        r.stage.advance(0.5);
        EXPECT_EQ(r.player()->getChildrenCount(), before);
        EXPECT_EQ(worn(skeleton, c.slot), ofSkin(skeleton, 4, c.slot));
        EXPECT_EQ((GameData::getInstance()->*c.stored)(), 3);
        EXPECT_EQ(plays("liftbutton.mp3"), 2);

        clickItem(r, 0);  // "x.png": none
        EXPECT_EQ((GameData::getInstance()->*c.stored)(), 0);
        EXPECT_EQ(worn(skeleton, c.slot), ofSkin(skeleton, 1, c.slot));
    }
}

// The panel may slide away (and take its list with it) while a chosen ornament is still on its
// way: it still arrives, and the gone icon is not touched.
TEST(MakeupLists, AnOrnamentArrivesAfterItsListHasGone) {
    for (const char* away : {"face", "another box"}) {
        SCOPED_TRACE(away);
        Room r;
        SpineNode* skeleton = r.room()->_upperSkeleton;
        openBox(r, 12, "earringbox_makeup");
        r.stage.tap(cellAt(r, 3));
        r.stage.advance(0.05);
        if (std::string(away) == "face") {
            r.stage.tap(r.at(r.face()));  // the panel slides out in 0.2 s and drops the list
        } else {
            r.showPage(13);
            r.stage.tap(r.at(13, "necklacebox_makeup"));  // a new list replaces the old one
        }
        r.stage.advance(0.3);
        ListMediator* now = list(r);
        EXPECT_TRUE(now == nullptr || DropMediator::_curListType == 4);
        r.stage.advance(0.5);
        EXPECT_EQ(worn(skeleton, "earring1_makeup"), ofSkin(skeleton, 4, "earring1_makeup"));
        EXPECT_EQ(GameData::getInstance()->getEarringIndex(), 3);
        GameData::getInstance()->initMakeupData();
    }
}

// The choices come back on the next visit; nothing chosen leaves the default look.
TEST(MakeupLists, StoredChoicesAreWornOnEntry) {
    GameData* data = GameData::getInstance();
    data->setHairIndex(5);
    data->setEarringIndex(7);
    data->setNecklaceIndex(0);
    Room r;
    EXPECT_EQ(worn(r.room()->_upperSkeleton, "chushihair_makeup"), ofSkin(r.room()->_upperSkeleton, 6, "chushihair_makeup"));
    EXPECT_EQ(worn(r.room()->_lowerSkeleton, "_chushihair_makeup"),
              ofSkin(r.room()->_lowerSkeleton, 6, "_chushihair_makeup"));
    EXPECT_EQ(worn(r.room()->_upperSkeleton, "earring1_makeup"), ofSkin(r.room()->_upperSkeleton, 8, "earring1_makeup"));
    EXPECT_EQ(worn(r.room()->_lowerSkeleton, "necklace1_makeup"), ofSkin(r.room()->_lowerSkeleton, 1, "necklace1_makeup"));
    data->initMakeupData();
}

TEST(MakeupLists, ThePanelKeepsForItsListAndItsBoxesAndGoesOtherwise) {
    struct Case {
        const char* touch;
        bool keeps;
    };
    for (const Case& c : {Case{"list", true}, Case{"box", true}, Case{"face", false}, Case{"brush", false}}) {
        SCOPED_TRACE(c.touch);
        Room r;
        openBox(r, 11, "eyebox_makeup");
        std::string what = c.touch;
        Vec2 p = what == "list" ? cellAt(r, 1) : what == "box" ? r.at(11, "hairbox_makeup") : what == "face" ? r.at(r.face())
                                                                                                           : Vec2(-1, -1);
        if (what == "brush") {
            r.showPage(6);
            p = r.at(6, "blush_brush1");
        }
        r.stage.down(p);
        r.stage.frames(1);
        r.stage.up(p);
        r.stage.advance(0.3);
        EXPECT_EQ(r.room()->_list.shown, c.keeps);
        EXPECT_EQ(list(r) != nullptr, c.keeps || what == "box");
        EXPECT_EQ(r.room()->_list.panel->isVisible(), c.keeps);
    }
}

// Swiping the tray to another page slides the panel out.
TEST(MakeupLists, APageSwipeClosesThePanel) {
    Room r;
    openBox(r, 12, "earringbox_makeup");
    Vec2 from = r.at(12, "earringbox_makeup");
    ASSERT_TRUE(r.room()->_list.shown);
    // On a box the panel stays at the touch's start; the page change closes it.
    r.stage.drag(from, from - Vec2(300, 0), 0.3);
    r.stage.advance(0.5);
    EXPECT_EQ(r.room()->currentPage, -12);
    EXPECT_FALSE(r.room()->_list.shown);
    EXPECT_FALSE(r.room()->_list.panel->isVisible());
    EXPECT_EQ(list(r), nullptr);
}

// Hidden, the panel waits off the window's right edge, so it slides in from the edge rather
// than appearing mostly in place; it goes back there when it slides out.
TEST(MakeupLists, ThePanelWaitsOffTheRightEdgeAtEverySize) {
    for (Size window : {Size(768, 1024), Size(1080, 1920), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        Room r(true, window);
        Node* area = r.room()->_list.area;
        auto left = [&] { return area->convertToWorldSpace(Vec2(0, 0)).x; };
        EXPECT_GE(left(), window.width - 0.5f);
        openBox(r, 11, "eyebox_makeup");
        EXPECT_LT(left(), window.width);
        r.stage.tap(r.at(r.face()));
        r.stage.advance(0.3);
        EXPECT_GE(left(), window.width - 0.5f);
    }
}

// At every window size the panel slides fully into the window, and out of sight again.
TEST(MakeupLists, ThePanelSlidesIntoTheWindowAtEverySize) {
    for (Size window : {Size(768, 1024), Size(1080, 1920), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        Room r(true, window);
        openBox(r, 11, "eyebox_makeup");
        Node* area = r.room()->_list.area;
        Vec2 low = area->convertToWorldSpace(Vec2(0, 0));
        Vec2 high = area->convertToWorldSpace(Vec2(area->getContentSize().width, area->getContentSize().height));
        EXPECT_GE(low.x, 0);
        EXPECT_LE(high.x, window.width + 0.5f);
        EXPECT_GE(low.y, 0);
        EXPECT_LE(high.y, window.height);
        clickItem(r, 0);
        EXPECT_EQ(dynamic_cast<Sprite*>(r.face()->getChildByName("meitong"))->getTexture()->getPath(), "eye1.png");
        r.stage.tap(r.at(r.face()));
        r.stage.advance(0.3);
        EXPECT_FALSE(r.room()->_list.panel->isVisible());
    }
}

// Dragging a list scrolls it and chooses nothing, in every list, at the design size and wider.
TEST(MakeupLists, DraggingAListChoosesNothing) {
    for (Size window : {Size(768, 1024), Size(2048, 1536)}) {
        for (const Box& box : kBoxes) {
            SCOPED_TRACE(testing::Message() << window.width << " " << box.name);
            GameData* data = GameData::getInstance();
            data->initMakeupData();
            Room r(true, window);
            openBox(r, box.page, box.name);
            r.stage.advance(1);  // the peek is over: the list takes the finger
            ASSERT_NE(list(r), nullptr);
            auto* pupils = dynamic_cast<Sprite*>(r.face()->getChildByName("meitong"));
            std::string eyes = pupils->getTexture()->getPath();
            const int before[] = {data->getHairIndex(), data->getEarringIndex(), data->getNecklaceIndex()};
            RecordingAudioEngine::current()->clearCalls();
            Vec2 from = cellAt(r, 1);
            float s = GameOther::getWindowSmallScale();
            r.stage.drag(from, from + Vec2(0, 150 * s), 0.4);
            r.stage.advance(0.6);
            r.stage.drag(from, from - Vec2(0, 60 * s), 0.3);
            r.stage.advance(0.6);
            EXPECT_EQ(plays("liftbutton.mp3"), 0);
            EXPECT_EQ(pupils->getTexture()->getPath(), eyes);
            const int after[] = {data->getHairIndex(), data->getEarringIndex(), data->getNecklaceIndex()};
            EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
            EXPECT_NE(list(r), nullptr);  // the panel stays for its own list
        }
    }
}
