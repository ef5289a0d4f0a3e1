// Item trays on the stage, driven by real touches: cell sizes, icons moving between cells,
// taps reported to the room, the pass-through pull-out, the move switch, the scripted scrolls
// and the icons' references given back when a tray leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "action/Actions.h"
#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "layout/LayoutLoader.h"
#include "lists/GameListIconMediator.h"
#include "lists/ListMediator.h"
#include "mediators/ButtonMediator.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

// A room that only writes down what its tray icons report.
struct RecordingRoom : ButtonMediator {
    // One reported event: a short word for the hook, the picture it was given and the icon's
    // number. Tests compare the words in order to check the whole course of a touch.
    struct Call {
        std::string hook;
        Sprite* picture;
        int num;
    };
    std::vector<Call> calls;

    // The words map to hooks as follows: "began" is the press on an icon of a pass-through tray,
    // "out" the moment its picture is pulled out, "move" and "end" the rest of that drag, and
    // "click" a tap. No override calls the base class, so a report has no other effect.
    void onListClick(Sprite* picture, int num) override { calls.push_back({"click", picture, num}); }
    void onTouchListBegan(Sprite* picture, Touch*, int num) override { calls.push_back({"began", picture, num}); }
    void onBeginTouch(Sprite* picture, Touch*, int num) override { calls.push_back({"out", picture, num}); }
    void onMoveTouch(Touch*, Sprite* picture, int num) override { calls.push_back({"move", picture, num}); }
    void onEndTouch(Touch*, Sprite* picture, int num) override { calls.push_back({"end", picture, num}); }

    std::vector<std::string> hooks() const {
        std::vector<std::string> names;
        for (const Call& call : calls) names.push_back(call.hook);
        return names;
    }
};

// An icon that also writes down the flags of every click.
struct FlagIcon : GameListIconMediator {
    // Each pair holds passThrough and then scrolled, as the tray passed them. The call goes on to
    // the base class, which decides whether the room hears of it, so a test can see a click that
    // reached the icon but not the room.
    std::vector<std::pair<bool, bool>> clicks;
    void onClick(bool passThrough, bool scrolled) override {
        clicks.emplace_back(passThrough, scrolled);
        GameListIconMediator::onClick(passThrough, scrolled);
    }
};

using Strings = std::vector<std::string>;

// Centre of the content rectangle in world points. It is computed from the size and not from the
// anchor, so it gives the middle of a cell whatever the cell's anchor is.
Vec2 centreOf(const Node* node) {
    const Size& size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

class ListTray : public ::testing::Test {
protected:
    // listTouchingNode and listSpriteFrameMap are static and outlive a test, so a hold left by one
    // test would block the presses of the next. They are cleared before any tray is made.
    void SetUp() override {
        FileUtils::setSearchRoot(QT_PACK_DIR);
        GameOther::listTouchingNode = nullptr;
        GameOther::listSpriteFrameMap.clear();
        layout = LayoutLoader::load("lists_tray.csb");
        stage->scene()->addChild(layout);
    }

    // The fixture's column (8 icons in 160 x 400) or row (8 icons in 600 x 150), on the stage.
    ListMediator* makeTray(bool vertical, bool passThrough = false) {
        // Builds the icons by hand instead of through initSprite, because the tests need FlagIcon
        // objects. The steps copy what the tray expects: number, direction, the room to report to
        // and one extra reference per icon.
        Node* holder = layout->getChildByName(vertical ? "items_v" : "items_h");
        std::vector<ListIconMediator*> icons;
        int i = 0;
        for (Node* node : holder->getChildren()) {
            auto* icon = createObject<FlagIcon>();
            icon->addFileName(static_cast<Sprite*>(node), "", "", Size(10, 0));
            icon->setnum(i++);
            icon->setisvertical(vertical);
            icon->setparentNode(room.get());
            // The tray gives this reference back when it leaves. Without it that release would
            // take away a reference that belongs to the cell or the pool.
            icon->retain();  // as initSprite does
            icons.push_back(icon);
            // The vector grows with each call, so after a second makeTray the low indices still
            // mean the icons of the first tray. Tests that read flagIcons therefore make a single
            // tray.
            flagIcons.push_back(icon);
        }
        area = layout->getChildByName(vertical ? "list_area_v" : "list_area_h");
        ListMediator* list = ListMediator::create();
        list->setListView(icons, vertical, area->getContentSize(), passThrough, false);
        // Tag 100 lets a test remove the tray through its area. The area member follows the latest
        // call, so it names the parent of the newest tray.
        area->addChild(list, 0, 100);
        return list;
    }

    Vec2 offset(ListMediator* list) const { return list->getTableView()->getContentOffset(); }
    Sprite* pictureOf(ListMediator* list, int i) const { return list->getItems()[i]->getItemPicture(); }

    // Declared first, destroyed last: the room and the nodes go while the director lives.
    std::unique_ptr<test::Stage> stage = std::make_unique<test::Stage>();
    RefPtr<RecordingRoom> room = createObject<RecordingRoom>();
    Node* layout = nullptr;
    Node* area = nullptr;
    // Plain pointers that dangle once a tray has gone and its icons are destroyed; read them while
    // the tray is still there.
    std::vector<FlagIcon*> flagIcons;  // not owned
};

}  // namespace

