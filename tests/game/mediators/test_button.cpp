// Tray touches through the real dispatcher: hold, pull and swipe, page snapping and dots, taps
// and container jumps, the menu bar's first look, and touches owned by a speech bubble.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "mediators/ButtonMediator.h"
#include "mediators/GameReaderManager.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

// A room that records the hooks the trays call.
class Room : public ButtonMediator {
public:
    static Room* create() { return createObject<Room>(); }
    void onVirtualEnd(Touch*, const std::string& name) override { taps.push_back(name); }
    void onVirtualPage() override { pageTurns.push_back(currentPage); }
    void onVirtualDropEnd(Touch*) override { dropEnds.push_back(isDropCancelled() ? "cancel" : "lift"); }
    bool onTouchBeganChlid(Touch*) override {
        ++bubbleTouches;
        return true;
    }
    std::vector<std::string> taps;
    std::vector<int> pageTurns;
    std::vector<std::string> dropEnds;  // how each drag's end reached the room
    int bubbleTouches = 0;
};

class Trays : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::setSearchRoot(QT_PACK_DIR);
        DropMediator::menuTouchHook = nullptr;
    }
    void TearDown() override { DropMediator::menuTouchHook = nullptr; }

    // The room with `layout` as its interface, on the stage. `rollIn`: the three-second page intro.
    // A room already open is taken off the stage first, so table cases start afresh.
    Room* open(const char* layout, int pages, bool rollIn = false) {
        if (room) room->removeFromParent();
        room = Room::create();
        ui = GameReaderManager::getNodeReaderFile(layout, "bottom_left", 0);
        room->addChild(ui);
        room->setReaderUINode(ui);
        room->setPageMaxNum(pages);
        room->initPageOnEnter = rollIn;
        stage.scene()->addChild(room);
        stage.frames(1);
        return room;
    }
    Node* node(const char* path) { return test::Stage::find(ui, path); }
    float pageX() { return node("page")->getPositionX(); }
    // Puts the tray on a page without the intro roll.
    void showPage(int page) {
        node("page")->setPositionX(-page * 768.0f);
        room->currentPage = -page;
    }

    test::Stage stage;
    Room* room = nullptr;
    Node* ui = nullptr;
};

TEST_F(Trays, HoldingStillPicksUpAndMovingFirstCancels) {
    open("trays_plain.csb", 1);
    Node* comb = node("comb");
    stage.down(Vec2(150, 515));  // under the "_sparkle" decoration and over the skipped music tray
    EXPECT_EQ(room->getClickTargetNode(), comb);
    stage.advance(0.25);
    EXPECT_EQ(room->getDropTargetNode(), nullptr);
    stage.advance(0.1);
    ASSERT_EQ(room->getDropTargetNode(), comb);
    EXPECT_FALSE(comb->isVisible());
    EXPECT_FALSE(node("_comb")->isVisible());
    EXPECT_NE(room->getDropIcon(), nullptr);
    EXPECT_FALSE(room->touchActive);
    stage.up(Vec2(150, 515));
    stage.advance(0.4);
    EXPECT_TRUE(comb->isVisible());
    EXPECT_TRUE(node("_comb")->isVisible());
    EXPECT_EQ(room->getClickTargetNode(), nullptr);
    EXPECT_TRUE(room->taps.empty());  // released while dragging: not a tap
    EXPECT_EQ(room->dropEnds, std::vector<std::string>{"lift"});

    stage.down(Vec2(150, 515));
    stage.move(Vec2(153, 518));  // both coordinates left the start point
    stage.advance(0.5);
    EXPECT_EQ(room->getDropTargetNode(), nullptr);
    stage.up(Vec2(153, 518));
    EXPECT_EQ(room->taps, std::vector<std::string>{"comb"});
}

TEST_F(Trays, TrayRoutingByName) {
    open("trays_plain.csb", 1);
    stage.down(Vec2(300, 200));  // the snow patch stands for the animal beside it
    EXPECT_EQ(room->getClickTargetNode(), node("muchai_dongwu"));
    stage.up(Vec2(300, 200));
    stage.advance(0.7);

    EXPECT_EQ(room->getClickTargetNode(), nullptr);
    stage.down(Vec2(20, 900));  // nothing there
    EXPECT_EQ(room->getClickTargetNode(), nullptr);
    stage.up(Vec2(20, 900));
}

