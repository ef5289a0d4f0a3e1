// One batch through real touches: petals into the bowl, the rod's crushing and its clamp, the
// flask's pour and its timing, the paste and its bar, the jar and the question after it.
#include <gtest/gtest.h>

#include "DiyFixture.h"
#include "base/Log.h"
#include "scene/ProgressTimer.h"

using namespace qe;
using Kind = AudioCall::Kind;

namespace {

// Gives the path of the texture a sprite shows. A null node, a node that is not a sprite and a
// sprite without a texture all give an empty string, so a comparison fails instead of crashing.
std::string picture(Node* node) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : "";
}

// Counts the crumbs of one petal kind by the end of their picture's path, so the folder does not
// matter. Kind 2 matches huabansuipian2_bowl_diy.png; each match adds 1.
int bitsOfKind(Node* bits, int kind) {
    int n = 0;
    for (Node* bit : bits->getChildren())
        n += endsWith(picture(bit), "huabansuipian" + std::to_string(kind) + "_bowl_diy.png");
    return n;
}

}  // namespace

// ---- step 0: petals ------------------------------------------------------------------------

TEST(DiyPetals, TheRodComesWithTheSecondPetalOnly) {
    Workshop w;
    Node* tray = w.node("bolibang");
    // The resting place is noted while the tray is still hidden, so the later checks can tell that
    // the slide ended exactly there.
    Vec2 home = tray->getPosition();
    w.dropPetal(1);
    w.stage.advance(1.2);
    EXPECT_FALSE(tray->isVisible());
    w.dropPetal(2);
    w.stage.advance(1.2);
    EXPECT_TRUE(tray->isVisible());
    EXPECT_EQ(tray->getPosition(), home);
    EXPECT_NE(w.room()->_center->getChildByName("xiaoshou1"), nullptr);  // the hand points the way
    // A third petal must not start the slide again or shift the tray. Three drops leave
    // _petalDrops at 1, so it is not the number of petals in the bowl.
    w.dropPetal(3);
    w.stage.advance(1.2);
    EXPECT_EQ(tray->getPosition(), home);
    EXPECT_EQ(w.room()->_petalDrops, 1);
}

// The bowl holds six petals, and its child list runs from oldest to newest. The seventh removes
// the front child and joins at the back, but lies where the removed one lay.
TEST(DiyPetals, TheSeventhPetalTakesTheOldestOnesPlace) {
    Workshop w;
    for (int plate = 1; plate <= 6; ++plate) w.dropPetal(plate);
    ASSERT_EQ(w.petals()->getChildrenCount(), 6u);
    Node* oldest = w.petals()->getChildren().front();
    // Copied by value, because the oldest petal leaves the bowl with the next drop.
    Vec2 where = oldest->getPosition();
    EXPECT_EQ(oldest->getName(), "pan1_diy");
    w.dropPetal(4);
    const auto& inBowl = w.petals()->getChildren();
    ASSERT_EQ(inBowl.size(), 6u);
    EXPECT_EQ(inBowl.front()->getName(), "pan2_diy");
    EXPECT_EQ(inBowl.back()->getName(), "pan4_diy");
    EXPECT_EQ(inBowl.back()->getPosition(), where);
    EXPECT_TRUE(inBowl.back()->isVisible());
}

TEST(DiyPetals, TheMaskIsTheLastPetalsKindAndEveryPetalCrumblesInItsOwn) {
    Workshop w;
    w.dropPetal(2);
    w.dropPetal(5);
    w.stage.advance(1.2);
    // Putting the rod in creates the crumbs, five for each petal in that petal's own kind. They
    // start fully transparent and appear only with the rubbing.
    w.putRodIn();
    EXPECT_EQ(w.room()->_petalKind, 5);
    EXPECT_EQ(bitsOfKind(w.bits(), 2), 5);
    EXPECT_EQ(bitsOfKind(w.bits(), 5), 5);
    for (Node* bit : w.bits()->getChildren()) EXPECT_EQ(bit->getOpacity(), 0);
}

