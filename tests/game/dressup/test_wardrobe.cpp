// The wardrobe's build: the princess's two layers, the buttons flying in, the stored look put
// back, the captured face on her head, the layouts on other windows, and the two bubbles.
#include <gtest/gtest.h>

#include "game/dressup/Wardrobe.h"
#include "scene/RenderTexture.h"
#include "shell/BarDialog.h"

using namespace qe;
using namespace wardrobe;

TEST(WardrobeBuild, ThePrincessStandsInTwoLayersOnTheStageNode) {
    Wardrobe w;
    ASSERT_NE(w.room(), nullptr);
    EXPECT_EQ(w.lower()->getParent(), w.room()->getPlayerNode());
    EXPECT_EQ(w.upper()->getParent(), w.lower());
    EXPECT_EQ(w.upper()->getName(), "hair");
    EXPECT_EQ(w.upper()->getLocalZOrder(), 2);
    for (SpineNode* s : {w.lower(), w.upper()}) {
        ASSERT_NE(s->getCurrentAnimation(0), nullptr);
        EXPECT_EQ(s->getCurrentAnimation(0)->name, "daiji");
    }
    EXPECT_EQ(w.upper()->findSlot("meimao1")->color.a, 0);
    EXPECT_EQ(w.upper()->findSlot("meimao2")->color.a, 0);
    EXPECT_EQ(w.skinOf("chushidress_1"), "pifu1");
    EXPECT_FALSE(w.room()->_list.panel->isVisible());
    EXPECT_EQ(GameMain::gameMainInstance->uiNodes[0], w.room()->_buttonPanel);
    EXPECT_EQ(GameMain::gameMainInstance->uiNodes[1], w.room()->_list.panel);
}

TEST(WardrobeBuild, TheButtonsFlyInOneAfterAnother) {
    Wardrobe w;
    // One frame after opening, all five are still left of their resting place at x 52.
    for (int k = 1; k <= 5; ++k) EXPECT_LT(w.button(k)->getPositionX(), 52) << k;
    // The first button has landed and the second is still moving. Another 2.5 s makes 3.11 s, just
    // past the 3 s the fifth one needs.
    w.stage.advance(0.61);
    EXPECT_FLOAT_EQ(w.button(1)->getPositionX(), 52);
    EXPECT_EQ(w.button(1)->getNumberOfRunningActions(), 0u);
    EXPECT_GT(w.button(2)->getNumberOfRunningActions(), 0u);
    w.stage.advance(2.5);
    for (int k = 1; k <= 5; ++k) EXPECT_FLOAT_EQ(w.button(k)->getPositionX(), 52) << k;
}

TEST(WardrobeBuild, LeavingClearsTheInstance) {
    Wardrobe w;
    GameScene::setLoading(GameScene::gameScene, houseSelect, 0);
    // The switch needs frames to run before it happens. From then on room() gives null, so helpers
    // that go through it can no longer be used.
    w.stage.frames(16);
    EXPECT_EQ(GameScene::_houseIndex, houseSelect);
    EXPECT_EQ(DressUpMediator::dressupMediatorInstance, nullptr);
}

// The choices are stored before the room exists, since it reads them while opening. Stored n shows
// pifu(n+1): hair 3 gives pifu4 and earring 12 gives pifu13.
TEST(WardrobeBuild, EnteringPutsBackEveryStoredChoice) {
    GameData* data = GameData::getInstance();
    data->setHairIndex(3);
    data->setDressIndex(10);
    data->setEarringIndex(12);
    data->setNecklaceIndex(1);
    data->setXiegengIndex(2);
    data->setZhuangshiIndex(6);
    Wardrobe w;
    const std::pair<const char*, const char*> shown[] = {
        {"chushihair_dressup", "pifu4"}, {"_chushihair_dressup", "pifu4"}, {"chushidress_1", "pifu11"},
        {"youshou2", "pifu11"},          {"earring1_dressup", "pifu13"},  {"necklace1_dressup", "pifu2"},
        {"shoes9_2", "pifu3"},           {"shouchi5", "pifu7"},
    };
    for (auto [slot, skin] : shown) EXPECT_EQ(w.skinOf(slot), skin) << slot;
    // Putting the look back is silent; the lift sound belongs to taps.
    EXPECT_EQ(w.effects("liftbutton.mp3"), 0);
}

TEST(WardrobeBuild, StoredZerosLeaveTheDefaultLook) {
    GameData::getInstance()->initDressupData();
    // One choice other than zero proves that the stored look was applied at all; without it, a
    // room that restored nothing would pass too.
    GameData::getInstance()->setDressIndex(2);
    Wardrobe w;
    EXPECT_EQ(w.skinOf("chushidress_2"), "pifu3");
    for (const char* slot : {"chushihair_dressup", "earring1_dressup", "necklace1_dressup", "shoes1_1", "shouchi1"})
        EXPECT_EQ(w.skinOf(slot), "pifu1") << slot;
}