TEST_F(Trays, PageItemRouting) {
    struct Case {
        Vec2 at;
        const char* target;  // null: no click target
        bool holdPicks;
    };
    const Case cases[] = {
        {{150, 100}, "lipstick", true},          // an ordinary tool
        {{450, 100}, "bottle1_mask", false},     // a container: no hold timer
        {{600, 100}, nullptr, false},            // "pingzi" brightens and is not grabbed
        {{720, 100}, nullptr, false},            // decoration claims nothing
        {{384, 250}, "zhuomian1_mask", false},   // the table top behind the tools
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target ? c.target : "none");
        open("trays_paged.csb", 3);
        stage.down(c.at);
        Node* target = room->getClickTargetNode();
        EXPECT_EQ(target ? target->getName() : std::string("none"), c.target ? c.target : "none");
        stage.advance(0.35);
        EXPECT_EQ(room->getDropTargetNode() != nullptr, c.holdPicks);
        stage.up(c.at);
    }
}

TEST_F(Trays, SidewaysSwipePagesAndNeverPicksUp) {
    open("trays_paged.csb", 3, true);
    stage.advance(3.1);  // the intro roll from the last page back to the first
    ASSERT_FLOAT_EQ(pageX(), 0);
    // A slow swipe left with a little vertical wobble, well past the hold time.
    stage.drag(Vec2(150, 100), Vec2(-150, 104), 0.6);
    EXPECT_EQ(room->getDropTargetNode(), nullptr);
    EXPECT_TRUE(node("lipstick")->isVisible());
    stage.advance(0.25);
    EXPECT_FLOAT_EQ(pageX(), -768);
    EXPECT_EQ(room->currentPage, -1);
    EXPECT_TRUE(room->pageChanged);
    EXPECT_EQ(room->pageTurns, std::vector<int>{-1});
    ASSERT_NE(room->pageDots, nullptr);
    ASSERT_EQ(room->pageDots->getChildrenCount(), 3u);
    EXPECT_EQ(room->pageDots->getChildByTag(1)->getColor(), Color3B::white());
    EXPECT_EQ(room->pageDots->getChildByTag(0)->getColor(), Color3B::gray());
    EXPECT_TRUE(room->taps.empty());
}

TEST_F(Trays, UpwardPullPicksUpAtOnce) {
    open("trays_paged.csb", 3);
    stage.down(Vec2(330, 100));
    stage.move(Vec2(340, 135));  // not yet 40 up
    EXPECT_EQ(room->getDropTargetNode(), nullptr);
    stage.move(Vec2(349, 141));
    EXPECT_EQ(room->getDropTargetNode(), node("brush1"));
    EXPECT_FALSE(room->getDropReady());
    stage.advance(0.25);
    EXPECT_FLOAT_EQ(pageX(), 0);  // the first, short move scrolled; the pick-up settles the tray
}

TEST_F(Trays, SnapThresholds) {
    struct Case {
        int fromPage;
        float dx;  // the finger's sideways travel
        int expectedPage;
    };
    const Case cases[] = {
        {2, 115, 1},   // moving right, remainder 653: back a page
        {2, 114, 2},   // remainder 654: stays
        {0, -109, 0},  // moving left, remainder 109: stays
        {0, -110, 1},  // remainder 110: on to the next page
        {0, 200, 0},   // past the first page: back to it
        {2, -300, 2},  // past the last page: back to it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from page " << c.fromPage << " by " << c.dx);
        open("trays_paged.csb", 3);
        showPage(c.fromPage);
        stage.down(Vec2(150, 100));
        stage.move(Vec2(150 + c.dx, 101));
        stage.up(Vec2(150 + c.dx, 101));
        stage.advance(0.25);
        EXPECT_FLOAT_EQ(pageX(), -768.0f * c.expectedPage);
        EXPECT_EQ(room->currentPage, -c.expectedPage);
        EXPECT_EQ(room->pageTurns.size(), c.expectedPage != c.fromPage ? 1u : 0u);
    }
}

TEST_F(Trays, SingleTrayRoomsShowNoDotsAndNeverScroll) {
    struct Case {
        const char* layout;
        int pages;
    };
    // One page; and trays with no "page" node, whatever page count the hub gave the room.
    for (Case c : {Case{"trays_paged.csb", 1}, Case{"trays_plain.csb", 3}}) {
        SCOPED_TRACE(c.layout);
        open(c.layout, c.pages, true);
        Node* page = ui->getChildByName("page");
        stage.advance(0.1);
        EXPECT_EQ(room->pageDots, nullptr);
        if (page) {
            EXPECT_FLOAT_EQ(page->getPositionX(), 0);
        }
        stage.drag(Vec2(150, 100), Vec2(-200, 103), 0.3);
        stage.advance(0.3);
        if (page) {
            EXPECT_FLOAT_EQ(page->getPositionX(), 0);
        }
        EXPECT_EQ(room->pageDots, nullptr);
        for (Node* child : room->getChildren()) EXPECT_EQ(dynamic_cast<Layer*>(child), nullptr);
    }
}