TEST(DiyPetals, APlateWithoutAKindIsLoggedAndGivesNoPetal) {
    Workshop w;
    Node* plate = w.node("jiazi/pan1_diy");
    // The petal's kind comes from the plate's name, so a name without a digit has none. The drag
    // uses the node pointer, as the old path no longer finds the plate.
    plate->setName("panX_diy");
    w.dragOnto(plate, w.node("bowl/_bowl_1_diy"));
    w.stage.advance(0.5);
    EXPECT_EQ(w.petals()->getChildrenCount(), 0u);
    EXPECT_EQ(w.room()->_petalKind, 0);
    bool logged = false;
    for (const std::string& line : w.stage.log()) logged |= line.find("panX_diy") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(w.room()->getDropTargetNode(), nullptr);  // snapped back, the next touch is free
}

// ---- the rod -------------------------------------------------------------------------------

TEST(DiyRod, Crushing123RubsEndsStepZero) {
    Workshop w;
    w.dropPetal(3);
    w.dropPetal(3);
    w.stage.advance(1.2);
    w.putRodIn();
    ASSERT_EQ(w.room()->childTouchMode, ButtonMediator::kStirTouch);
    w.rub(122);
    EXPECT_EQ(w.room()->_step, 0);
    for (Node* petal : w.petals()->getChildren()) EXPECT_EQ(petal->getOpacity(), 11);
    for (Node* bit : w.bits()->getChildren()) EXPECT_EQ(bit->getOpacity(), 244);
    EXPECT_TRUE(w.looping("stir1.mp3"));
    w.rub(1);
    EXPECT_EQ(w.room()->_step, 1);
    EXPECT_EQ(w.petals()->getChildrenCount(), 0u);
    EXPECT_EQ(w.room()->childTouchMode, ButtonMediator::kTrayTouch);
    EXPECT_FALSE(w.room()->_stirring);
    EXPECT_FALSE(w.looping("stir1.mp3"));
    EXPECT_FALSE(w.bowlRod()->isVisible());
    w.lift();
    w.stage.advance(2.2);
    EXPECT_TRUE(w.node("bolibang/bolibang_diy")->isVisible());
    EXPECT_EQ(w.node("zhuixingshaoping")->getPositionX(), 0);  // the flask's tray is in
}

TEST(DiyRod, TheRodFollowsTheFingerOnlyWithinTheBowl) {
    Workshop w;
    w.dropPetal(1);
    w.dropPetal(1);
    w.stage.advance(1.2);
    w.putRodIn();
    Vec2 start = w.at(w.bowlRod());
    w.stage.down(start);
    const struct {
        float dx;
        float x;  // in the rod's parent's space
    } cases[] = {{-300, 328}, {20, 0}, {300, 438}, {-20, 0}};  // the bowl's rim: 328 to 438
    float centre = w.bowlRod()->getPositionX();
    for (auto c : cases) {
        SCOPED_TRACE(c.dx);
        w.stage.move(start + Vec2(c.dx, 40));
        w.stage.frames(1);
        EXPECT_FLOAT_EQ(w.bowlRod()->getPositionX(), c.x != 0 ? c.x : centre + c.dx);
    }
    w.lift();
    EXPECT_FALSE(w.looping("stir1.mp3"));
}

TEST(DiyRod, TheRodDoesNothingWhileTheFlaskIsTheTool) {
    Workshop w;
    w.crush({1, 2});
    ASSERT_EQ(w.room()->_step, 1);
    w.putRodIn();
    w.stage.advance(0.5);
    EXPECT_EQ(w.room()->childTouchMode, ButtonMediator::kTrayTouch);
    EXPECT_FALSE(w.bowlRod()->isVisible());
    EXPECT_TRUE(w.node("bolibang/bolibang_diy")->isVisible());  // snapped back
    // Nor do the plates.
    w.dropPetal(4);
    w.stage.advance(0.5);
    EXPECT_EQ(w.petals()->getChildrenCount(), 0u);
}

// ---- step 1: the flask ---------------------------------------------------------------------

