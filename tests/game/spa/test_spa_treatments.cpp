// Each spa tool through real touches: what it takes away, after how many moves, in which order,
// and what it leaves for the next tool.
#include "SpaFixture.h"
#include "mediators/GameEffectLayer.h"
#include "mediators/GameSoundManager.h"
#include "paint/DrawImageManager.h"
#include "scene/ParticleSystem.h"

using namespace spa;

namespace {

// Child 0 of each holder is the hair and is skipped, so what comes back is the tangles alone,
// first those of _hair and then those of hair. Each holder needs at least one child, and the
// pointers are good for as long as the room lives.
std::vector<Node*> tangles(Spa& s) {
    std::vector<Node*> all;
    for (const char* holder : {"_hair", "hair"}) {
        const auto& pieces = s.face()->getChildByName(holder)->getChildren();
        all.insert(all.end(), pieces.begin() + 1, pieces.end());
    }
    return all;
}

// A failed cast gives null, so each direct child adds 1 or 0. Particle systems deeper in the tree
// are not counted.
int particlesOn(Node* node) {
    int n = 0;
    for (Node* child : node->getChildren()) n += dynamic_cast<ParticleSystem*>(child) != nullptr;
    return n;
}

}  // namespace

// Each comb move takes 4 from the opacity: 61 moves leave 255 - 244 = 11, and the next one sets it
// straight to 0. The room counts the tangles left, 5 after the first, and the sixth makes the
// count -1 and sets spaToufa.
TEST(SpaTreatments, ATangleTakesSixtyTwoCombMovesAndTheSixthSetsTheHairDone) {
    Spa s;
    std::vector<Node*> knots = tangles(s);
    ASSERT_EQ(knots.size(), 6u);
    s.hold(1, "comb");
    s.rub(Spa::at(knots[0]), 61, combTip);
    EXPECT_EQ(knots[0]->getOpacity(), 11);
    s.rub(Spa::at(knots[0]), 1, combTip);
    EXPECT_EQ(knots[0]->getOpacity(), 0);
    EXPECT_EQ(s.room()->getCombCount(), 5);
    s.rub(Spa::at(knots[0]), 5, combTip);  // a transparent tangle is not hit
    EXPECT_EQ(s.room()->getCombCount(), 5);
    for (size_t i = 1; i < knots.size(); ++i) s.rub(Spa::at(knots[i]), 62, combTip);
    EXPECT_TRUE(GameOther::spaToufa);
    EXPECT_EQ(s.room()->getCombCount(), -1);
    // Combing on after the end must leave the count at -1, because any further step down would
    // lose the mark for finished hair.
    s.rub(Spa::at(knots[5]), 3, combTip);
    EXPECT_EQ(s.room()->getCombCount(), -1);
    s.release();
}

// The needle acts on the child acne and sets spaFengci, while the swab acts on _acne and sets
// spaFengci2. Spot acne2 is index 1 in both arrays, and index 0 is checked to show that its
// neighbour is left alone.
TEST(SpaTreatments, TheSwabTakesASpotsCoreOnlyAfterTheNeedle) {
    Spa s;
    Node* spot = s.zawu("acne")->getChildByName("acne2");
    Vec2 where = Spa::at(spot->getChildByName("acne"));
    s.hold(3, "mianqian3_mask");
    // Four moves are twice what the swab needs later on, so the core stays here because of the
    // order of the tools and not for want of rubbing.
    s.rub(where, 4, swabTip);
    s.release();
    EXPECT_EQ(spot->getChildByName("_acne")->getOpacity(), 255);
    EXPECT_FALSE(GameOther::spaFengci2[1]);

    s.hold(3, "acne_needle3_mask");
    s.rub(where, 2, needleTip);
    s.release();
    EXPECT_TRUE(GameOther::spaFengci[1]);
    EXPECT_FALSE(GameOther::spaFengci[0]);
    // The flag is set while the needle is in use, but the sprite takes a moment more to fade, so
    // its opacity is read after this wait.
    s.stage.advance(1);
    EXPECT_EQ(spot->getChildByName("acne")->getOpacity(), 0);

    s.hold(3, "mianqian3_mask");
    s.rub(where, 2, swabTip);
    s.release();
    EXPECT_TRUE(GameOther::spaFengci2[1]);
}