TEST_F(Trays, TapJumpsAndHoldsOffTheNextTouch) {
    open("trays_paged.csb", 3);
    Node* lipstick = node("lipstick");
    stage.tap(Vec2(150, 100));
    EXPECT_EQ(room->taps, std::vector<std::string>{"lipstick"});
    EXPECT_FALSE(node("_lipstick")->isVisible());
    stage.advance(0.3);
    EXPECT_GT(lipstick->getPositionY(), 100);  // mid-jump
    stage.tap(Vec2(330, 100));                 // refused while the jump runs
    EXPECT_EQ(room->taps.size(), 1u);
    stage.advance(0.35);
    EXPECT_FLOAT_EQ(lipstick->getPositionY(), 100);
    EXPECT_TRUE(node("_lipstick")->isVisible());
    EXPECT_EQ(room->getClickTargetNode(), nullptr);
    stage.tap(Vec2(330, 100));
    EXPECT_EQ(room->taps.back(), "brush1");
}

// A cancel is not a lift: a finger resting on a tool, or on a container, chooses nothing and
// jumps nothing; a tool already carried goes back; the next touch is taken as usual.
TEST_F(Trays, ACancelledTouchIsNeverATap) {
    open("trays_paged.csb", 3);
    Node* lipstick = node("lipstick");
    for (Vec2 at : {Vec2(150, 100), Vec2(450, 100)}) {  // the lipstick, the bottle
        stage.down(at);
        ASSERT_NE(room->getClickTargetNode(), nullptr);
        stage.frontend().touchCancel(at);
        stage.advance(0.3);
        EXPECT_TRUE(room->taps.empty());
        EXPECT_EQ(room->getClickTargetNode(), nullptr);
        EXPECT_FLOAT_EQ(lipstick->getPositionY(), 100);  // no jump, its own nor a neighbour's
        EXPECT_FLOAT_EQ(node("brush1")->getPositionY(), 100);
    }
    stage.down(Vec2(150, 100));
    stage.advance(0.35);
    ASSERT_EQ(room->getDropTargetNode(), lipstick);
    stage.frontend().enterBackground();
    EXPECT_EQ(room->dropEnds, std::vector<std::string>{"cancel"});  // the room closes the drag, told not to apply
    EXPECT_FALSE(room->isDropCancelled());
    stage.frontend().enterForeground();
    stage.advance(0.4);
    EXPECT_EQ(room->getDropIcon(), nullptr);
    EXPECT_TRUE(lipstick->isVisible());
    EXPECT_FLOAT_EQ(lipstick->getPositionY(), 100);
    EXPECT_TRUE(room->taps.empty());
    stage.tap(Vec2(150, 100));
    EXPECT_EQ(room->taps, std::vector<std::string>{"lipstick"});
    stage.advance(0.7);
    stage.down(Vec2(150, 100));
    stage.advance(0.35);
    ASSERT_EQ(room->getDropTargetNode(), lipstick);
    stage.up(Vec2(150, 100));
    EXPECT_EQ(room->dropEnds, (std::vector<std::string>{"cancel", "lift"}));
}

TEST_F(Trays, ContainerTapMakesTheNearestOtherToolJump) {
    open("trays_paged.csb", 3);
    Node* bottle = node("bottle1_mask");
    Node* brush = node("brush1");  // 120 away; "eyelash_box" shares the bottle's x and is left out
    stage.tap(Vec2(450, 100));
    stage.advance(0.3);
    EXPECT_GT(brush->getPositionY(), 100);
    EXPECT_FLOAT_EQ(bottle->getPositionY(), 100);
    EXPECT_FALSE(node("_brush1")->isVisible());
    EXPECT_TRUE(room->taps.empty());
    stage.advance(0.35);
    EXPECT_TRUE(node("_brush1")->isVisible());  // the tool beside the container, tag one less
    EXPECT_EQ(room->getClickTargetNode(), nullptr);
}

TEST_F(Trays, ContainerTapWithNoOtherToolLeavesTheNextTouchAccepted) {
    open("trays_lonely.csb", 1);
    stage.tap(Vec2(400, 100));
    EXPECT_EQ(room->getClickTargetNode(), nullptr);
    stage.advance(0.1);
    stage.down(Vec2(400, 100));
    EXPECT_EQ(room->getClickTargetNode(), node("bottle5_mask"));
    stage.up(Vec2(400, 100));
}

