// Drag-and-drop through real touches on a tray: the icon's picture, grab offset and tilt per
// tool, the pick-up move cut short by the finger, the magnifier, DIY petals, snap-back and absorb.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "audio/RecordingAudio.h"
#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "mediators/ButtonMediator.h"
#include "mediators/GameReaderManager.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

// Drives a ButtonMediator room with simulated touches and checks where the dragged icon goes and
// what is left behind. Room counts the drop callbacks and can run extra code on a move, while the
// Drops fixture builds a tray, puts the room on the stage and presses the finger. A test first
// opens a room, then presses, lets stage time pass, moves or lifts, and reads the icon, grab
// offset and target back from the room. Time matters: the pick-up, snap-back and absorb moves
// progress only as the stage advances, so the checks sit between measured steps.
class Room : public ButtonMediator {
public:
    static Room* create() { return createObject<Room>(); }
    void onVirtualDropBegin(Touch*) override { ++begins; }
    void onVirtualDropMove(Touch*) override {
        ++moves;
        if (onMove) onMove();
    }
    void onVirtualDropEnd(Touch*) override { ++ends; }
    int begins = 0, moves = 0, ends = 0;
    std::function<void()> onMove;
};

// `room` and `ui` point into the scene and are replaced by each open call, so nodes fetched from
// an earlier room must not be used after the next one is opened.
class Drops : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::setSearchRoot(QT_PACK_DIR);
        // The hook is static and would otherwise carry over from one test to the next.
        DropMediator::menuTouchHook = nullptr;
    }
    Room* open(const char* layout, int pages) { return openWith(GameReaderManager::getNodeReaderFile(layout, "bottom_left", 0), pages); }
    // The interface, page count and page flag are all set before the room joins the scene, so they
    // are in place when it enters. The single frame afterwards lets the scene run once before a
    // touch arrives.
    Room* openWith(Node* interface, int pages) {
        if (room) room->removeFromParent();
        room = Room::create();
        ui = interface;
        room->addChild(ui);
        room->setReaderUINode(ui);
        room->setPageMaxNum(pages);
        room->initPageOnEnter = false;
        stage.scene()->addChild(room);
        stage.frames(1);
        return room;
    }
    // One tray holding a single tool called `name` at (200, 300).
    Sprite* openWithTool(const std::string& name) {
        // The tool sits two levels down, interface then tray then tool, with both parents at the
        // origin, so its position is also its place on the stage.
        Node* interface = Node::create();
        Node* tray = Node::create();
        interface->addChild(tray);
        Sprite* tool = Sprite::create("tray_tool.png");
        tool->setName(name);
        tool->setPosition(200, 300);
        tray->addChild(tool);
        openWith(interface, 1);
        return tool;
    }
    // Presses and keeps still for 0.31 seconds, which is long enough for a drag to begin without
    // any finger move. The finger stays down, so the caller decides how the drag goes on.
    void hold(Vec2 at) {
        stage.down(at);
        stage.advance(0.31);
    }
    Node* node(const char* path) { return test::Stage::find(ui, path); }

    test::Stage stage;
    Room* room = nullptr;
    Node* ui = nullptr;
};