TEST(DiyFlask, ThePourRunsItsTimeAndNoMaskIsMadeYet) {
    Workshop w;
    w.crush({1, 6});
    w.pourFlask();  // arrived about 0.12 s ago
    Node* water = w.node("water");
    ASSERT_EQ(water->getChildrenCount(), 1u);
    EXPECT_TRUE(endsWith(picture(water->getChildren()[0]), "water1_diy.png"));
    EXPECT_TRUE(w.looping("liquid.mp3"));
    EXPECT_TRUE(w.node("zhuixingshaoping/shaoping_qingdao_diy")->isVisible());
    w.stage.advance(0.8);
    EXPECT_TRUE(endsWith(picture(water->getChildren()[0]), "water2_diy.png"));
    w.stage.advance(0.8);
    EXPECT_TRUE(endsWith(picture(water->getChildren()[0]), "water3_diy.png"));
    EXPECT_TRUE(w.node("bowl/wanliwupin/yeti_bowl/yeti2_bowl_diy")->isVisible());
    w.stage.advance(2.5);  // 4.2 s: the stream has gone
    EXPECT_EQ(water->getChildrenCount(), 0u);
    EXPECT_FALSE(w.looping("liquid.mp3"));
    // The end of the stream does not end the step. It moves to 2 only when the flask is back in
    // its tray, so the next tool is not accepted while the flask is still travelling.
    EXPECT_EQ(w.room()->_step, 1);
    EXPECT_TRUE(w.node("bowl/wanliwupin/yeti_bowl/yeti3_bowl_diy")->isVisible());
    EXPECT_FALSE(w.node("bowl/wanliwupin/yeti_bowl/yeti1_bowl_diy")->isVisible());
    w.stage.advance(2.0);  // 6.2 s: the flask is back in its tray
    EXPECT_EQ(w.room()->_step, 2);
    EXPECT_TRUE(w.node("zhuixingshaoping/shaoping_diy")->isVisible());
    EXPECT_FALSE(w.node("zhuixingshaoping/shaoping_qingdao_diy")->isVisible());
    // Pouring alone earns nothing; a mask is marked only when the paste is in the jar.
    for (int made : GameOther::mianmos) EXPECT_EQ(made, 0);
}

// ---- step 2: the paste ---------------------------------------------------------------------

TEST(DiyPaste, TheSecondStirTakes117RubsWhileTheBarFills) {
    Workshop w;
    w.crush({4, 4});
    w.pour();
    w.putRodIn();
    // Time for the progress bar to come in before its pointer is read.
    w.stage.advance(1.0);
    Node* paste = w.node("bowl/wanliwupin/gaoti_bowl/gaoti4_bowl_diy");
    ProgressTimer* bar = w.room()->_progressBar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), w.node("jingdutiao_1_diy"));
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0);
    // Each rub adds 2 to the paste's opacity, so 116 rubs give 232, and the bar shows the same
    // share: 232 / 255 * 100, about 91.
    w.rub(116);
    EXPECT_EQ(w.room()->_step, 2);
    EXPECT_EQ(paste->getOpacity(), 232);
    EXPECT_NEAR(bar->getPercentage(), 232 / 255.0 * 100, 1e-3);
    EXPECT_TRUE(w.looping("stir2.mp3"));
    // The 117th rub would bring 234, but finishing the step sets the opacity to 255 and the bar to
    // 100, and clears the crumbs and the liquid.
    w.rub(1);
    EXPECT_EQ(w.room()->_step, 3);
    EXPECT_EQ(paste->getOpacity(), 255);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
    EXPECT_EQ(w.bits()->getChildrenCount(), 0u);
    EXPECT_FALSE(w.node("bowl/wanliwupin/yeti_bowl/yeti3_bowl_diy")->isVisible());
    EXPECT_FALSE(w.looping("stir2.mp3"));
    w.lift();
    w.stage.advance(2.2);
    EXPECT_TRUE(w.node("mianmoping")->isVisible());
    EXPECT_FALSE(w.node("bolibang")->isVisible());
    EXPECT_FALSE(w.node("jingdutiao_1_diy")->isVisible());
    // The room drops its pointer once the bar's frame is hidden, so the local bar must not be used
    // from here on.
    EXPECT_EQ(w.room()->_progressBar, nullptr);
}

// ---- step 3: the jar -----------------------------------------------------------------------

