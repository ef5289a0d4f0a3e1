// The flower room through real touches on the placeholder pack: the greeting, picking pieces up,
// placing them on their own pixels, the gap closing in the bar, the completion and its carriage
// reward, the spin, and the ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "base/FileUtils.h"
#include "base/Random.h"
#include "harness/Stage.h"
#include "host/RecordingHost.h"
#include "layout/UIScrollView.h"
#include "rooms/FlowerMediator.h"
#include "shell/ADManager.h"
#include "shell/BarDialog.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "shell/StartScene.h"
#include "state/SpineNode.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

constexpr std::array<int, 15> kLockedParts = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
// From entering until the bar is up: the flight (3 s), the spell (3 s) and the bar's rise (0.4 s).
constexpr double kUntilBarIsUp = 7.0;
// From the last piece until the finished flower may be spun (first completion of the run).
constexpr double kUntilSpin = 18.0;

Vec2 centreOf(Node* node) { return node->convertToWorldSpaceAR(Vec2()); }

// The seed whose first draw of 0..2 is `kind`.
uint32_t seedFor(int kind) {
    for (uint32_t seed = 1;; ++seed) {
        Random::seed(seed);
        if (Random::intIn(0, 2) == kind) return seed;
    }
}

struct FlowerRoom {
    explicit FlowerRoom(int kind, Size window = Size(768, 1024), bool greeted = true) : stage(window) {
        FileUtils::setSearchRoot(QT_PACK_DIR);
        Host::install<RecordingHost>();
        ADManager::registerCallbacks();
        GameOther::duihua.fill(0);
        GameOther::duihua[GameOther::kFlowerGreeting] = greeted ? 1 : 0;
        GameOther::macheItems = kLockedParts;
        GameOther::macheIndexVector.clear();
        StartScene::isSound = true;
        Random::seed(seedFor(kind));
        Director::getInstance()->replaceScene(GameScene::createScene(houseFlower, false));
        stage.frames(1);
    }
    FlowerMediator* room() const {
        return GameScene::gameScene ? dynamic_cast<FlowerMediator*>(GameScene::gameScene->getChildByTag(1111)) : nullptr;
    }
    const char* kindName() const { return FlowerMediator::kindName(room()->_flowerKind); }
    Node* icon(int tag) const { return room()->_pieceBox->getChildByTag(tag); }
    Sprite* piece(int tag) const {
        return static_cast<Sprite*>(
            stage.find(std::string("huaduo/") + kindName() + "/pinhuaduo/" + kindName() + std::to_string(tag + 1)));
    }
    Node* kindPart(const std::string& path) const { return stage.find(std::string("huaduo/") + kindName() + "/" + path); }
    Node* flower() const { return kindPart(std::string("litihuaduo/") + kindName() + "_1"); }
    int effects(const std::string& file) const {
        const auto& calls = stage.audio().calls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const AudioCall& c) {
            return c.kind == AudioCall::Kind::PlayEffect && c.file == file;
        }));
    }

    // The finger goes down at `from`, holds, moves in `steps` steps to `to` and lifts.
    void carry(Vec2 from, Vec2 to, int steps = 10) {
        stage.down(from);
        stage.advance(0.35);
        for (int i = 1; i <= steps; ++i) {
            stage.move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            stage.frames(1);
        }
        stage.up(to);
        stage.frames(1);
    }
    void place(int tag) { carry(centreOf(icon(tag)), centreOf(piece(tag))); }
    void placeAll() {
        for (int tag = 0; tag < FlowerMediator::pieceCount(room()->_flowerKind); ++tag) {
            place(tag);
            stage.advance(0.9);  // the gap closes
        }
    }

    test::Stage stage;
};

}  // namespace