// The swab's square has a side of the small scale times 10, whole points in the core's space: a
// working point just inside half a side left of the core takes it, just outside does not.
TEST(SpaTreatments, TheSwabsSquareIsTenTimesTheSmallScale) {
    struct Row {
        Size window;
        float beyond;  // how far left of the core's edge, in half sides of the square
        bool taken;
    };
    for (const Row& row : {Row{Size(768, 1024), 0.8f, true}, Row{Size(768, 1024), 1.2f, false},
                           Row{Size(2048, 1536), 0.8f, true}, Row{Size(2048, 1536), 1.2f, false}}) {
        SCOPED_TRACE(row.window.width);
        SCOPED_TRACE(row.beyond);
        Spa s(true, row.window);
        const int half = static_cast<int>(GameOther::getWindowSmallScale() * 10) / 2;
        // Scaled as the icon is drawn: the fixture's tips are in the icon's own units.
        auto scaled = [](Vec2 (*tip)(Sprite*)) {
            return [tip](Sprite* i) {
                Vec2 k = GameOther::getNodeToParentScale(i);
                Vec2 t = tip(i);
                return Vec2(t.x * k.x, t.y * k.y);
            };
        };
        Node* spot = s.zawu("acne")->getChildByName("acne2");
        Node* core = spot->getChildByName("_acne");
        s.hold(3, "acne_needle3_mask");
        s.rub(Spa::at(spot->getChildByName("acne")), 2, scaled(needleTip));
        s.release();
        ASSERT_TRUE(GameOther::spaFengci[1]);

        Vec2 edge = core->convertToWorldSpace(Vec2(-row.beyond * half, core->getContentSize().height / 2));
        s.hold(3, "mianqian3_mask");
        s.tipOver({edge}, scaled(swabTip));
        s.release();
        EXPECT_EQ(GameOther::spaFengci2[1], row.taken);
    }
}

// The tan loses 4 a move like a tangle does, so 61 moves leave 11 and the next one ends it. The
// same full count without a mask changes nothing. The finishing move also uses up the mask, so
// isMaskPainted turns false again.
TEST(SpaTreatments, TheSprayFadesTheTanInSixtyTwoMovesOnlyOverAFaceMask) {
    Spa s;
    Node* tan = s.zawu("shaihei");
    Vec2 face = Spa::at(s.zawu("mianmo_kongbai"));
    s.hold(2, "shower");
    s.rub(face, 62, sprayTip);
    s.release();
    EXPECT_EQ(tan->getOpacity(), 255);  // no mask on the face yet

    s.hold(1, "brush1_mask");
    s.rub(face, 2, combTip);
    s.release();
    ASSERT_TRUE(s.room()->isMaskPainted());
    s.hold(2, "shower");
    s.rub(face, 61, sprayTip);
    EXPECT_EQ(tan->getOpacity(), 11);
    EXPECT_FALSE(GameOther::spaMianmo);
    s.rub(face, 1, sprayTip);
    EXPECT_TRUE(GameOther::spaMianmo);
    EXPECT_EQ(tan->getOpacity(), 0);
    EXPECT_FALSE(s.room()->isMaskPainted());
    s.release();
}