// ---- cells -------------------------------------------------------------------------------

TEST_F(ListTray, CellsAreAtLeastOneHundredAlongTheScrollAxisAndSpanTheTrayAcross) {
    // Along the scroll axis the cell takes the larger of 100 and the icon's size; across it the
    // tray's own size counts. A 60 x 80 icon in a column 160 wide gets 160 x 100, while a 60 x 140
    // one gets 160 x 140.
    struct Case {
        bool vertical;
        Size icon;
        Size cell;
    };
    const Case cases[] = {
        {true, Size(60, 80), Size(160, 100)},
        {true, Size(60, 140), Size(160, 140)},
        {false, Size(80, 60), Size(100, 150)},
        {false, Size(140, 60), Size(140, 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vertical ? "column " : "row ") + std::to_string(int(c.icon.width)) + " x " +
                     std::to_string(int(c.icon.height)));
        ListIconMediator* icon = ListIconMediator::create();
        icon->setContentSize(c.icon);
        // Stands in for the extra reference of initSprite, which the tray gives back on
        // removeFromParent at the end of the pass.
        icon->retain();
        ListMediator* list = ListMediator::create();
        list->setListView({icon}, c.vertical, c.vertical ? Size(160, 400) : Size(600, 150), false, false);
        stage->scene()->addChild(list);
        EXPECT_EQ(list->getIconSize(0), c.cell);
        TableViewCell* cell = list->getTableView()->cellAtIndex(0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getContentSize(), c.cell);
        EXPECT_EQ(icon->getParent(), cell);
        EXPECT_EQ(icon->getPosition(), Vec2(c.cell.width / 2, c.cell.height / 2));
        list->removeFromParent();
    }
}

TEST_F(ListTray, TheColumnShowsItsFirstIconsAtTheTopAndTheRowAtTheLeft) {
    ListMediator* column = makeTray(true);
    TableViewCell* first = column->getTableView()->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    // 100 x 110 icon: the cell spans the column and ends at the area's top edge (y 800).
    EXPECT_EQ(first->getContentSize(), Size(160, 110));
    // The 110 high cell ends at y 800, so its middle is 800 - 55 = 745.
    EXPECT_EQ(centreOf(first), Vec2(120, 745));
    // The eight icons need more height than the 400 of the tray, and cells exist just for what is
    // near the view, so the last icon has none yet.
    EXPECT_EQ(column->getTableView()->cellAtIndex(7), nullptr);

    ListMediator* row = makeTray(false);
    TableViewCell* left = row->getTableView()->cellAtIndex(0);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->getContentSize(), Size(170, 150));
    EXPECT_EQ(centreOf(left), Vec2(169, 135));
    // The narrow icon (70 wide) still gets a 100-wide cell.
    EXPECT_EQ(row->getIconSize(1), Size(100, 150));
}