// The layouts fit other windows: every button and the list area are on screen, and a category
// tap opens its list there.
TEST(WardrobeBuild, ButtonsAndListFitOtherWindows) {
    for (Size window : {Size(768, 1024), Size(1080, 1920), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        Wardrobe w(true, window);
        w.settleButtons();
        auto onScreen = [&](Node* n) {
            Vec2 lo = n->convertToWorldSpace(Vec2()), hi = n->convertToWorldSpace(Vec2(n->getContentSize().width, n->getContentSize().height));
            return lo.x >= 0 && lo.y >= 0 && hi.x <= window.width && hi.y <= window.height;
        };
        for (int k = 1; k <= 5; ++k) EXPECT_TRUE(onScreen(w.button(k))) << k;
        w.openCategory(3);
        ASSERT_NE(w.list(), nullptr);
        EXPECT_TRUE(w.room()->_list.shown);
        EXPECT_TRUE(onScreen(w.room()->_list.area));
        EXPECT_TRUE(onScreen(w.panelChild("5jiantou_dressup")));
        w.tapItem(4);
        EXPECT_EQ(GameData::getInstance()->getDressIndex(), 5);
    }
}

// The panel waits, and goes back, wholly beyond the right edge: it slides by half its own width
// at its own scale, so on a wide window it does not pop up half in view.
TEST(WardrobeBuild, TheListPanelSlidesInFromBeyondTheRightEdge) {
    for (Size window : {Size(768, 1024), Size(1080, 1920), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        Wardrobe w(true, window);
        Node* back = w.panelChild("1houceng_dressup");
        // Works out the edge anew on each call, so the same lambda serves the waiting, shown and
        // returning panel.
        auto leftEdge = [back] { return back->convertToWorldSpace(Vec2()).x; };
        w.settleButtons();
        EXPECT_GE(leftEdge(), window.width);
        w.openCategory(3);
        // Content size is unscaled, so the width is multiplied by the node's own scale to find the
        // right edge.
        EXPECT_LT(leftEdge() + back->getContentSize().width * back->getScaleX(), window.width + 1);
        w.stage.tap(centre(w.panelChild("5jiantou_dressup")));
        w.stage.advance(0.2);  // the slide's last frame, before the panel is hidden
        EXPECT_GE(leftEdge(), window.width);
    }
}

// ---- the captured face ----

namespace {
// Call this before building the Wardrobe: the room looks for a capture as it opens. The picture is
// one flat colour, made by the clear alone.
RenderTexture* storeFace(int width, int height) {
    RenderTexture* face = RenderTexture::create(width, height);
    face->retain();  // what the makeup room hands over: GameData releases it
    face->beginWithClear(Color4B(250, 200, 180, 255));
    face->end();
    GameData::getInstance()->setMakeUpRender(face);
    return face;
}
}  // namespace

TEST(WardrobeFace, TheCapturedFaceSitsOnTheHeadWithoutLeavingItsOwner) {
    RenderTexture* render = storeFace(120, 150);
    // Remembered so the test can tell that the room made its own sprite from the shared texture
    // and did not pull the capture out of its parent.
    Node* owner = render->getParent();
    Wardrobe w;
    Sprite* face = w.room()->getFace();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getParent(), w.lower());
    EXPECT_EQ(face->getTexture(), render->getSprite()->getTexture());
    EXPECT_EQ(render->getParent(), owner);
    EXPECT_EQ(render->getSprite()->getParent(), render);
    // The capture is fitted to 89 x 110 units with a separate factor per axis: 120 * 89/120 = 89
    // wide and 150 * 110/150 = 110 high.
    EXPECT_FLOAT_EQ(face->getScaleX(), 89.0f / 120);
    EXPECT_FLOAT_EQ(face->getScaleY(), 110.0f / 150);
    EXPECT_EQ(GameData::getInstance()->getMakeUpRender(), render);
}

TEST(WardrobeFace, TheFaceFollowsTheHeadBone) {
    storeFace(100, 100);
    Wardrobe w;
    Sprite* face = w.room()->getFace();
    ASSERT_NE(face, nullptr);
    Bone* head = w.upper()->findBone("toubu");
    // The head's turn: "toubu" counted twice with the neck bones "bone" and "bone2", all local.
    auto turn = [&] {
        float sum = 0;
        for (const char* name : {"toubu", "toubu", "bone", "bone2"})
            if (Bone* b = w.upper()->findBone(name)) sum += b->getRotation();
        return sum;
    };
    float rest = w.room()->getGirlFaceRoa();
    bool turned = false;
    for (int frame = 0; frame < 90; ++frame) {
        w.stage.frames(1);
        Vec2 expected = w.lower()->convertToNodeSpace(
            w.upper()->convertToWorldSpace(Vec2(head->getWorldX(), head->getWorldY())));
        ASSERT_NEAR(face->getPositionX(), expected.x, 1e-3);
        ASSERT_NEAR(face->getPositionY(), expected.y + 55, 1e-3);
        // Node rotations turn clockwise, bone rotations the other way.
        ASSERT_NEAR(face->getRotation(), rest - turn(), 1e-4);
        turned = turned || std::abs(face->getRotation()) > 1;
    }
    EXPECT_TRUE(turned) << "the idle never turned the head";

    // A head turned through its neck bones (the idle here keys "toubu" only) turns the face too.
    Bone* neck = w.upper()->findBone("bone2");
    ASSERT_NE(neck, nullptr);
    neck->rotation = 7;
    w.stage.frames(1);
    ASSERT_FLOAT_EQ(neck->getRotation(), 7) << "the idle resets the neck: the case shows nothing";
    EXPECT_NEAR(face->getRotation(), rest - turn(), 1e-4);
}

TEST(WardrobeFace, NoCaptureMeansNoFaceAndTheRoomStillPlays) {
    GameData::getInstance()->initMakeupData();
    Wardrobe w;
    EXPECT_EQ(w.room()->getFace(), nullptr);
    // With no face there is nothing to follow the head, so the per-frame update must not be
    // scheduled either.
    EXPECT_FALSE(w.room()->isScheduled("updateFaceToSkeleton"));
    w.settleButtons();
    w.openCategory(1);
    w.tapItem(2);
    EXPECT_EQ(GameData::getInstance()->getHairIndex(), 3);
}

// ---- the bubbles ----

TEST(WardrobeBubbles, TheFirstVisitGreetsThenOffersTheArrow) {
    Wardrobe w(false);
    EXPECT_EQ(w.room()->childTouchMode, ButtonMediator::kGreetingTouch);
    EXPECT_EQ(GameOther::duihua[GameOther::kDressUpGreeting], 1);
    EXPECT_FALSE(MenuLayer::rightMenuSprite->isVisible());
    ASSERT_NE(w.room()->_dialog, nullptr);
    // Taps during the greeting open no list.
    w.stage.advance(3.1);
    w.stage.tap(centre(w.button(2)));
    EXPECT_FALSE(w.room()->_list.shown);
    w.stage.advance(20);  // the three lines run out by themselves
    EXPECT_EQ(w.room()->_dialog, nullptr);
    EXPECT_EQ(w.room()->childTouchMode, ButtonMediator::kTrayTouch);
    EXPECT_TRUE(w.room()->_touchEnabled);
    EXPECT_TRUE(MenuLayer::rightMenuSprite->isVisible());
    EXPECT_FLOAT_EQ(MenuLayer::rightMenuSprite->getScale(), GameOther::getWindowSmallScale());
    EXPECT_EQ(w.room()->getChildByName("dressup_duihua"), nullptr);
}

TEST(WardrobeBubbles, TappingThroughTheGreetingEndsItOnce) {
    Wardrobe w(false);
    std::vector<int> heard;
    BarDialog::dialogOverHook = [&](int kind, int over) { heard.push_back(kind * 10 + over); };
    for (int i = 0; i < 12; ++i) {
        w.stage.advance(0.7);
        if (w.room()->childTouchMode == ButtonMediator::kGreetingTouch && w.room()->_touchEnabled) w.stage.tap(Vec2(384, 100));
    }
    w.stage.advance(8);  // the last line's own timer must not end it again
    BarDialog::dialogOverHook = nullptr;
    EXPECT_EQ(w.room()->childTouchMode, ButtonMediator::kTrayTouch);
    EXPECT_EQ(w.room()->_dialog, nullptr);
    EXPECT_LE(heard.size(), 1u);
    w.settleButtons();
    w.openCategory(4);
    EXPECT_TRUE(w.room()->_list.shown);
}

TEST(WardrobeBubbles, TheArrowOpensTheClosingBubbleThenTheMap) {
    Wardrobe w;
    w.stage.tap(kNext);
    w.stage.advance(0.25);  // "next" acts once its button has shrunk
    EXPECT_EQ(GameOther::duihua[GameOther::kDressUpClosing], 1);
    EXPECT_EQ(w.room()->childTouchMode, ButtonMediator::kClosingTouch);
    ASSERT_NE(w.room()->_dialog, nullptr);
    w.stage.advance(8);  // one line of 6 s
    w.stage.frames(16);
    EXPECT_EQ(GameScene::_houseIndex, houseSelect);
    EXPECT_NE(GameScene::gameScene->getChildByTag(1111), nullptr);
    EXPECT_EQ(DressUpMediator::dressupMediatorInstance, nullptr);
}

TEST(WardrobeBubbles, ALaterArrowGoesStraightToTheMap) {
    Wardrobe w;
    GameOther::duihua[GameOther::kDressUpClosing] = 1;
    w.stage.tap(kNext);
    w.stage.advance(0.25);  // "next" acts once its button has shrunk
    EXPECT_EQ(w.room()->childTouchMode, ButtonMediator::kTrayTouch);
    w.stage.frames(16);
    EXPECT_EQ(GameScene::_houseIndex, houseSelect);
}