TEST(DiyJar, TheJarTakesThePasteThenTheBoxAsks) {
    Workshop w;
    w.makePaste({2, 6});
    EXPECT_EQ(w.room()->_step, 3);
    w.pourBowl();
    EXPECT_FALSE(w.bowl()->isVisible());
    // While pouring, the real bowl is hidden and a tipped copy stands in bowlVec.
    EXPECT_EQ(w.node("bowlVec")->getChildrenCount(), 1u);
    EXPECT_EQ(GameOther::mianmos[5], 0);
    // fillJar drags from the bowl's place once more while the first pour is running, then waits
    // for the pour to end. The result must still be a single mask.
    w.fillJar();
    // The last petal decides the mask, and kind k is kept at index k - 1, so petals 2 and 6 mark
    // index 5.
    EXPECT_EQ(GameOther::mianmos, (std::array<int, 6>{0, 0, 0, 0, 0, 1}));
    // The room is ready for another batch behind the question box, now with its hints off.
    EXPECT_EQ(w.room()->_step, 0);
    EXPECT_FALSE(w.room()->_showHints);
    EXPECT_TRUE(w.bowl()->isVisible());
    EXPECT_EQ(w.node("bowlVec")->getChildrenCount(), 0u);
    EXPECT_EQ(w.node("water2")->getChildrenCount(), 0u);
    EXPECT_EQ(w.node("bowl/wanliwupin/gaoti_bowl/gaoti6_bowl_diy")->getOpacity(), 0);
    EXPECT_FALSE(w.looping("liquid.mp3"));
    EXPECT_NE(w.askBox(), nullptr);
}

TEST(DiyJar, OnlyTheRoomsToolsCanBePickedUp) {
    Workshop w;
    w.makePaste({1, 1});
    w.pourBowl();
    // Mid-pour: the tipped bowl, its stream and the tilted flask's place are scenery.
    for (Node* what : {w.node("bowlVec/bowl"), w.node("water2")->getChildren().at(0)}) {
        SCOPED_TRACE(what->getName());
        w.stage.down(Workshop::at(what));
        // As long as dragOnto holds before a pick-up, so a tool would be under the finger by now.
        w.stage.advance(0.35);
        w.stage.move(Workshop::at(what) + Vec2(5, 60));
        w.stage.frames(1);
        EXPECT_EQ(w.room()->getDropIcon(), nullptr);
        EXPECT_EQ(w.room()->getClickTargetNode(), nullptr);
        w.stage.up(Workshop::at(what) + Vec2(5, 60));
        w.stage.frames(1);
    }
    w.stage.advance(5.0);
    EXPECT_EQ(w.room()->_step, 0);
    EXPECT_EQ(GameOther::mianmos[0], 1);
}

// A second finger while the first holds the bowl does not cancel the bowl's hold: the bowl is
// still picked up 0.3 s after the first finger went down.
TEST(DiyJar, ASecondFingerLeavesTheBowlsHoldAlone) {
    for (Size window : {Size(768, 1024), Size(1080, 1920)}) {
        SCOPED_TRACE(window.width);
        Workshop w(true, window);
        w.makePaste({1, 1});
        ASSERT_EQ(w.room()->_step, 3);
        Vec2 on = Workshop::at(w.bowl());
        w.stage.down(on);
        w.stage.frames(1);
        w.stage.frontend().touchDown(Vec2(40, 40), 1);
        w.stage.frames(1);
        EXPECT_EQ(w.room()->getClickTargetNode(), w.bowl());
        w.stage.frontend().touchUp(Vec2(40, 40), 1);
        w.stage.advance(0.35);
        EXPECT_NE(w.room()->getDropIcon(), nullptr);
        w.stage.up(on);
        w.stage.advance(0.5);
    }
}

TEST(DiyJar, ANoMakesAnotherBatchWithoutHintsAndKeepsTheMaskMadeOnce) {
    Workshop w;
    w.makePaste({3, 3});
    w.fillJar();
    Dailog* box = w.askBox();
    ASSERT_NE(box, nullptr);
    // Answering no closes the box and leaves the room at step 0 with the table ready.
    w.stage.tap(Workshop::at(box->noButton));
    w.stage.advance(1.5);
    EXPECT_EQ(w.askBox(), nullptr);
    w.dropPetal(3);
    w.dropPetal(3);
    w.stage.advance(1.2);
    EXPECT_TRUE(w.node("bolibang")->isVisible());
    // The first batch shows this hand when the rod arrives; a repeated batch must not.
    EXPECT_EQ(w.room()->_center->getChildByName("xiaoshou1"), nullptr);
    w.putRodIn();
    w.rub(123);
    w.lift();
    w.stage.advance(2.2);
    EXPECT_EQ(w.room()->_center->getChildByName("xiaoshou"), nullptr);
    w.pour();
    w.stir();
    w.fillJar();
    // A second mask of the same kind leaves its entry at 1 and does not add up to 2.
    EXPECT_EQ(GameOther::mianmos, (std::array<int, 6>{0, 0, 1, 0, 0, 0}));
    EXPECT_NE(w.askBox(), nullptr);
}