// Painting a mask brings the rose, its petals are dragged to the face one at a time, and the spray
// ends it all. The petals on the face are children of the room named huaban, which is how they are
// counted here.
TEST(SpaTreatments, TheRoseComesAfterAMaskAndOnlyAHitPetalIsTakenFromIt) {
    Spa s;
    s.room()->changeMianmo(2);
    Vec2 face = Spa::at(s.face()->getChildByName("face_mask")) + Vec2(130, 150);
    s.hold(2, "brush1");
    s.rub(face, 3, maskBrushTip);
    // The long wait gives the rose time to arrive, as its petals cannot be taken before that.
    s.release(1.2);
    ASSERT_TRUE(s.room()->isRoseShow());
    EXPECT_NE(s.face()->getChildByName("xiaoshou"), nullptr);  // the hint from the leaf to the face

    // Away from the petals, the touch reaches the tray: the spray is lifted.
    s.hold(2, "shower");
    ASSERT_NE(s.room()->getDropTargetNode(), nullptr);
    EXPECT_EQ(s.room()->getDropTargetNode()->getName(), "shower");
    s.release();

    Node* rose = s.room()->getUiBottom()->getChildByName("meigui");
    for (int i = 1; i <= 9; ++i) {
        Node* petal = rose->getChildByName("huaban" + std::to_string(i) + "_mask");
        // The petal is pressed by hand because it is no tray tool. The fixture's finger is set
        // first, as the moves and the release that follow start from it.
        s.finger = Spa::at(petal);
        s.stage.down(s.finger);
        s.stage.advance(0.35);
        ASSERT_NE(s.room()->getDropIcon(), nullptr) << i;
        s.tipOver({face}, petalGrab);
        s.release(0.1);
        // The ninth petal is left out, because taking the last one sends the rose away to come
        // back with all its petals visible.
        if (i < 9) {
            EXPECT_FALSE(petal->isVisible()) << i;
        }
    }
    int onFace = 0;
    for (Node* child : s.room()->getChildren()) onFace += child->getName() == "huaban";
    EXPECT_EQ(onFace, 9);
    EXPECT_EQ(s.room()->getPetalCount(), 9);
    s.stage.advance(2.1);  // the rose left and came back full
    for (Node* petal : rose->getChildren()) EXPECT_TRUE(petal->isVisible());

    // The spray washes the petals off and sends the rose away.
    s.hold(2, "shower");
    s.rub(face, 2, sprayTip);
    s.release(2.2);
    EXPECT_FALSE(s.room()->isRoseShow());
    onFace = 0;
    for (Node* child : s.room()->getChildren()) onFace += child->getName() == "huaban";
    EXPECT_EQ(onFace, 0);
    EXPECT_FALSE(rose->isVisible());
}

// A petal carried over the face and lifted stays on it; the same drag cancelled (the host took
// the finger, the game went to the background) puts nothing on: the petal goes back into the
// rose and is not counted. A cancelled stroke keeps its paint and stops its loop.
TEST(SpaTreatments, ACancelledDragPutsNoPetalOnAndKeepsAStrokesPaint) {
    using End = test::Stage::TouchEnd;
    struct Row {
        Size window;
        End end;
    };
    for (const Row& row : {Row{Size(768, 1024), End::Lift}, Row{Size(768, 1024), End::HostCancel},
                           Row{Size(768, 1024), End::Background}, Row{Size(2048, 1536), End::Lift},
                           Row{Size(2048, 1536), End::HostCancel}, Row{Size(2048, 1536), End::Background}}) {
        SCOPED_TRACE(row.window.width);
        SCOPED_TRACE(static_cast<int>(row.end));
        Spa s(true, row.window);
        auto scaled = [](Vec2 (*tip)(Sprite*)) {
            return [tip](Sprite* i) {
                Vec2 k = GameOther::getNodeToParentScale(i);
                Vec2 t = tip(i);
                return Vec2(t.x * k.x, t.y * k.y);
            };
        };
        auto finish = [&s, &row] { s.stage.end(row.end, s.finger); };
        const bool lifted = row.end == End::Lift;
        Node* faceMask = s.face()->getChildByName("face_mask");
        const float k = GameOther::getWindowSmallScale();
        Vec2 face = Spa::at(faceMask) + Vec2(130, 150) * k;

        s.room()->changeMianmo(2);
        s.hold(2, "brush1");
        s.rub(face, 3, scaled(maskBrushTip));
        ASSERT_EQ(GameSoundManager::getInstance()->getLoopNames(), std::vector<std::string>{"mianmo.mp3"});
        finish();
        s.stage.advance(1.2);
        EXPECT_TRUE(GameSoundManager::getInstance()->getLoopNames().empty());
        EXPECT_TRUE(s.room()->isMaskPainted());  // the paint stays, lifted or not
        ASSERT_TRUE(s.room()->isRoseShow());
        EXPECT_TRUE(s.tool(2, "brush1")->isVisible());

        Node* petal = s.room()->getUiBottom()->getChildByName("meigui")->getChildByName("huaban1_mask");
        const Vec2 home = Spa::at(petal);
        const size_t children = s.room()->getChildren().size();
        s.finger = home;
        s.stage.down(s.finger);
        s.stage.advance(0.35);
        ASSERT_NE(s.room()->getDropIcon(), nullptr);
        s.tipOver({face}, scaled(petalGrab));
        ASSERT_TRUE(GameOther::getIsClickNodes(s.room()->getDropIcon(), faceMask, false));  // a lift here places it
        finish();
        s.stage.advance(0.4);

        int onFace = 0;
        for (Node* child : s.room()->getChildren()) onFace += child->getName() == "huaban";
        EXPECT_EQ(onFace, lifted ? 1 : 0);
        EXPECT_EQ(s.room()->getChildren().size(), lifted ? children + 1 : children);  // no falling copy either
        EXPECT_EQ(petal->isVisible(), !lifted);
        EXPECT_EQ(s.room()->getPetalCount(), lifted ? 8 : 9);
        EXPECT_EQ(s.room()->getDropIcon(), nullptr);
        EXPECT_EQ(s.room()->getDropTargetNode(), nullptr);
        EXPECT_EQ(Spa::at(petal), home);

        // The next petal is taken as usual.
        s.finger = Spa::at(s.room()->getUiBottom()->getChildByName("meigui")->getChildByName("huaban2_mask"));
        s.stage.down(s.finger);
        s.stage.advance(0.35);
        EXPECT_NE(s.room()->getDropIcon(), nullptr);
        s.release();
    }
}