TEST_F(Trays, SpeechBubbleOwnsEveryTouch) {
    open("trays_paged.csb", 3);
    room->childTouchMode = 2;
    stage.down(Vec2(150, 100));
    stage.advance(0.5);
    stage.move(Vec2(150, 200));
    stage.up(Vec2(150, 200));
    EXPECT_EQ(room->bubbleTouches, 1);
    EXPECT_EQ(room->getDropTargetNode(), nullptr);
    EXPECT_EQ(room->getClickTargetNode(), nullptr);
    EXPECT_TRUE(node("lipstick")->isVisible());
}

TEST_F(Trays, MenuBarSeesEveryTouchFirst) {
    std::vector<bool> asked;  // the collapse flag of each call
    DropMediator::menuTouchHook = [&](Touch* touch, bool collapse) {
        asked.push_back(collapse);
        return !collapse && touch->getLocation().y > 900;  // the bar's corner
    };
    GameOther::isMenuTouch = false;  // as left by a room switch
    open("trays_paged.csb", 3);
    EXPECT_TRUE(GameOther::isMenuTouch);

    stage.tap(Vec2(150, 950));
    EXPECT_EQ(asked, std::vector<bool>{false});
    stage.tap(Vec2(150, 100));
    EXPECT_EQ(asked, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(room->taps, std::vector<std::string>{"lipstick"});
}

// ---- at other window sizes: the tray is fitted by the small scale -------------------------

class TraysAtWindows : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        FileUtils::setSearchRoot(QT_PACK_DIR);
        DropMediator::menuTouchHook = nullptr;
        stage = std::make_unique<test::Stage>(GetParam());
        s = GameOther::getWindowSmallScale();
    }
    Room* open(int pages) {
        room = Room::create();
        ui = GameReaderManager::getNodeReaderFile("trays_paged.csb", "bottom_left", 0);
        room->addChild(ui);
        room->setReaderUINode(ui);
        room->setPageMaxNum(pages);
        room->initPageOnEnter = true;
        stage->scene()->addChild(room);
        stage->advance(3.1);  // the roll back to the first page
        return room;
    }
    float pageX() { return test::Stage::find(ui, "page")->getPositionX(); }
    std::unique_ptr<test::Stage> stage;
    Room* room = nullptr;
    Node* ui = nullptr;
    float s = 1;
};

INSTANTIATE_TEST_SUITE_P(Windows, TraysAtWindows, ::testing::Values(Size(768, 1024), Size(1080, 1920), Size(2048, 1536)),
                         [](const auto& info) {
                             return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

TEST_P(TraysAtWindows, PageDotsAreScaledAndCentredAtTheBottom) {
    open(3);
    ASSERT_NE(room->pageDots, nullptr);
    const float scale = 0.5f + s / 2.5f + s / 15;
    const Size dot = Sprite::create("dotBlue.png")->getContentSize();
    const float w = dot.width * scale, h = dot.height * scale;
    const float left = (GetParam().width - 3 * w) / 2;
    EXPECT_FLOAT_EQ(room->pageDots->getContentSize().width, 3 * w);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Node* d = room->pageDots->getChildByTag(i);
        ASSERT_NE(d, nullptr);
        EXPECT_FLOAT_EQ(d->getScale(), scale);
        const Vec2 centre = d->convertToWorldSpaceAR(Vec2());
        EXPECT_NEAR(centre.x, left + i * w + w / 2, 1e-3);
        EXPECT_NEAR(centre.y, h / 2, 1e-3);
    }
}

TEST_P(TraysAtWindows, TheFingersTravelIsTakenInTheTraysUnits) {
    // 150 window points to the left: 150 / s tray units, past the 109 that turn the page only
    // where s is below 150 / 110.
    open(3);
    const Vec2 from = ui->convertToWorldSpace(Vec2(150, 100));  // on the lipstick
    stage->down(from);
    stage->move(from - Vec2(150, 0));
    EXPECT_NEAR(pageX(), -150 / s, 1e-3);
    stage->up(from - Vec2(150, 0));
    stage->advance(0.25);
    const int page = static_cast<int>(150 / s) <= 109 ? 0 : 1;
    EXPECT_FLOAT_EQ(pageX(), -768.0f * page);
    EXPECT_EQ(room->currentPage, -page);
}

}  // namespace