// ---- other windows -------------------------------------------------------------------------

TEST(DiyWindows, ABatchStepsThroughOnTallAndWideScreens) {
    for (Size window : {Size(1080, 1920), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        Workshop w(true, window);
        for (const char* path : {"jiazi/pan1_diy", "jiazi/pan6_diy", "bowl"}) {
            Vec2 p = w.at(path);
            EXPECT_TRUE(p.x > 0 && p.x < window.width && p.y > 0 && p.y < window.height) << path;
        }
        w.crush({5, 2});
        EXPECT_EQ(w.room()->_step, 1);
        EXPECT_EQ(w.room()->_petalKind, 2);
        // The rod's place in the bowl is read while the rod is hidden, and used for the touch once
        // it has been put back in.
        Vec2 start = w.at(w.bowlRod());
        w.pour();
        ASSERT_EQ(w.room()->_step, 2);
        w.putRodIn();
        w.stage.down(start);
        // A pull of a whole window width goes past the left limit at any scale, so the rod must
        // stop at exactly the same value as on the default window.
        w.stage.move(start + Vec2(-window.width, 0));
        w.stage.frames(1);
        EXPECT_FLOAT_EQ(w.bowlRod()->getPositionX(), DIYMediator::kRodMinX);
        w.lift();
    }
}

// What waits off the table waits out of sight, also where the window is wider than the table.
TEST(DiyWindows, WhatSlidesInWaitsOutOfSight) {
    // The left and right edges of what `root` draws, in window points.
    auto span = [](Node* root) {
        // Starting values that any real corner replaces. If nothing under root is visible they
        // come back unchanged, and both kinds of check below would then pass without testing
        // anything.
        float left = 1e9f, right = -1e9f;
        std::vector<Node*> open{root};
        while (!open.empty()) {
            Node* node = open.back();
            open.pop_back();
            // A hidden node hides its children too, so the whole branch is skipped.
            if (!node->isVisible()) continue;
            if (dynamic_cast<Sprite*>(node)) {
                const Size& size = node->getContentSize();
                // All four corners are needed, because on a rotated sprite any of them can be the
                // outermost.
                for (Vec2 corner : {Vec2(0, 0), Vec2(size.width, size.height), Vec2(0, size.height), Vec2(size.width, 0)}) {
                    left = std::min(left, node->convertToWorldSpace(corner).x);
                    right = std::max(right, node->convertToWorldSpace(corner).x);
                }
            }
            for (Node* child : node->getChildren()) open.push_back(child);
        }
        return std::make_pair(left, right);
    };
    for (Size window : {Size(768, 1024), Size(1080, 1920), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        // Without the greeting marked as shown, the room opens with her entrance, so the table's
        // pieces are still waiting outside.
        Workshop w(false, window);
        w.stage.advance(0.5);  // she waits a second before walking in
        // She and the bowl wait beyond the left edge, so their right ends must be at or below 0.
        // The rack and the flask wait beyond the right edge, so their left ends must be at or past
        // the window's width.
        EXPECT_LE(span(w.node("girl")).second, 0.0f);
        EXPECT_LE(span(w.bowl()).second, 0.0f);
        EXPECT_GE(span(w.node("jiazi")).first, window.width);
        Node* flask = w.node("zhuixingshaoping");
        // The flask's tray and its children may be hidden at this point, and hidden nodes are not
        // measured, so they are shown first to give span real corners.
        flask->setVisible(true);
        for (Node* child : flask->getChildren()) child->setVisible(true);
        EXPECT_GE(span(flask).first, window.width);
    }
}