// Every flower, also on tall and wide windows: each piece snaps in over its place with its sound,
// the bar loses its icon, and the last one starts the completion.
TEST(FlowerRoom, EachFlowerIsAssembledFromItsPieces) {
    struct Case {
        int kind;
        Size window;
        int pieces;
    };
    for (Case c : {Case{0, Size(768, 1024), 9}, Case{1, Size(768, 1024), 8}, Case{2, Size(768, 1024), 10},
                   Case{2, Size(1080, 1920), 10}, Case{0, Size(2048, 1536), 9}}) {
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(c.window.width);
        FlowerRoom f(c.kind, c.window);
        ASSERT_EQ(f.room()->_flowerKind, c.kind);
        f.stage.advance(kUntilBarIsUp);
        ASSERT_TRUE(f.room()->_touchEnabled);
        ASSERT_EQ(static_cast<int>(f.room()->_pieceBox->getChildrenCount()), c.pieces);
        EXPECT_TRUE(f.stage.find(std::string("huaduo/") + f.kindName())->isVisible());

        for (int tag = 0; tag < c.pieces; ++tag) {
            f.place(tag);
            EXPECT_EQ(f.room()->_placedPieces, tag + 1);
            EXPECT_TRUE(f.piece(tag)->isVisible());
            EXPECT_EQ(f.piece(tag)->getOpacity(), 255);
            EXPECT_EQ(f.icon(tag), nullptr);
            f.stage.advance(0.9);
        }
        EXPECT_EQ(f.effects("tiedongxi.mp3"), c.pieces);
        EXPECT_FALSE(f.room()->_flowerDone);
        f.stage.advance(1.1);
        EXPECT_TRUE(f.room()->_flowerDone);
        f.stage.advance(8.0);
        EXPECT_TRUE(f.kindPart("litihuaduo")->isVisible());
        EXPECT_FALSE(f.kindPart("pinhuaduo")->isVisible());
    }
}