void expectNear(Vec2 actual, Vec2 expected, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The icon stands at the finger minus the grab offset. For spoon the offset is 0.4 of the 100 high
// picture on each axis, (40, -40), so a finger at (205, 310) puts the icon at (165, 350), to the
// upper left. With a tilt, x is multiplied by the sine and y by the cosine: red_lipstick at 30
// degrees gets (20, -34.64). An untilted tool keeps its plain offset, since sin 0 would wipe out
// x.
TEST_F(Drops, GrabOffsetAndTiltByName) {
    // The tool picture is 60 x 100 (w x h); the tilt bends the offset by sin and cos.
    const float s45 = std::sin(3.14159265f / 4), s30 = 0.5f, c30 = std::cos(3.14159265f / 6);
    struct Case {
        const char* name;
        Vec2 offset;  // after the tilt
        float tilt;
    };
    const Case cases[] = {
        {"xiufuye_spa", {30, -20}, 0},
        {"shower_xiufuye_spa", {30, -20}, 0},  // first matching rule wins
        {"jingyou2_mask", {0, 0}, 0},
        {"shizi_big", {30, -30}, 0},
        {"niezi2_mask", {30 * s45, -30 * s45}, 45},
        {"niezi2_mask_b", {30, -30}, 0},  // the offset matches inside names, the tilt only exactly
        {"acne_needle3_mask_b", {30 * s45, -30 * s45}, 45},
        {"puff5_mask", {50 * s30, -50 * c30}, -30},
        {"mianqian3_mask", {50 * s45, -50 * s45}, -45},
        {"brush1_mask", {40 * s45, -40 * s45}, -45},
        {"brush1", {40 * s30, -40 * c30}, -30},
        {"brush1_big", {40, -40}, 0},
        {"red_lipstick", {40 * s30, -40 * c30}, -30},
        {"bolibang_diy", {0, 40}, 180},
        {"spoon", {40, -40}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* tool = openWithTool(c.name);
        // The finger is 5 right of and 10 above the tool's position. None of the expected offsets
        // is (5, 10), so the cases also show that the offset follows the name and not the grabbed
        // point.
        Vec2 finger(205, 310);
        hold(finger);
        ASSERT_EQ(room->getDropTargetNode(), tool);
        Sprite* icon = room->getDropIcon();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getContentSize(), tool->getContentSize());  // a copy of the tool
        expectNear(room->getGrabOffset(), c.offset);
        stage.advance(0.25);  // the pick-up has run its course
        EXPECT_NEAR(icon->getRotation(), c.tilt, 0.01f);
        expectNear(icon->getPosition(), finger - c.offset);
        EXPECT_EQ(icon->getLocalZOrder(), 5);
        // Lifting starts the snap-back, and 0.4 seconds lets it finish before the next case
        // replaces the room.
        stage.up(finger);
        stage.advance(0.4);
    }
}

TEST_F(Drops, IconPictureAndScaleFollowTheWindow) {
    Director::getInstance()->setWindowSize(Size(1536, 2048));  // small scale 2
    Sprite* comb = openWithTool("comb");
    comb->setPosition(100, 150);
    Vec2 finger(110, 160);
    hold(finger);
    Sprite* icon = room->getDropIcon();
    ASSERT_NE(icon, nullptr);
    // The tray picture is 60 x 100, so a size of 50 x 120 proves that the icon is not a copy of
    // the tool.
    EXPECT_EQ(icon->getContentSize(), Size(50, 120));  // the comb's icon picture, shuzi_mask.png
    EXPECT_FLOAT_EQ(icon->getScale(), 2);
    EXPECT_FALSE(comb->isVisible());
    stage.advance(0.25);
    // 0.4 of the 120 high picture, tilted 45 degrees, at scale 2: 67.88 left of and above the finger.
    expectNear(icon->getPosition(), Vec2(42.12f, 227.88f), 0.05f);
}

// The pick-up carries the icon from the tool at (200, 300) to its place by the finger at (165,
// 350). A finger move during that time must end the trip and put the icon at its offset from the
// new finger position at once.
TEST_F(Drops, EarlyFingerMoveCutsThePickUpShort) {
    Sprite* tool = openWithTool("spoon");
    Vec2 finger(205, 310);
    hold(finger);
    Sprite* icon = room->getDropIcon();
    ASSERT_NE(icon, nullptr);
    expectNear(icon->getPosition(), Vec2(200, 300), 8);  // still near the tool after a frame or so
    stage.advance(0.05);
    Vec2 moved(400, 600);
    stage.move(moved);
    expectNear(icon->getPosition(), moved - Vec2(40, -40));
    EXPECT_EQ(room->moves, 1);
    // This is longer than the whole pick-up. A move still running would drag the icon back towards
    // (165, 350) instead of leaving it at (360, 640).
    stage.advance(0.3);
    expectNear(icon->getPosition(), moved - Vec2(40, -40));  // the pick-up move did not resume
    EXPECT_FALSE(tool->isVisible());
}

// Unlike the named tools, the magnifier takes its grab offset from the touched point: (345, 120)
// less its centre (330, 100) gives (15, 20).
TEST_F(Drops, MagnifierIsInvisibleAndComesBackAtOnce) {
    open("trays_paged.csb", 3);
    // The page node and the page number are shifted together, so that the room's idea of the
    // current page agrees with what lies under the finger.
    test::Stage::find(ui, "page")->setPositionX(-768);
    room->currentPage = -1;
    Node* glass = node("fangdajing");
    Vec2 finger(345, 120);  // 15 right of and 20 above the glass's centre
    hold(finger);
    ASSERT_EQ(room->getDropTargetNode(), glass);
    Sprite* icon = room->getDropIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->isVisible());
    expectNear(room->getGrabOffset(), Vec2(15, 20));
    EXPECT_FALSE(room->getDropReady());
    stage.move(Vec2(500, 500));
    expectNear(icon->getPosition(), Vec2(485, 480));  // the grabbed point stays under the finger
    stage.up(Vec2(500, 500));
    // No stage time passes between the lift and these checks, so the whole cleanup has to happen
    // inside the touch-up itself.
    EXPECT_TRUE(glass->isVisible());  // no snap-back animation
    EXPECT_EQ(room->getDropIcon(), nullptr);
    EXPECT_EQ(room->getDropTargetNode(), nullptr);
    EXPECT_TRUE(room->getDropReady());
    EXPECT_EQ(room->ends, 1);
}