// Guards the layout convention shared by icon and tray. If the centred anchor shifted the icon, as
// it does for an ordinary node, the picture would sit half an icon away from the middle of its
// cell.
TEST_F(ListTray, IconsStandByTheirOriginAtTheCellCentreAndTheCheckMarkAtTheirLowerRight) {
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "column" : "row");
        ListMediator* list = makeTray(vertical);
        ListIconMediator* icon = list->getItems()[0];
        TableViewCell* cell = list->getTableView()->cellAtIndex(0);
        ASSERT_NE(cell, nullptr);
        // An icon asks for a centred anchor, yet it is a layer: its origin, around which its
        // pictures are laid out, is the cell's centre.
        EXPECT_EQ(icon->getAnchorPoint(), Vec2(0.5f, 0.5f));
        const Vec2 origin = icon->convertToWorldSpace(Vec2());
        EXPECT_EQ(origin, centreOf(cell));
        EXPECT_EQ(icon->getItemPicture()->convertToWorldSpaceAR(Vec2()), origin);
        // "dui.png" with anchor (1, 0) at (icon width, 0): its own lower-right corner there.
        icon->addClickIcon();
        Node* check = icon->getChildByTag(ListIconMediator::kCheckTag);
        ASSERT_NE(check, nullptr);
        const Vec2 corner = check->convertToWorldSpace(Vec2(check->getContentSize().width, 0));
        // The mark is placed at the icon's full width from the origin, and the origin is the
        // cell's centre, so the mark's corner lies a whole icon width to the right of that centre,
        // not half of it.
        EXPECT_EQ(corner, origin + Vec2(icon->getContentSize().width, 0));
        // Clears the area before the next pass, using the tag given in makeTray.
        area->removeChildByTag(100);
    }
}

TEST_F(ListTray, AnIconScrolledOutAndBackIsTheSameObjectInANewCell) {
    ListMediator* list = makeTray(true);
    ListIconMediator* icon = list->getItems()[0];
    // The reference keeps the old cell alive after the table drops it. That allows its parent and
    // children to be checked later, and it stops a new cell from being created at the same
    // address, which would upset the comparison below.
    RefPtr<TableViewCell> oldCell = list->getTableView()->cellAtIndex(0);
    ASSERT_EQ(icon->getParent(), oldCell.get());

    stage->drag(Vec2(120, 420), Vec2(120, 780), 0.4);  // finger up: later icons come in
    // Time for the scroll to run on and settle after the finger has lifted, so the cells are
    // checked at rest.
    stage->advance(3);
    EXPECT_EQ(list->getTableView()->cellAtIndex(0), nullptr);
    EXPECT_EQ(oldCell->getParent(), nullptr);
    EXPECT_NE(list->getTableView()->cellAtIndex(7), nullptr);

    // The way back takes two drags of 360 points each, together the 720 by which the column can
    // scroll.
    stage->drag(Vec2(120, 780), Vec2(120, 420), 0.4);
    stage->drag(Vec2(120, 780), Vec2(120, 420), 0.4);
    stage->advance(3);
    TableViewCell* newCell = list->getTableView()->cellAtIndex(0);
    ASSERT_NE(newCell, nullptr);
    EXPECT_NE(newCell, oldCell.get());
    EXPECT_EQ(list->getItems()[0], icon);
    EXPECT_EQ(icon->getParent(), newCell);
    // The icon must have left the old cell before it joined the new one, since a node has one
    // parent. Its position is again the middle of a 160 x 110 cell, (80, 55).
    EXPECT_EQ(oldCell->getChildrenCount(), 0u);
    EXPECT_EQ(icon->getPosition(), Vec2(80, 55));
}

// ---- taps ---------------------------------------------------------------------------------

TEST_F(ListTray, ATapReportsThePictureCopyAndTheIconNumber) {
    ListMediator* list = makeTray(true);
    Node* source = layout->getChildByName("items_v")->getChildren()[1];
    stage->tap(centreOf(list->getTableView()->cellAtIndex(1)));

    ASSERT_EQ(room->calls.size(), 1u);
    EXPECT_EQ(room->calls[0].hook, "click");
    EXPECT_EQ(room->calls[0].num, 1);
    EXPECT_EQ(room->calls[0].picture, pictureOf(list, 1));
    EXPECT_EQ(room->calls[0].picture->getTag(), 111);
    EXPECT_NE(room->calls[0].picture, source);
    EXPECT_EQ(flagIcons[1]->clicks, (std::vector<std::pair<bool, bool>>{{false, false}}));
}