// One move over a hair of brow_Copy sets index 6, its first flag, and the count of 1 shows that no
// other hair went with it. A hair numbered 7 has no flag of its own, so the tweezers must leave it
// as it is.
TEST(SpaTreatments, TweezersPullOneHairAMoveAndABrowsSeventhHairSetsNoFlag) {
    Spa s;
    Node* brow = s.zawu("brow_Copy");
    Sprite* extra = Sprite::create("brow_zamei.png");
    extra->setName("brow7_zamei");
    extra->setPosition(600, 300);  // far from the others
    brow->addChild(extra);
    s.hold(4, "browclipper1");
    s.rub(Spa::at(brow->getChildren()[0]), 1, tweezersTip);
    EXPECT_TRUE(GameOther::spaZamei[6]);
    EXPECT_EQ(std::count(GameOther::spaZamei.begin(), GameOther::spaZamei.end(), true), 1);
    s.rub(Vec2(600, 300), 2, tweezersTip);
    s.release();
    EXPECT_EQ(std::count(GameOther::spaZamei.begin(), GameOther::spaZamei.end(), true), 1);
    EXPECT_EQ(extra->getOpacity(), 255);
}

TEST(SpaTreatments, BothPatchesTakeTheEyeBagsAwayAndOneAloneDoesNot) {
    Spa s;
    s.hold(3, "pouch4_mask");
    EXPECT_TRUE(s.zawu("pouch4_mask")->isVisible());  // the place blinks while the patch is held
    s.tipOver({Spa::at(s.zawu("pouch4_mask"))}, patchGrab);
    s.release(0.3);
    EXPECT_EQ(s.zawu("pouch4_mask")->getOpacity(), 255);
    EXPECT_FALSE(GameOther::spaYandai);
    s.stage.advance(5);
    EXPECT_TRUE(s.zawu("pouch")->isVisible());
    EXPECT_EQ(s.zawu("pouch")->getOpacity(), 255);

    s.hold(3, "pouch_4_mask");
    s.tipOver({Spa::at(s.zawu("pouch_4_mask"))}, patchGrab);
    s.release(0.3);
    EXPECT_TRUE(GameOther::spaYandai);
    // The bags wait 2 s under both patches, then fade with them over 2.5 s.
    s.stage.advance(1.5);
    EXPECT_EQ(s.zawu("pouch")->getOpacity(), 255) << "faded before its 2 s wait";
    s.stage.advance(1.45);
    int halfway = s.zawu("pouch")->getOpacity();
    EXPECT_GT(halfway, 64);
    EXPECT_LT(halfway, 192);
    EXPECT_TRUE(s.zawu("pouch4_mask")->isVisible());
    s.stage.advance(1.65);
    EXPECT_EQ(s.zawu("pouch")->getOpacity(), 0);
    EXPECT_FALSE(s.zawu("pouch4_mask")->isVisible());
    EXPECT_TRUE(s.tool(3, "pouch4_mask")->isVisible());
}