// The bar waits below the window until the spell is over and sinks out of sight again when the
// flower is done, however far the window's width scales it up.
TEST(FlowerRoom, TheBarIsOutOfSightBeforeItRisesAndAfterItSinks) {
    // The highest point the bar draws, in window points.
    auto barTop = [](Node* bar) {
        float top = -1e9f;
        std::vector<Node*> open{bar};
        while (!open.empty()) {
            Node* node = open.back();
            open.pop_back();
            if (!node->isVisible()) continue;
            if (dynamic_cast<Sprite*>(node)) {
                const Size& size = node->getContentSize();
                for (Vec2 corner : {Vec2(0, 0), Vec2(size.width, 0), Vec2(0, size.height), Vec2(size.width, size.height)})
                    top = std::max(top, node->convertToWorldSpace(corner).y);
            }
            for (Node* child : node->getChildren()) open.push_back(child);
        }
        return top;
    };
    for (Size window : {Size(768, 1024), Size(1080, 1920), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        FlowerRoom f(1, window);
        Node* bar = f.room()->_toolbar;
        EXPECT_LE(barTop(bar), 0.0f);
        f.stage.advance(kUntilBarIsUp);
        EXPECT_GT(barTop(bar), 0.0f);
        f.placeAll();
        f.stage.advance(1.1);
        EXPECT_LE(barTop(bar), 0.0f);
    }
}

// The pixel test: a finger over the piece's own pixels places it, one over a transparent corner
// of its rectangle does not, for every size of piece (each has a mask of its own size).
TEST(FlowerRoom, OnlyThePiecesOwnPixelsTakeIt) {
    FlowerRoom f(2);
    f.stage.advance(kUntilBarIsUp);
    for (int tag = 0; tag < 10; ++tag) {
        SCOPED_TRACE(tag);
        Sprite* piece = f.piece(tag);
        // The corner furthest up and left on the window: the carried picture, up and left of the
        // finger, is then off the piece as well.
        Size size = piece->getContentSize();
        Vec2 corner;
        for (Vec2 local : {Vec2(0.3f, 0.3f), Vec2(size.width - 0.3f, 0.3f), Vec2(0.3f, size.height - 0.3f),
                           Vec2(size.width - 0.3f, size.height - 0.3f)}) {
            Vec2 w = piece->convertToWorldSpace(local);
            if (local == Vec2(0.3f, 0.3f) || w.y - w.x > corner.y - corner.x) corner = w;
        }
        f.carry(centreOf(f.icon(tag)), corner, 1);  // straight there: the way would cross the piece
        f.stage.advance(0.4);
        EXPECT_EQ(f.room()->_placedPieces, tag);
        EXPECT_FALSE(piece->isVisible());  // the guide went away with the drag
        EXPECT_TRUE(f.icon(tag)->isVisible());

        f.place(tag);
        EXPECT_EQ(f.room()->_placedPieces, tag + 1);
        f.stage.advance(0.9);
    }
}

TEST(FlowerRoom, APieceDroppedElsewhereGoesBackAndAnyOrderWorks) {
    FlowerRoom f(0);
    f.stage.advance(kUntilBarIsUp);
    Node* icon = f.icon(3);
    Vec2 home = centreOf(icon);
    f.stage.down(home);
    f.stage.advance(0.35);
    EXPECT_FALSE(icon->isVisible());
    EXPECT_TRUE(f.piece(3)->isVisible());
    EXPECT_EQ(f.piece(3)->getOpacity(), 100);  // the guide
    f.stage.move(Vec2(60, 700));
    f.stage.up(Vec2(60, 700));
    f.stage.advance(0.4);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_FALSE(f.piece(3)->isVisible());
    EXPECT_EQ(f.room()->getDropIcon(), nullptr);
    EXPECT_NEAR(centreOf(icon).x, home.x, 0.5);

    // Another piece's place does not take it either; its own place does, out of order.
    f.carry(home, centreOf(f.piece(7)), 1);
    f.stage.advance(0.4);
    EXPECT_EQ(f.room()->_placedPieces, 0);
    f.place(3);
    EXPECT_EQ(f.room()->_placedPieces, 1);
    EXPECT_TRUE(f.piece(3)->isVisible());
}

// A child lines up the carried picture, not the finger: a piece whose picture is over its place
// snaps in even though the finger, below and right of it, is off the place's pixels.
TEST(FlowerRoom, ThePictureOverItsPlaceTakesThePieceWhereverTheFingerIs) {
    for (Size window : {Size(768, 1024), Size(1080, 1920), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        FlowerRoom f(0, window);
        f.stage.advance(kUntilBarIsUp);
        int fingerOff = 0;
        for (int tag = 0; tag < 9; ++tag) {
            SCOPED_TRACE(tag);
            Vec2 from = centreOf(f.icon(tag));
            f.stage.down(from);
            f.stage.advance(0.35);
            Node* carried = f.room()->getDropIcon();
            ASSERT_NE(carried, nullptr);
            f.stage.move(from + Vec2(1, 1));
            f.stage.frames(1);
            Vec2 grab = (from + Vec2(1, 1)) - centreOf(carried);  // the finger against the picture
            Vec2 finger = centreOf(f.piece(tag)) + grab;
            fingerOff += !GameOther::getIsClickNodeByColor(f.piece(tag), finger, f.room()->_hitMask);
            f.stage.move(finger);
            f.stage.frames(1);
            f.stage.up(finger);
            f.stage.frames(1);
            EXPECT_EQ(f.room()->_placedPieces, tag + 1);
            f.stage.advance(0.9);
        }
        EXPECT_GT(fingerOff, 3) << "the finger was on most places anyway: the case shows nothing";
    }
}

// While a piece is carried the bar under it stays put, however far sideways the finger goes,
// and it does not coast off when the piece is let go.
TEST(FlowerRoom, TheBarHoldsStillWhileAPieceIsCarried) {
    for (Size window : {Size(768, 1024), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        FlowerRoom f(2, window);
        f.stage.advance(kUntilBarIsUp);
        auto* bar = dynamic_cast<ui::ScrollView*>(f.stage.find("tableView"));
        ASSERT_NE(bar, nullptr);
        Vec2 from = centreOf(f.icon(1));
        f.stage.down(from);
        f.stage.advance(0.35);
        ASSERT_NE(f.room()->getDropIcon(), nullptr);
        const Vec2 held = bar->getInnerContainerPosition();
        Vec2 at = from;
        for (int i = 0; i < 12; ++i) {
            at = at + Vec2(-25, i < 6 ? 2 : 0);
            f.stage.move(at);
            f.stage.frames(1);
            ASSERT_EQ(bar->getInnerContainerPosition(), held) << "step " << i;
        }
        f.stage.up(at);
        f.stage.advance(1.0);
        EXPECT_EQ(bar->getInnerContainerPosition(), held);
    }
}

// Going away mid-gesture cancels the touch: a carried piece goes back unplaced and a spin stops
// where it is, with no fling.
TEST(FlowerRoom, ACancelledTouchPlacesNothingAndFlingsNothing) {
    FlowerRoom f(1, Size(1080, 1920));
    f.stage.advance(kUntilBarIsUp);
    Node* icon = f.icon(2);
    f.stage.down(centreOf(icon));
    f.stage.advance(0.35);
    ASSERT_NE(f.room()->getDropIcon(), nullptr);
    ASSERT_TRUE(f.piece(2)->isVisible());  // the guide
    f.stage.move(Vec2(60, 700));
    f.stage.frames(1);
    f.stage.frontend().touchCancel(Vec2(60, 700));
    f.stage.advance(0.4);
    EXPECT_EQ(f.room()->getDropIcon(), nullptr);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_FALSE(f.piece(2)->isVisible());  // the guide goes with the drag
    EXPECT_EQ(f.room()->_placedPieces, 0);

    f.placeAll();
    f.stage.advance(kUntilSpin);
    ASSERT_TRUE(f.room()->_spinMode);
    Node* flower = f.flower();
    Vec2 at = centreOf(flower) + Vec2(-150, 0);
    f.stage.down(at);
    for (int i = 0; i < 5; ++i) {
        at = at + Vec2(0, 8);
        f.stage.move(at);
        f.stage.frames(1);
    }
    float turned = flower->getRotation();
    EXPECT_NE(turned, 0);
    f.stage.frontend().touchCancel(at);
    f.stage.advance(2.0);
    EXPECT_FLOAT_EQ(flower->getRotation(), turned);
}

// Holding still picks a piece up after 0.3 s, an upward swipe at once; a finger that wanders
// sideways first picks nothing (the bar scrolls instead).
TEST(FlowerRoom, HoldOrUpwardSwipePicksAPieceUp) {
    struct Case {
        const char* what;
        Vec2 moveBy;
        double waitBefore;
        bool picked;
    };
    for (Case c : {Case{"hold", Vec2(0, 0), 0.35, true}, Case{"swipe up", Vec2(10, 60), 0.05, true},
                   Case{"sideways", Vec2(-60, 10), 0.05, false}, Case{"too short", Vec2(5, 30), 0.05, false}}) {
        SCOPED_TRACE(c.what);
        FlowerRoom f(1);
        f.stage.advance(kUntilBarIsUp);
        Vec2 at = centreOf(f.icon(1));
        f.stage.down(at);
        f.stage.advance(c.waitBefore);
        if (!(c.moveBy == Vec2())) {
            f.stage.move(at + c.moveBy * 0.5f);
            f.stage.move(at + c.moveBy);
        }
        f.stage.advance(0.4);
        EXPECT_EQ(f.room()->getDropIcon() != nullptr, c.picked);
        EXPECT_EQ(f.icon(1)->isVisible(), !c.picked);
        EXPECT_EQ(f.effects("click.mp3"), c.picked ? 1 : 0);
        f.stage.up(at + c.moveBy);
    }
}

// A quick tap's hold timer does not carry over: a press right after it still waits its own 0.3 s.
TEST(FlowerRoom, TheHoldCountsFromEachPress) {
    FlowerRoom f(1);
    f.stage.advance(kUntilBarIsUp);
    Vec2 first = centreOf(f.icon(0)), second = centreOf(f.icon(1));
    f.stage.tap(first);
    f.stage.advance(0.05);
    f.stage.down(second);
    f.stage.advance(0.25);
    EXPECT_EQ(f.room()->getDropIcon(), nullptr);
    f.stage.advance(0.1);
    ASSERT_NE(f.room()->getDropIcon(), nullptr);
    EXPECT_EQ(f.room()->getDropIcon()->getTag(), 1);
    f.stage.up(second);
}

TEST(FlowerRoom, PlacingAPieceClosesTheGapInTheBar) {
    FlowerRoom f(2);
    f.stage.advance(kUntilBarIsUp);
    auto* view = static_cast<ui::ScrollView*>(f.stage.find("quyu_gongjulan/tableView"));
    ASSERT_NE(view, nullptr);
    float innerBefore = view->getInnerContainerSize().width;
    float width = f.icon(4)->getContentSize().width;
    std::vector<float> before;
    for (int tag = 0; tag < 10; ++tag) before.push_back(f.icon(tag)->getPositionX());

    f.place(4);
    f.stage.advance(0.9);
    for (int tag = 0; tag < 10; ++tag) {
        if (tag == 4) continue;
        SCOPED_TRACE(tag);
        EXPECT_NEAR(f.icon(tag)->getPositionX(), before[static_cast<size_t>(tag)] - (tag > 4 ? width + 60 : 0), 0.01);
    }
    EXPECT_NEAR(view->getInnerContainerSize().width, innerBefore - width - 30, 0.01);
}

// The carriage part is won with the last piece, so leaving at once keeps it; the parts come in
// order, and with none left the flower can still be spun.
TEST(FlowerRoom, TheLastPieceWinsTheNextCarriagePart) {
    struct Case {
        std::array<int, 15> before;
        int category, item;
    };
    auto with = [](std::initializer_list<int> unlocked) {
        std::array<int, 15> items = kLockedParts;
        for (int i : unlocked) items[static_cast<size_t>(i)] = 1;
        return items;
    };
    for (Case c : {Case{kLockedParts, 0, 1}, Case{with({1, 2}), 1, 1}, Case{with({1, 2, 4, 5, 7, 8, 10, 11, 13}), 4, 2},
                   Case{with({1, 2, 4, 5, 7, 8, 10, 11, 13, 14}), -1, -1}}) {
        SCOPED_TRACE(c.category);
        FlowerRoom f(1);
        GameOther::macheItems = c.before;
        f.stage.advance(kUntilBarIsUp);
        f.placeAll();
        std::array<int, 15> expected = c.before;
        if (c.category >= 0) {
            expected[static_cast<size_t>(c.category * 3 + c.item)] = 1;
            EXPECT_EQ(GameOther::macheIndexVector, (std::vector<std::array<int, 2>>{{c.category, c.item}}));
        } else {
            EXPECT_TRUE(GameOther::macheIndexVector.empty());
        }
        EXPECT_EQ(GameOther::macheItems, expected);

        f.stage.advance(kUntilSpin);
        EXPECT_TRUE(f.room()->_spinMode);
        EXPECT_EQ(f.effects("getitem.mp3"), c.category >= 0 ? 1 : 0);
        EXPECT_EQ(f.stage.find("xiaoshou"), nullptr);
        EXPECT_EQ(f.stage.find("noclick"), nullptr);
    }
}

TEST(FlowerRoom, LeavingRightAfterTheLastPieceKeepsThePart) {
    FlowerRoom f(0);
    f.stage.advance(kUntilBarIsUp);
    f.placeAll();
    f.stage.advance(1.1);  // the fairy is back: "next" opens the closing bubble
    f.stage.tap(Vec2(710, 971));
    f.stage.advance(0.25);  // "next" acts once its button has shrunk
    ASSERT_EQ(f.room()->childTouchMode, ButtonMediator::kClosingTouch);
    ASSERT_NE(f.room()->_dialog, nullptr);
    for (int i = 0; i < 6; ++i) {
        f.stage.advance(0.7);
        if (f.room()) f.stage.tap(Vec2(384, 500));
    }
    f.stage.advance(0.5);
    EXPECT_EQ(GameScene::_houseIndex, houseSelect);
    EXPECT_EQ(GameOther::macheItems[1], 1);
    EXPECT_EQ(GameOther::macheIndexVector, (std::vector<std::array<int, 2>>{{0, 1}}));
}

// Round the flower with the finger: clockwise turns it clockwise on every side; let go, it keeps
// turning by ten times the last step.
TEST(FlowerRoom, TheFinishedFlowerSpinsAndKeepsTurningAfterAFling) {
    FlowerRoom f(1);
    f.stage.advance(kUntilBarIsUp);
    f.placeAll();
    f.stage.advance(kUntilSpin);
    ASSERT_TRUE(f.room()->_spinMode);
    Node* flower = f.flower();
    Vec2 c = centreOf(flower);

    struct Case {
        const char* where;
        Vec2 from, step;
        float sign;  // of the turn
    };
    for (Case k : {Case{"left, up", c + Vec2(-150, 0), Vec2(0, 8), 1}, Case{"right, down", c + Vec2(150, 0), Vec2(0, -8), 1},
                   Case{"above, right", c + Vec2(0, 150), Vec2(8, 0), 1}, Case{"below, left", c + Vec2(0, -150), Vec2(-8, 0), 1},
                   Case{"right, up", c + Vec2(150, 0), Vec2(0, 8), -1}}) {
        SCOPED_TRACE(k.where);
        float start = flower->getRotation();
        f.stage.down(k.from);
        Vec2 at = k.from;
        for (int i = 0; i < 5; ++i) {
            at = at + k.step;
            f.stage.move(at);
            f.stage.frames(1);
        }
        float turned = flower->getRotation() - start;
        EXPECT_NEAR(turned, k.sign * 5 * 8 / 5.0f, 0.01);
        f.stage.up(at);
        f.stage.advance(2.0);  // the fling: 10 x the last step of 8, over 0.8 s
        EXPECT_NEAR(flower->getRotation() - start, turned + k.sign * 80, 0.01);
    }

    // A second finger during a spin is refused: only the first one turns the flower.
    float start = flower->getRotation();
    f.stage.down(c + Vec2(-150, 0));
    f.stage.frontend().touchDown(c + Vec2(150, 0), 1);
    f.stage.frontend().touchMove(c + Vec2(150, 40), 1);
    f.stage.frames(1);
    EXPECT_FLOAT_EQ(flower->getRotation(), start);
    f.stage.frontend().touchUp(c + Vec2(150, 40), 1);
    f.stage.move(c + Vec2(-150, 8));
    f.stage.frames(1);
    EXPECT_NEAR(flower->getRotation() - start, 8 / 5.0f, 0.01);
}

// The greeting on the first visit: all four lines play, the fairy talks on each, taps during a
// fade-in are ignored, and the flower is conjured only once the bubble has gone.
TEST(FlowerRoom, TheGreetingPlaysItsFourLines) {
    FlowerRoom f(0, Size(768, 1024), false);
    f.stage.advance(3.7);  // the flight, then the bubble's rise
    ASSERT_EQ(f.room()->childTouchMode, ButtonMediator::kGreetingTouch);
    ASSERT_NE(f.room()->_fairy->getCurrentAnimation(1), nullptr);
    EXPECT_EQ(f.room()->_fairy->getCurrentAnimation(1)->name, "shuohua");
    ASSERT_NE(f.room()->_dialog, nullptr);
    EXPECT_EQ(GameOther::duihua[GameOther::kFlowerGreeting], 1);
    EXPECT_FALSE(MenuLayer::rightMenuSprite->isVisible());
    for (int i = 0; i < 12; ++i) {
        f.stage.tap(Vec2(384, 600));
        f.stage.advance(0.35);
        if (f.room()->childTouchMode == ButtonMediator::kTrayTouch) break;
    }
    for (int line = 1; line <= 4; ++line) EXPECT_EQ(f.effects("5_1_" + std::to_string(line) + ".mp3"), 1) << line;
    f.stage.advance(0.5);
    EXPECT_EQ(f.room()->childTouchMode, ButtonMediator::kTrayTouch);
    EXPECT_EQ(f.room()->_dialog, nullptr);
    EXPECT_TRUE(MenuLayer::rightMenuSprite->isVisible());
    EXPECT_EQ(f.room()->_fairy->getCurrentAnimation(2)->name, "shifa");
    f.stage.advance(kUntilBarIsUp);
    EXPECT_TRUE(f.room()->_touchEnabled);
    EXPECT_EQ(static_cast<int>(f.room()->_pieceBox->getChildrenCount()), 9);
}

// The ways out: the arrow before the flower is done goes straight to the map; the button after
// it opens the closing bubble, which leads to the carriage room; a later visit's button goes
// there at once.
TEST(FlowerRoom, TheButtonLeadsToTheCarriageRoomAndTheArrowToTheMap) {
    {
        FlowerRoom f(2);
        f.stage.advance(kUntilBarIsUp);
        f.place(0);
        f.stage.tap(Vec2(710, 971));
        f.stage.advance(0.25);  // "next" acts once its button has shrunk
        f.stage.advance(0.5);
        EXPECT_EQ(GameScene::_houseIndex, houseSelect);
        EXPECT_EQ(GameOther::duihua[GameOther::kFlowerClosing], 0);
    }
    {
        FlowerRoom f(2);
        f.stage.advance(kUntilBarIsUp);
        f.placeAll();
        f.stage.advance(kUntilSpin);
        Node* button = f.stage.find("anniu_huaduo");
        ASSERT_NE(button, nullptr);
        f.stage.tap(centreOf(button));
        EXPECT_TRUE(f.room()->_toCarriage);
        EXPECT_EQ(f.room()->childTouchMode, ButtonMediator::kClosingTouch);
        EXPECT_EQ(GameOther::duihua[GameOther::kFlowerClosing], 1);
        for (int i = 0; i < 6 && f.room(); ++i) {
            f.stage.advance(0.7);
            if (f.room()) f.stage.tap(Vec2(384, 500));
        }
        f.stage.advance(0.5);
        EXPECT_EQ(GameScene::_houseIndex, houseMache);
        for (int line = 1; line <= 3; ++line) EXPECT_EQ(f.effects("5_2_" + std::to_string(line) + ".mp3"), 1) << line;
    }
    FlowerRoom f(2);
    GameOther::duihua[GameOther::kFlowerClosing] = 1;  // a later visit: the panel is in from the start
    GameScene::setLoading(GameScene::gameScene, houseFlower, 0);
    f.stage.advance(0.3);
    f.stage.advance(kUntilBarIsUp);
    f.stage.tap(centreOf(f.stage.find("anniu_huaduo")));
    f.stage.advance(0.5);
    EXPECT_EQ(GameScene::_houseIndex, houseMache);
}

// With no pack at all the room says what is missing, takes no piece it does not have and still
// lets the child go.
TEST(FlowerRoom, WithoutItsAssetsTheRoomLogsAndGoesOn) {
    test::Stage stage;
    FileUtils::setSearchRoot(test::scratchFolder("flower_no_pack"));
    Host::install<RecordingHost>();
    GameOther::duihua.fill(0);
    GameOther::duihua[GameOther::kFlowerGreeting] = 1;
    Director::getInstance()->replaceScene(GameScene::createScene(houseFlower, false));
    stage.advance(kUntilBarIsUp);
    auto* room = dynamic_cast<FlowerMediator*>(GameScene::gameScene->getChildByTag(1111));
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->_touchEnabled);
    for (const char* line : {"FlowerMediator: the fairy \"huajingling\" cannot be loaded", "has no \"huaduo/",
                             "has no \"quyu_gongjulan\""}) {
        bool logged = false;
        for (const std::string& l : stage.log()) logged |= l.find(line) != std::string::npos;
        EXPECT_TRUE(logged) << line;
    }
    stage.tap(Vec2(384, 90));
    stage.drag(Vec2(384, 90), Vec2(384, 600), 0.2);
    stage.advance(1.0);
    EXPECT_EQ(room->_placedPieces, 0);
    GameScene::setLoading(GameScene::gameScene, houseSelect, 0);
    stage.advance(0.5);
    EXPECT_EQ(GameScene::_houseIndex, houseSelect);
}