TEST_F(ListTray, AFingerThatWentFurtherThanATapChoosesNothing) {
    // Column and row, moves on and off, along and across the tray, out and back: each is a
    // scroll (or a swipe the tray refused), never a choice; a wobble within a tap still chooses.
    const struct {
        const char* what;
        bool vertical, movesOn;
        std::vector<Vec2> path;  // finger moves after the down, relative to it
        bool chooses;
    } cases[] = {
        {"column, scrolled", true, true, {{0, 30}, {0, 60}}, false},
        {"column, scrolled and back", true, true, {{0, 40}, {0, 0}}, false},
        {"column, moves off", true, false, {{0, 30}, {0, 60}}, false},
        {"column, across", true, true, {{30, 0}}, false},
        {"row, scrolled", false, true, {{-40, 0}, {-80, 0}}, false},
        {"row, moves off (a swipe on a held tray)", false, false, {{-120, 0}, {-400, 0}}, false},
        {"column, a wobble", true, true, {{3, -3}, {0, 4}}, true},
        {"row, a wobble", false, false, {{4, 2}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        room->calls.clear();
        flagIcons.clear();
        ListMediator* list = makeTray(c.vertical);
        list->getTableView()->setMoveEnabled(c.movesOn);
        Vec2 start = centreOf(list->getTableView()->cellAtIndex(1));
        stage->down(start);
        for (Vec2 step : c.path) {
            stage->frames(1);
            stage->move(start + step);
        }
        stage->frames(1);
        stage->up(start + c.path.back());
        ASSERT_EQ(flagIcons[1]->clicks.size(), 1u);  // the icon hears of the touch either way
        EXPECT_EQ(flagIcons[1]->clicks[0].second, !c.chooses);
        EXPECT_EQ(room->hooks(), c.chooses ? Strings{"click"} : Strings{});
        layout->removeFromParent();  // the next case loads a fresh one
        stage->advance(1);
    }
}

TEST_F(ListTray, WithMovesSwitchedOffDragsNeitherScrollNorMoveIconsButTapsGetThrough) {
    ListMediator* list = makeTray(true);
    list->getTableView()->setMoveEnabled(false);
    Vec2 before = offset(list);
    ListIconMediator* icon = list->getItems()[0];
    Vec2 iconAt = icon->getPosition();
    TableViewCell* cell = list->getTableView()->cellAtIndex(0);

    // Moves the finger up 180 points, from 200 below the cell's centre to 20 below it, which would
    // bring later icons in if moves were on. The second that follows would reveal a late glide.
    stage->drag(centreOf(cell) - Vec2(0, 200), centreOf(cell) + Vec2(0, -20), 0.3);
    stage->advance(1);
    EXPECT_EQ(offset(list), before);
    EXPECT_EQ(icon->getParent(), cell);
    EXPECT_EQ(icon->getPosition(), iconAt);

    // Drops whatever the drag itself reported, so that the next check sees the tap alone.
    room->calls.clear();
    stage->tap(centreOf(cell));
    EXPECT_EQ(room->hooks(), (Strings{"click"}));
    EXPECT_EQ(room->calls[0].num, 0);
}

TEST_F(ListTray, AHiddenTrayClicksNothing) {
    ListMediator* list = makeTray(false);
    // The place is read while the tray is still shown. What gets hidden is the area, the tray's
    // parent, so the tray has to take its ancestors into account and not just its own flag.
    Vec2 at = centreOf(list->getTableView()->cellAtIndex(0));
    area->setVisible(false);
    stage->tap(at);
    EXPECT_TRUE(room->calls.empty());
}

// ---- pass-through -------------------------------------------------------------------------

TEST_F(ListTray, PassThroughPullsOutOnlyAcrossTheScrollDirection) {
    struct Case {
        bool vertical;
        Vec2 move;
        bool pulledOut;
    };
    // Both distances lose their fraction before the comparison. In a row the picture comes out if
    // the finger rises more than 10 while moving less than 50 sideways; in a column it must move
    // more than 50 sideways, either way, and less than 50 up or down. Hence 49.9 passes as 49, and
    // 50.9 fails as 50.
    const Case cases[] = {
        {false, Vec2(40, 11), true},     // a rise while moving a little sideways
        {false, Vec2(-49.9f, 11), true}, // 49.9 counts as 49
        {false, Vec2(40, -11), false},   // downwards never
        {false, Vec2(50, 11), false},
        {false, Vec2(40, 10), false},
        {true, Vec2(60, 10), true},
        {true, Vec2(-60, -49.9f), true},
        {true, Vec2(50.9f, 0), false},  // 50.9 counts as 50: not beyond
        {true, Vec2(60, 50), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vertical ? "column" : "row") + " move " + std::to_string(c.move.x) + ", " +
                     std::to_string(c.move.y));
        room->calls.clear();
        ListMediator* list = makeTray(c.vertical, true);
        Vec2 at = centreOf(list->getTableView()->cellAtIndex(1));
        stage->down(at);
        stage->frames(1);
        stage->move(at + c.move);
        stage->frames(1);
        EXPECT_EQ(list->getTableView()->isPulledOut(), c.pulledOut);
        // The press is reported in both outcomes, and "out" joins it only for a pull-out. Both
        // must also end with the shared hold and the saved frames cleared once the finger is up.
        Strings expected = c.pulledOut ? Strings{"began", "out"} : Strings{"began"};
        EXPECT_EQ(room->hooks(), expected);
        stage->up(at + c.move);
        stage->frames(1);
        EXPECT_EQ(GameOther::listTouchingNode, nullptr);
        EXPECT_TRUE(GameOther::listSpriteFrameMap.empty());
        list->removeFromParent();
        stage->frames(1);
    }
}

// Follows one hold from press to release. While held, the picture is the global listTouchingNode,
// carries the user number 1119, is tinted grey and has its texture rectangle saved; the release
// puts the rectangle back and sets the number to 1120.
TEST_F(ListTray, APulledOutPictureGoesBackHiddenWithItsOwnFrame) {
    ListMediator* list = makeTray(false, true);
    Sprite* picture = pictureOf(list, 0);
    const Rect frame = picture->getTextureRect();
    Vec2 at = centreOf(list->getTableView()->cellAtIndex(0));

    stage->down(at);
    stage->frames(1);
    EXPECT_EQ(GameOther::listTouchingNode, picture);
    EXPECT_EQ(picture->getUserInt(), 1119);
    EXPECT_EQ(picture->getColor(), Color3B(166, 166, 166));
    EXPECT_EQ(GameOther::listSpriteFrameMap.count(picture), 1u);

    picture->setVisible(false);
    // (20, 30) meets the rule for a row, since 30 is more than 10 and 20 less than 50. The picture
    // was hidden just before, so this shows that the pull-out itself makes it visible.
    stage->move(at + Vec2(20, 30));  // out of the tray: the picture shows again
    EXPECT_TRUE(picture->isVisible());
    // A rectangle unlike the saved one; without this change the later comparison would pass even
    // if nothing were restored.
    picture->setTextureRect(Rect(0, 0, 10, 10));  // the room changes it while it is dragged
    stage->frames(1);
    stage->move(at + Vec2(200, 300));
    stage->frames(1);
    EXPECT_EQ(offset(list), Vec2(0, 0));  // the tray did not scroll
    stage->up(at + Vec2(200, 300));

    EXPECT_EQ(room->hooks(), (Strings{"began", "out", "move", "end"}));
    for (const auto& call : room->calls) {
        EXPECT_EQ(call.picture, picture);
        EXPECT_EQ(call.num, 0);
    }
    // After a pull-out the picture stays hidden in the tray, and showing it again is left to the
    // room. After a plain tap or a scroll it stays visible.
    EXPECT_FALSE(picture->isVisible());
    EXPECT_EQ(picture->getTextureRect(), frame);
    EXPECT_EQ(picture->getUserInt(), 1120);
    EXPECT_EQ(GameOther::listTouchingNode, nullptr);
    EXPECT_TRUE(GameOther::listSpriteFrameMap.empty());
    EXPECT_EQ(flagIcons[0]->clicks.size(), 1u);  // the end still reaches the icon, which does nothing
    EXPECT_EQ(room->hooks().back(), "end");
}

// A press in a pass-through tray takes the hold first, so the room hears "began" before "click".
// With no pull-out the release has to undo the hold completely and leave the picture visible.
TEST_F(ListTray, PassThroughTapClicksAndPutsThePictureBackVisible) {
    ListMediator* list = makeTray(false, true);
    Sprite* picture = pictureOf(list, 2);
    stage->tap(centreOf(list->getTableView()->cellAtIndex(2)));

    EXPECT_EQ(room->hooks(), (Strings{"began", "click"}));
    EXPECT_EQ(room->calls[1].num, 2);
    EXPECT_EQ(flagIcons[2]->clicks, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->getUserInt(), 1120);
    EXPECT_EQ(GameOther::listTouchingNode, nullptr);
    EXPECT_TRUE(GameOther::listSpriteFrameMap.empty());
}

TEST_F(ListTray, PassThroughScrollDropsTheHoldWithoutAClick) {
    ListMediator* list = makeTray(false, true);
    Sprite* picture = pictureOf(list, 1);
    Vec2 at = centreOf(list->getTableView()->cellAtIndex(1));
    // A five second action under tag 1121 that cannot finish by itself within this test. If it is
    // gone at the end, letting go of the hold must have stopped it.
    picture->runAction(DelayTime::create(5))->setTag(1121);
    stage->down(at);
    stage->frames(1);
    // 11 points downward is no pull-out in a row, so the 40 points to the left scroll the tray
    // instead.
    stage->move(at + Vec2(-40, -11));
    stage->frames(1);
    stage->up(at + Vec2(-40, -11));

    EXPECT_NE(offset(list), Vec2(0, 0));
    EXPECT_EQ(room->hooks(), (Strings{"began"}));
    // The icon is told of the release with both flags set, yet the room has no "click": in a
    // pass-through tray a scroll cancels it, unlike in an ordinary tray.
    EXPECT_EQ(flagIcons[1]->clicks, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->getUserInt(), 1120);
    EXPECT_EQ(picture->getColor(), Color3B::white());
    EXPECT_EQ(picture->getActionByTag(1121), nullptr);
    EXPECT_EQ(GameOther::listTouchingNode, nullptr);
    EXPECT_TRUE(GameOther::listSpriteFrameMap.empty());
}

// The hold is one global pointer for all trays. While it is set, a press elsewhere must neither
// report nor mark its own picture, or two pictures would compete for the same finger.
TEST_F(ListTray, OnlyOnePictureIsHeldAcrossTrays) {
    ListMediator* row = makeTray(false, true);
    Sprite* other = Sprite::create("lists/wide.png");
    layout->addChild(other);
    GameOther::listTouchingNode = other;  // held by another tray

    stage->tap(centreOf(row->getTableView()->cellAtIndex(0)));
    EXPECT_EQ(room->hooks(), Strings{});
    EXPECT_NE(pictureOf(row, 0)->getUserInt(), 1119);
    // Clears the hold that the test set by hand, so that the static pointer does not outlive the
    // sprite.
    GameOther::listTouchingNode = nullptr;
}

// ---- scripted scrolls ---------------------------------------------------------------------

TEST_F(ListTray, ScriptedScrollsEndAtTheirOffsets) {
    // One value for each scripted scroll of ListMediator. The first two slide between the ends,
    // SlideSprite waits at the minimum offset and then goes to the given one, and SlideEnd jumps
    // at once.
    enum class Op { EndSlideStart, StartSlideEnd, SlideSprite, SlideEnd };
    struct Case {
        const char* what;
        bool vertical;
        Op op;
        // Used by the SlideSprite and SlideEnd rows alone. In the SlideEnd rows the expected
        // offset is the far end whatever the argument says: (0, -100) still gives (0, 0).
        Vec2 arg;
        Vec2 first;          // at once
        float seconds;       // then after this long
        Vec2 last;
    };
    // Column: 1120 high in 400, offsets -720 (first icons) to 0 (last icons).
    // Row: 1080 wide in 600, offsets -480 (last icons) to 0 (first icons).
    const Case cases[] = {
        {"column end-slide-start", true, Op::EndSlideStart, {}, Vec2(0, 0), 0.5f, Vec2(0, -720)},
        {"row end-slide-start", false, Op::EndSlideStart, {}, Vec2(0, 0), 0.5f, Vec2(-480, 0)},
        {"column start-slide-end", true, Op::StartSlideEnd, {}, Vec2(0, -720), 0.5f, Vec2(0, 0)},
        {"row start-slide-end", false, Op::StartSlideEnd, {}, Vec2(-480, 0), 0.5f, Vec2(0, 0)},
        {"column slide-sprite", true, Op::SlideSprite, Vec2(0, -300), Vec2(0, -720), 1.1f, Vec2(0, -300)},
        {"row slide-sprite", false, Op::SlideSprite, Vec2(-200, 0), Vec2(-480, 0), 1.1f, Vec2(-200, 0)},
        {"column slide-end", true, Op::SlideEnd, Vec2(0, -100), Vec2(0, 0), 0, Vec2(0, 0)},
        {"row slide-end", false, Op::SlideEnd, Vec2(-100, 0), Vec2(-480, 0), 0, Vec2(-480, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListMediator* list = makeTray(c.vertical);
        // The minimum is the tray's length less that of the content: 400 - 1120 = -720 for the
        // column and 600 - 1080 = -480 for the row.
        EXPECT_EQ(list->getListMinContentOffset(), c.vertical ? Vec2(0, -720) : Vec2(-480, 0));
        EXPECT_EQ(list->getListMaxContentOffset(), Vec2(0, 0));
        switch (c.op) {
            case Op::EndSlideStart: list->runEndSlideStart(); break;
            case Op::StartSlideEnd: list->runStartSlideEnd(); break;
            case Op::SlideSprite: list->runSlideSprite(c.arg); break;
            case Op::SlideEnd: list->runSlideEnd(c.arg); break;
        }
        // Read before any frame has run, so each operation must set its starting offset inside the
        // call and not in the first step of an action.
        EXPECT_EQ(offset(list), c.first);
        if (c.op == Op::SlideSprite) {
            stage->advance(0.55);
            EXPECT_EQ(offset(list), c.first);  // still waiting
        }
        if (c.op == Op::EndSlideStart || c.op == Op::StartSlideEnd) {
            // 15 + 14 + 1 frames make the 30 frames of half a second at 60 per second. Halfway
            // along, the column stands at -360, which an eased slide would miss if it were not
            // symmetrical.
            stage->frames(15);  // half of the slide, which is linear: half of the way
            Vec2 now = offset(list), half = (c.first + c.last) * 0.5f;
            EXPECT_NEAR(now.x, half.x, 1e-3);
            EXPECT_NEAR(now.y, half.y, 1e-3);
            stage->frames(14);
            EXPECT_NE(offset(list), c.last);  // not there a frame early
            stage->frames(1);
            EXPECT_EQ(offset(list), c.last);  // there in the slide's 30th frame
        }
        // The small surplus absorbs rounding of the frame times. For SlideSprite it comes on top
        // of the 0.55 s already waited.
        stage->advance(c.seconds + 0.05);
        EXPECT_EQ(offset(list), c.last);
        list->removeFromParent();
        stage->frames(1);
    }
}

TEST_F(ListTray, ARoomsPeekBeforeTheTrayIsOnStageEndsAtTheFirstIcons) {
    // The wardrobe's order: the tray is made, jumped to its far end, then added and slid back.
    Node* holder = layout->getChildByName("items_v");
    std::vector<ListIconMediator*> icons;
    int i = 0;
    for (Node* node : holder->getChildren())
        icons.push_back(GameListIconMediator::initSprite(i++, static_cast<Sprite*>(node), "", "", Size(10, 0)));
    ListMediator* list = ListMediator::create();
    // The tray is not on the stage yet, but the jump below must still take effect and create the
    // cells at the far end; cell 7 is the proof.
    list->setListView(icons, true, Size(160, 400), false, false);
    // This switch concerns the finger. The scripted slide that follows has to work while it is
    // off.
    list->getTableView()->setMoveEnabled(false);
    list->runSlideEnd(Vec2(0, 0));
    EXPECT_EQ(offset(list), Vec2(0, 0));
    EXPECT_NE(list->getTableView()->cellAtIndex(7), nullptr);
    layout->getChildByName("list_area_v")->addChild(list, 0, 100);
    stage->frames(1);
    list->runEndSlideStart();
    stage->advance(0.55);
    EXPECT_EQ(offset(list), Vec2(0, -720));
    EXPECT_EQ(list->getItems()[0]->getParent(), list->getTableView()->cellAtIndex(0));
}

// ---- references ---------------------------------------------------------------------------

TEST_F(ListTray, NoIconOutlivesTheTrayThatLeftTheStage) {
    ListMediator* list = makeTray(true);
    stage->drag(Vec2(120, 420), Vec2(120, 600), 0.3);  // some icons in cells, some only in the list
    stage->advance(2);
    // The references keep the pictures alive beyond their icons. A picture loses its parent when
    // its icon is destroyed, so a null parent reveals the end of the icon without touching a dead
    // object.
    std::vector<RefPtr<Sprite>> pictures;
    for (int i = 0; i < 8; ++i) pictures.emplace_back(pictureOf(list, i));
    auto live = [&] {
        return std::count_if(pictures.begin(), pictures.end(), [](const RefPtr<Sprite>& p) { return p->getParent(); });
    };
    EXPECT_EQ(live(), 8);
    long inCells = 0;
    for (long i = 0; i < 8; ++i) inCells += list->getTableView()->cellAtIndex(i) ? 1 : 0;
    // Both kinds of icon must be present, or the comparison after the removal would prove nothing
    // about one of them.
    ASSERT_GT(inCells, 0);
    ASSERT_LT(inCells, 8);

    // Kept alive off the stage, the tray has given its references back: only the icons that
    // still sit in a cell are left, and they go with the tray.
    RefPtr<ListMediator> kept(list);
    list->removeFromParent();
    stage->frames(1);
    EXPECT_EQ(live(), inCells);
    EXPECT_TRUE(list->getItems().empty());
    kept.reset();
    stage->frames(1);
    EXPECT_EQ(live(), 0);
    // A count of 1 is the reference in this vector, so nothing else still holds a picture.
    for (const RefPtr<Sprite>& picture : pictures) EXPECT_EQ(picture->getReferenceCount(), 1u);
}

// With no leaving of the stage to trigger the release, destroying the tray has to give the icons
// back. The picture reference lives outside the block so that the result can be read after the
// tray has gone.
TEST_F(ListTray, ATrayThatNeverReachedTheStageStillGivesItsIconsBack) {
    RefPtr<Sprite> picture;
    {
        GameListIconMediator* icon = GameListIconMediator::initSprite(0, Sprite::create("lists/short.png"), "", "",
                                                                      Size(10, 0));
        picture = icon->getItemPicture();
        RefPtr<ListMediator> list = ListMediator::create();
        list->setListView({icon}, true, Size(160, 400), false, false);
        // Removes the pool's references first. The icon then lives by the tray and the cells
        // alone, and the check below shows that it is still there.
        AutoreleasePool::instance().drain();
        EXPECT_NE(picture->getParent(), nullptr);
    }
    AutoreleasePool::instance().drain();
    EXPECT_EQ(picture->getParent(), nullptr);
}

// The finger is still down when the tray goes, so no release will reach it. It has to clear the
// static hold itself; otherwise the pointer would name a destroyed picture and other trays would
// refuse every press.
TEST_F(ListTray, ATrayLeavingWhilePictureIsHeldLeavesNoHoldBehind) {
    ListMediator* list = makeTray(false, true);
    stage->down(centreOf(list->getTableView()->cellAtIndex(0)));
    stage->frames(1);
    ASSERT_NE(GameOther::listTouchingNode, nullptr);
    list->removeFromParent();
    stage->frames(1);
    EXPECT_EQ(GameOther::listTouchingNode, nullptr);
    EXPECT_TRUE(GameOther::listSpriteFrameMap.empty());
    // Lifts the finger where the first cell used to be; the touch that began on the removed tray
    // must end without trouble.
    stage->up(Vec2(169, 135));
    stage->frames(1);
}