TEST(SpaTreatments, TheNoseStripTakesTheBlackheadsAndThePuffTheFreckles) {
    Spa s;
    s.hold(3, "bitie3_mask");
    s.tipOver({Spa::at(s.zawu("heitou_mask"))}, patchGrab);
    s.release(0.3);
    EXPECT_TRUE(GameOther::spaHaitou);
    // The strip fades in (0.4 s), stays 2 s, and then takes the blackheads with it in 0.6 s.
    s.stage.advance(2.0);
    EXPECT_TRUE(s.zawu("heitou_mask")->isVisible());
    EXPECT_EQ(s.zawu("heitou_mask")->getOpacity(), 255) << "the blackheads went before the strip's 2 s";
    EXPECT_EQ(s.zawu("_bitie_mask")->getOpacity(), 255);
    s.stage.advance(1.2);
    EXPECT_FALSE(s.zawu("heitou_mask")->isVisible());

    s.hold(5, "puff5_mask");
    s.rub(Spa::at(s.zawu("freckles")), 2, freckleTip);
    EXPECT_TRUE(GameOther::spaQueban);
    s.release(1.0);  // the freckles fade out over 2 s
    int halfway = s.zawu("freckles")->getOpacity();
    EXPECT_GT(halfway, 64);
    EXPECT_LT(halfway, 192);
    s.stage.advance(1.1);
    EXPECT_EQ(s.zawu("freckles")->getOpacity(), 0);
}

// Two sprites bear the name mianmo_kongbai, one directly under the face and one under the zawu
// node. The gem paints the first, on a canvas of its own, so a lookup by name in the wrong parent
// would show up as paint on the mask's canvas.
TEST(SpaTreatments, TheGemPaintsItsOwnSpriteThenSteamsAndFadesIt) {
    Spa s;
    Sprite* gemSprite = dynamic_cast<Sprite*>(s.face()->getChildByName("mianmo_kongbai"));
    ASSERT_NE(gemSprite, nullptr);
    Vec2 face = Spa::at(gemSprite);
    // The room may already hold particle systems, so the steam is proved by a rise over this
    // number.
    int bursts = particlesOn(s.room());
    s.hold(4, "baoshi4_mask");
    s.rub(face, 3, maskBrushTip);
    s.release(0.2);
    DrawImageManager* paint = DrawImageManager::_s_instance;
    ASSERT_NE(paint, nullptr);
    Image* gemCanvas = paint->getInitImageIcon(MaskMediator::kGemCanvas);
    Image* maskCanvas = paint->getInitImageIcon("mianmo_kongbai.png");
    const size_t centre = (140 + 280 * 160) * 4 + 3;
    EXPECT_NE(gemCanvas->getData()[centre], 0);
    EXPECT_EQ(maskCanvas->getData()[centre], 0);  // the face-mask sprite is not painted
    EXPECT_GT(particlesOn(s.room()), bursts);
    s.stage.advance(2);
    // The fade ends with an empty canvas and the sprite opaque again. If the sprite stayed
    // transparent, the next use of the gem would not be seen.
    EXPECT_EQ(gemSprite->getOpacity(), 255);
    EXPECT_EQ(gemCanvas->getData()[centre], 0);
}