TEST_F(Drops, PetalStaysInItsDishWhileItsCopyIsDragged) {
    open("trays_paged.csb", 3);
    test::Stage::find(ui, "page")->setPositionX(-768);
    room->currentPage = -1;
    Node* petal = node("pan3_diy");
    // There is no hold here: a plain press followed by a small move has to be enough for a petal.
    stage.down(Vec2(500, 100));
    stage.move(Vec2(520, 90));  // petals start dragging on any move
    ASSERT_EQ(room->getDropTargetNode(), petal);
    EXPECT_TRUE(petal->isVisible());
    ASSERT_NE(room->getDropIcon(), nullptr);
    // The dish and the dragged petal use different pictures. Only the sizes are compared, which is
    // what tells the icon's picture apart here.
    EXPECT_EQ(room->getDropIcon()->getContentSize(), Sprite::create("huaban3_diy.png")->getContentSize());
    EXPECT_FALSE(room->getDropReady());
    // The finger moved 20 sideways, which on a paged tray could also have been taken as a scroll.
    EXPECT_FLOAT_EQ(test::Stage::find(ui, "page")->getPositionX(), -768);  // the drag did not scroll
    stage.up(Vec2(520, 90));
}

TEST_F(Drops, SnapBackRestoresTheTool) {
    open("trays_paged.csb", 3);
    Node* lipstick = node("lipstick");
    // An angle other than zero shows that the way back turns the icon to the tool's own rotation
    // and not just upright.
    lipstick->setRotation(10);
    hold(Vec2(150, 100));
    ASSERT_EQ(room->getDropTargetNode(), lipstick);
    // The node with the underscore in front of the tool's name is hidden and shown together with
    // the tool.
    EXPECT_FALSE(node("_lipstick")->isVisible());
    stage.move(Vec2(400, 600));
    stage.up(Vec2(400, 600));
    EXPECT_EQ(room->ends, 1);
    // The snap-back is still running after 0.25 seconds and over by 0.35, so the two groups of
    // checks look at it just before and just after its end.
    stage.advance(0.25);
    Sprite* icon = room->getDropIcon();
    ASSERT_NE(icon, nullptr);  // still on its way back
    EXPECT_FALSE(lipstick->isVisible());
    EXPECT_NEAR(icon->getRotation(), 10, 3);
    stage.advance(0.1);
    EXPECT_EQ(room->getDropIcon(), nullptr);
    EXPECT_EQ(room->getDropTargetNode(), nullptr);
    EXPECT_TRUE(lipstick->isVisible());
    EXPECT_EQ(lipstick->getColor(), Color3B::white());
    // The offset, target and click target are cleared and the ready flag is set again, so nothing
    // of this drag leaks into the next one.
    expectNear(room->getGrabOffset(), Vec2());
    EXPECT_TRUE(room->getDropReady());
    EXPECT_TRUE(node("_lipstick")->isVisible());
    EXPECT_EQ(room->getClickTargetNode(), nullptr);
    EXPECT_FLOAT_EQ(lipstick->getPositionY(), 100);  // no tap jump after a drag
}