// Turning the page has to undo everything the mask began: the paint, the painted mark, the rose
// and the petal on the face. The sprite stays visible with its canvas empty, so that it can be
// painted again.
TEST(SpaTreatments, TurningThePageFadesAPaintedMaskAndLetsThePetalsFall) {
    Spa s;
    s.room()->changeMianmo(1);
    Vec2 face = Spa::at(s.face()->getChildByName("face_mask")) + Vec2(130, 150);
    s.hold(2, "brush1");
    s.rub(face, 3, maskBrushTip);
    s.release(1.2);
    ASSERT_TRUE(s.room()->isRoseShow());
    Node* petal = s.room()->getUiBottom()->getChildByName("meigui")->getChildByName("huaban1_mask");
    s.finger = Spa::at(petal);
    s.stage.down(s.finger);
    s.stage.advance(0.35);
    s.tipOver({face}, petalGrab);
    s.release(0.1);
    Image* canvas = DrawImageManager::_s_instance->getInitImageIcon("mianmo_kongbai.png");
    const size_t centre = (140 + 280 * 160) * 4 + 3;
    ASSERT_NE(canvas->getData()[centre], 0);

    s.stage.drag(Spa::at(s.tool(2, "shower")), Spa::at(s.tool(2, "shower")) - Vec2(300, 0), 0.2);  // to page 3
    s.stage.advance(2.2);
    // Page numbers run downwards from 0, so -2 is page 3 and the drag has turned exactly one page.
    EXPECT_EQ(s.room()->currentPage, -2);
    EXPECT_EQ(canvas->getData()[centre], 0);
    EXPECT_TRUE(s.zawu("mianmo_kongbai")->isVisible());
    EXPECT_FALSE(s.room()->isRoseShow());
    EXPECT_FALSE(s.room()->isMaskPainted());
    int onFace = 0;
    for (Node* child : s.room()->getChildren()) onFace += child->getName() == "huaban";
    EXPECT_EQ(onFace, 0);
}

// The working-point table of the painting tools, exactly, also where the scales are not 1: the
// double rows widen the single-precision constants (a tip near the screen's corner shows the last
// bit), the others stay in float.
TEST(SpaTreatments, EachPaintingToolActsExactlyWhereTheTableOfWorkingPointsSays) {
    // The constants are float values held in doubles, so they keep the float's rounding. Writing
    // them with more digits would change the last bit of some results and break the exact
    // comparison.
    const double r2 = 0.70710677f, r3 = 0.8660254f;
    using Tip = std::function<Vec2(Vec2, Sprite*)>;
    auto scaled = [](Sprite* icon) { return GameOther::getNodeToParentScale(icon); };
    // The point lies 0.7 of the icon's height from the finger, up and to the left at 45 degrees. A
    // height of 100 at scale 1 gives 100 * 0.7 * 0.7071, about 49.5 each way.
    const Tip diagonal = [&](Vec2 t, Sprite* i) {
        double h = i->getContentSize().height;
        Vec2 s = scaled(i);
        return Vec2(static_cast<float>(t.x - h * 0.7 * r2 * s.x), static_cast<float>(t.y + h * 0.7 * r2 * s.y));
    };
    // This one reaches 0.85 of the height at 30 degrees from upright: a height of 100 at scale 1
    // gives 42.5 to the left and about 73.6 up.
    const Tip steep = [&](Vec2 t, Sprite* i) {
        double h = i->getContentSize().height;
        Vec2 s = scaled(i);
        return Vec2(static_cast<float>(t.x - h * 0.85 * 0.5 * s.x), static_cast<float>(t.y + h * 0.85 * r3 * s.y));
    };
    // All of this stays in float. The 20 is multiplied by the icon's own scale and the rest by the
    // scale from getNodeToParentScale, so a 100 by 100 icon with both at 1 gives 50 to the left
    // and 60 up.
    const Tip spray = [&](Vec2 t, Sprite* i) {
        float w = i->getContentSize().width, h = i->getContentSize().height, k = i->getScaleX();
        Vec2 s = scaled(i);
        return Vec2(t.x - (w * 0.3f * s.x + k * 20), t.y + h * 0.6f * s.y);
    };
    // The flag underZawu tells the two sprites named mianmo_kongbai apart, as the name alone does
    // not say which of them a tool paints.
    struct Case { int page; const char* tool; bool underZawu; const char* sprite; Tip tip; };
    const Case cases[] = {
        {1, "brush1_mask", true, "mianmo_kongbai", diagonal},
        {1, "bottle1", false, "famo_kongbai", diagonal},
        {2, "brush1", true, "mianmo_kongbai", steep},
        {4, "baoshi4_mask", false, "mianmo_kongbai", steep},
        {2, "shower", true, "mianmo_kongbai", spray},
    };
    for (Size window : {Size(768, 1024), Size(1080, 1920)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.tool);
            SCOPED_TRACE(window.width);
            Spa s(true, window);
            s.room()->changeMianmo(1);
            Node* sprite = c.underZawu ? s.zawu(c.sprite) : s.face()->getChildByName(c.sprite);
            s.hold(c.page, c.tool);
            Sprite* icon = s.room()->getDropIcon();
            ASSERT_NE(icon, nullptr);
            int misses = 0;
            // The finger runs from (90, 1) to about (237.6, 116.7) in uneven steps, so the
            // coordinates have fractions whose rounding differs from point to point.
            for (int i = 0; i < 400; ++i) {
                Vec2 finger(90 + 0.37f * static_cast<float>(i), 1 + 0.29f * static_cast<float>(i));
                s.stage.move(finger);
                Vec2 want = sprite->convertToNodeSpace(c.tip(finger, icon));
                Vec2 got = DrawImageManager::_s_instance->getLastPoint();
                // The comparison is exact on purpose, as a tolerance would hide a last-bit
                // difference. Counting the misses gives one failure for each tool and screen
                // instead of up to 400.
                misses += got.x != want.x || got.y != want.y;
            }
            EXPECT_EQ(misses, 0);
            // The moves above went straight to the stage, so the fixture's finger is brought up to
            // date before the release uses it.
            s.finger = Spa::at(sprite);
            s.release();
        }
    }
}

// The cream and the gem's paint fade after a stroke whatever comes next: lifting the tool again
// before the fade and letting go off the princess, or stroking again while it fades.
TEST(SpaTreatments, CreamAndGemPaintFadeWhateverTheOrderOfLiftsAndStrokes) {
    struct Case {
        int page;
        const char* tool;
        const char* sprite;
        const char* canvas;
        Vec2 (*tip)(Sprite*);
        bool strokeAgain;  // else the second lift paints nothing
    };
    const Case cases[] = {
        {1, "bottle1", "famo_kongbai", "famo_kongbai.png", combTip, false},
        {1, "bottle1", "famo_kongbai", "famo_kongbai.png", combTip, true},
        {4, "baoshi4_mask", "mianmo_kongbai", MaskMediator::kGemCanvas, maskBrushTip, false},
        {4, "baoshi4_mask", "mianmo_kongbai", MaskMediator::kGemCanvas, maskBrushTip, true},
    };
    auto painted = [](Image* image) {
        int n = 0;
        for (size_t i = 3; i < image->getDataLen(); i += 4) n += image->getData()[i] != 0;
        return n;
    };
    for (Size window : {Size(768, 1024), Size(2048, 1536)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << window.width << " " << c.tool << (c.strokeAgain ? " stroked again" : ""));
            Spa s(true, window);
            auto* sprite = dynamic_cast<Sprite*>(s.face()->getChildByName(c.sprite));
            ASSERT_NE(sprite, nullptr);
            Vec2 on = Spa::at(sprite);
            s.hold(c.page, c.tool);
            s.rub(on, 4, c.tip);
            s.release(0.2);
            Image* canvas = DrawImageManager::_s_instance->getInitImageIcon(c.canvas);
            ASSERT_GT(painted(canvas), 0);
            s.stage.advance(0.6);  // the fade waits 1 s, then takes 1 s
            s.hold(c.page, c.tool);
            if (c.strokeAgain) {
                s.rub(on + Vec2(6, 6) * GameOther::getWindowSmallScale(), 4, c.tip);
            } else {
                s.finger = Vec2(4, 4);  // off the princess: the tip is off the screen
                s.stage.move(s.finger);
                s.stage.frames(1);
            }
            s.release(0.2);
            s.stage.advance(2.5);
            EXPECT_EQ(painted(DrawImageManager::_s_instance->getInitImageIcon(c.canvas)), 0);
            EXPECT_EQ(sprite->getOpacity(), 255);
        }
    }
}