// Absorbing moves the icon onto a target node, runs the callback on arrival and then clears the
// drag. The tool is tilted by -30 and the lips by 20, so the final angle tells which of the two
// rotations was used.
TEST_F(Drops, AbsorbWithAndWithoutKeepingRotation) {
    for (bool keepRotation : {false, true}) {
        SCOPED_TRACE(keepRotation ? "keeps rotation" : "turns with the target");
        Sprite* tool = openWithTool("red_lipstick");
        Node* lips = Node::create();
        lips->setContentSize(Size(80, 40));
        lips->setAnchorPoint(Vec2(0.5f, 0.5f));
        lips->setPosition(500, 700);
        lips->setRotation(20);
        room->addChild(lips);
        int callbacks = 0;
        Vec2 iconAtCallback;
        float rotationAtCallback = 0;
        room->onMove = [&] {
            // The absorb call turns drag activity off, so this guard keeps a later move from
            // starting a second absorb.
            if (room->getDragActive())
                room->adsorbDropIcon(lips, [&] {
                    ++callbacks;
                    // Position and angle are copied inside the callback because the icon still
                    // exists there but is gone once the absorb has finished.
                    iconAtCallback = room->getDropIcon()->getPosition();
                    rotationAtCallback = room->getDropIcon()->getRotation();
                    tool->setVisible(false);  // the room keeps the tool away
                }, keepRotation);
        };
        hold(Vec2(205, 310));
        stage.advance(0.25);
        stage.move(Vec2(450, 650));
        EXPECT_FALSE(room->getDragActive());
        stage.move(Vec2(100, 100));  // ignored while absorbing
        EXPECT_EQ(room->moves, 1);
        stage.advance(0.25);
        EXPECT_EQ(callbacks, 1);
        expectNear(iconAtCallback, Vec2(500, 700));
        EXPECT_NEAR(rotationAtCallback, keepRotation ? -30 : 20, 0.01f);
        EXPECT_EQ(room->getDropIcon(), nullptr);
        EXPECT_EQ(room->getDropTargetNode(), nullptr);
        EXPECT_EQ(room->getClickTargetNode(), nullptr);
        // Dragging is allowed again although the finger is still down. The old touch must no
        // longer count, so lifting it gives no drop end.
        EXPECT_TRUE(room->getDragActive());
        stage.up(Vec2(100, 100));  // nothing more happens
        stage.advance(0.5);
        EXPECT_EQ(room->ends, 0);
        // The hiding done in the callback has to survive the cleanup that follows it.
        EXPECT_FALSE(tool->isVisible());
        EXPECT_EQ(tool->getColor(), Color3B::white());
        // The lambda refers to locals of this loop pass, while the room lives on until the next
        // one is opened, so the hook is dropped before those locals go away.
        room->onMove = nullptr;
    }
}

TEST_F(Drops, ParticleHelpersPlaceTheirFilesAndPlayTheSparkle) {
    // A new engine starts with an empty call log, so the effect counts below begin at zero. It has
    // to be created before the recorder can be fetched.
    AudioEngine::destroyInstance();
    AudioEngine::getInstance();
    RecordingAudioEngine& audio = *RecordingAudioEngine::current();
    Director::getInstance()->setWindowSize(Size(1536, 2048));
    Room* mediator = open("trays_lonely.csb", 1);
    Node* holder = Node::create();
    mediator->addChild(holder);
    // Counts plays of the sparkle sound over the whole log, so each expected number is a running
    // total and not the plays since the last check.
    auto effects = [&] {
        size_t n = 0;
        for (const AudioCall& call : audio.calls())
            n += call.kind == AudioCall::Kind::PlayEffect && call.file == "buttonclothes.mp3";
        return n;
    };

    ParticleSystem* quiet = mediator->yanhuaParticleEffect(holder, Vec2(10, 20), false);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->getFile(), "Untitled.plist");
    // The window is twice 768 x 1024, and this helper takes its scale from that. The other two
    // helpers use the scale passed in unchanged.
    EXPECT_FLOAT_EQ(quiet->getScale(), 2);
    EXPECT_EQ(quiet->getLocalZOrder(), 100);
    EXPECT_EQ(quiet->getPosition(), Vec2(10, 20));
    EXPECT_EQ(effects(), 0u);
    mediator->yanhuaParticleEffect(holder, Vec2(), true);
    EXPECT_EQ(effects(), 1u);

    ParticleSystem* stars = mediator->circleParticleEffect(holder, Vec2(5, 5), 0.5f);
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->getFile(), GameOther::getPlatformPlist("bigstar"));
    EXPECT_FLOAT_EQ(stars->getScale(), 0.5f);
    EXPECT_EQ(stars->getLocalZOrder(), 100);

    ParticleSystem* named = mediator->ParticleEffect(holder, Vec2(5, 5), 1.5f, "petals");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getFile(), "petals.plist");
    // This helper sets the global order, where the two before it set the local one.
    EXPECT_FLOAT_EQ(named->getGlobalZOrder(), 100);
    EXPECT_EQ(named->getParent(), holder);
    // One play comes from the earlier call with sound and two from the last two helpers, which
    // have no switch for it.
    EXPECT_EQ(effects(), 3u);
    // Without a parent there is nowhere to put the particles, so the helper gives back null.
    EXPECT_EQ(mediator->ParticleEffect(nullptr, Vec2(), 1, "petals"), nullptr);
}

}  // namespace
