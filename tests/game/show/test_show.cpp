// The show through real touches: the carriage's drive and the fade-in timeline, the captured face
// on the head, the outfit and carriage parts from the stored choices, dragging and mirroring,
// the prince sent off and called back, the effects cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "base/Random.h"
#include "harness/Stage.h"
#include "host/RecordingHost.h"
#include "rooms/ShowMediator.h"
#include "shell/ADManager.h"
#include "shell/GameScene.h"
#include "skeleton/Skeleton.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

// Three window shapes, two portrait and one landscape. Tests that loop over them build a fresh
// Show per size and derive expected positions from the window width or from s(), so no result is
// tied to one scale.
const Size kWindows[] = {Size(768, 1024), Size(1080, 1920), Size(2048, 1536)};
constexpr double kArrival = 3.0;  // the carriage's drive

// A face the test made and handed to GameData, as the makeup room would.
void storeFace(int width, int height) {
    // Plain opaque red is enough, because the tests compare the texture, size and reference count
    // and never the picture itself.
    RenderTexture* face = RenderTexture::create(width, height);
    face->clear(Color4B(255, 0, 0, 255));
    face->retain();  // GameData's reference
    GameData::getInstance()->setMakeUpRender(face);
}

struct Show {
    explicit Show(Size window = Size(768, 1024), void (*stored)() = nullptr, const std::string& pack = QT_PACK_DIR)
        : stage(window) {
        FileUtils::setSearchRoot(pack);
        Host::install<RecordingHost>();
        ADManager::registerCallbacks();
        GameData::getInstance()->initDressupData();
        GameData::getInstance()->initMakeupData();
        GameData::getInstance()->initMacheData();
        if (stored) stored();
        Director::getInstance()->replaceScene(GameScene::createScene(houseShow, false));
        stage.frames(1);
    }
    ShowMediator* room() const { return ShowMediator::showMediatorInstance; }
    float s() const { return GameOther::getWindowSmallScale(); }
    static Vec2 centre(Node* n) {
        Size size = n->getContentSize();
        return n->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }
    Node* button(const char* name) const { return GameOther::seekNodeByName(room()->buttonPanel, name); }
    // The world point of a skeleton's root, plus a local offset in the skeleton's space.
    static Vec2 on(Node* skeleton, Vec2 local = {}) { return skeleton->convertToWorldSpace(local); }
    int plays(const std::string& prefix) const {
        int n = 0;
        for (const AudioCall& c : stage.audio().calls())
            if (c.kind == AudioCall::Kind::PlayEffect && c.file.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    std::vector<bool> running() const {
        std::vector<bool> out;
        for (auto& e : room()->effects) out.push_back(e && e->isActive());
        return out;
    }
    void settle() { stage.advance(kArrival + 3.2); }
    test::Stage stage;
};

// Name of the animation on track 0, or an empty string when nothing plays there, so a comparison
// fails with a readable message instead of dereferencing null.
std::string animation(SpineNode* skeleton) {
    const Animation* a = skeleton->getCurrentAnimation(0);
    return a ? a->name : "";
}

}  // namespace

// ---- the build and the timeline ----------------------------------------------------------

TEST(ShowTimeline, TheCarriageDrivesInThenThePrincessFadesInAndThePanelSlidesIn) {
    for (Size window : kWindows) {
        SCOPED_TRACE(window.width);
        Show show(window, [] { storeFace(40, 50); });
        ShowMediator* room = show.room();
        ASSERT_NE(room, nullptr);
        SpineNode* mache = room->macheNode.get();
        EXPECT_EQ(mache->getName(), "macheNode");
        EXPECT_EQ(mache->getParent(), GameMain::gameMainInstance->contentNode);
        // The tolerance of 10 leaves room for the frame the constructor has already run, which may
        // have started the drive.
        EXPECT_NEAR(mache->getPositionX(), -384, 10);
        EXPECT_EQ(animation(mache), "donghua2");
        EXPECT_EQ(room->girlNode->getOpacity(), 0);
        EXPECT_EQ(room->hairNode->getOpacity(), 0);
        Node* panel = room->buttonPanel;
        EXPECT_EQ(GameMain::gameMainInstance->uiNodes[0], panel);
        // The panel is 768 wide before scaling and rests with its right edge on the window's. In a
        // 768 window at scale 1, rest is 0 and the panel waits at 384, half its unscaled width
        // further right.
        float rest = window.width - panel->getScaleX() * 768;  // right_center
        EXPECT_FLOAT_EQ(panel->getPositionX(), rest + 384);

        // The steps add up from here: 2.9 s is just before the arrival and 3.1 s just after it.
        // Each check sits close to one side of an event, so changing one step shifts all the later
        // ones.
        show.stage.advance(kArrival - 0.1);
        EXPECT_EQ(animation(mache), "donghua2");
        EXPECT_EQ(show.plays("particle1.mp3"), 0);
        show.stage.advance(0.2);
        EXPECT_FLOAT_EQ(mache->getPositionX(), -100);
        EXPECT_FLOAT_EQ(mache->getPositionY(), 209);
        EXPECT_EQ(animation(mache), "donghua3");
        EXPECT_EQ(show.plays("particle1.mp3"), 1);
        EXPECT_GT(room->girlNode->getOpacity(), 0);
        // Strictly between 0 and 255 shows that the fade has begun at the arrival and is gradual,
        // not a jump to full opacity.
        EXPECT_LT(room->girlNode->getOpacity(), 255);

        // Now at 4.8 s. The trail ends at 3.0 + 2.0 = 5.0 s, so the panel must still be waiting
        // here and must have moved at the next check, at 5.1 s.
        show.stage.advance(1.7);  // the trail rises for 2 s, then the panel comes
        EXPECT_FLOAT_EQ(panel->getPositionX(), rest + 384);
        show.stage.advance(0.3);
        EXPECT_LT(panel->getPositionX(), rest + 384);
        // Now at 5.4 s. The face is due at 3.0 + 2.5 = 5.5 s, so it is still hidden here and
        // visible at 5.6 s.
        show.stage.advance(0.3);  // the face shows 2.5 s into the fade
        EXPECT_FALSE(room->face->isVisible());
        show.stage.advance(0.2);
        EXPECT_TRUE(room->face->isVisible());
        // Now at 6.4 s, when both the fade and the slide must have reached their exact end values.
        show.stage.advance(0.8);
        EXPECT_EQ(room->girlNode->getOpacity(), 255);
        EXPECT_EQ(room->hairNode->getOpacity(), 255);
        EXPECT_FLOAT_EQ(panel->getPositionX(), rest);
    }
}

TEST(ShowTimeline, BothCharactersStandOnTheContentNodeSideBySide) {
    Show show;
    ShowMediator* room = show.room();
    Node* content = GameMain::gameMainInstance->contentNode;
    EXPECT_EQ(room->girlNode->getParent(), content);
    EXPECT_EQ(room->girlNode->getPosition(), Vec2(304, 512));
    EXPECT_EQ(room->hairNode->getParent(), room->girlNode.get());
    EXPECT_EQ(room->hairNode->getLocalZOrder(), 2);
    EXPECT_EQ(room->boyNode->getPosition(), Vec2(464, 512));
    // Loaded at 0.9: his head bone stands at 0.9 of the file's 175.
    EXPECT_FLOAT_EQ(room->boyNode->findBone("toubu")->getWorldY(), 0.9f * 175);
    EXPECT_EQ(room->boyNode->getName(), "boyNode");
    for (SpineNode* skeleton : {room->girlNode.get(), room->hairNode.get(), room->boyNode.get()})
        EXPECT_EQ(animation(skeleton), "daiji");
    for (int i = 0; i < ShowMediator::kEffects; ++i) {
        ParticleSystem* effect = room->effects[static_cast<size_t>(i)].get();
        ASSERT_NE(effect, nullptr);
        EXPECT_FALSE(effect->isActive());
        EXPECT_EQ(effect->getParent(), room);
        EXPECT_EQ(effect->getPosition(), Vec2(384, 1024));
        std::string picture = "lizi" + std::to_string(i + 1) + "_show.png";
        EXPECT_EQ(effect->getTexture(), TextureCache::instance().addImage(picture));
    }
}

TEST(ShowTimeline, NextGoesBackToTheStreetAndTheRoomIsForgotten) {
    Show show;
    show.settle();
    show.stage.tap(Vec2(710, 971));  // the menu bar's "next"
    show.stage.advance(0.25);  // "next" acts once its button has shrunk
    show.stage.advance(0.5);
    EXPECT_EQ(GameScene::_houseIndex, houseSelect);
    EXPECT_EQ(ShowMediator::showMediatorInstance, nullptr);
}

// Leaves one second into the three-second drive, then runs well past the moment of arrival. A
// timeline step that outlived its room would show up here as the arrival sound or as a crash.
TEST(ShowTimeline, LeavingBeforeTheCarriageArrivesStopsTheTimeline) {
    Show show(Size(768, 1024), [] { storeFace(40, 50); });
    show.stage.advance(1.0);
    show.stage.tap(Vec2(710, 971));
    show.stage.advance(0.25);  // "next" acts once its button has shrunk
    show.stage.advance(kArrival + 4);
    EXPECT_EQ(GameScene::_houseIndex, houseSelect);
    EXPECT_EQ(show.plays("particle1.mp3"), 0);  // the arrival never came
    // Leaving the room must not take the stored face with it, since GameData still holds it.
    EXPECT_NE(GameData::getInstance()->getMakeUpRender(), nullptr);
}

// ---- the face ----------------------------------------------------------------------------

TEST(ShowFace, TheCapturedFaceFollowsTheHeadWithoutLeavingGameData) {
    Show show(Size(768, 1024), [] { storeFace(40, 50); });
    ShowMediator* room = show.room();
    RenderTexture* render = GameData::getInstance()->getMakeUpRender();
    ASSERT_NE(room->face, nullptr);
    EXPECT_EQ(room->face->getName(), "face");
    EXPECT_EQ(room->face->getParent(), room->girlNode.get());
    // The room's face is a sprite of its own that shares the render's texture. Moving the render's
    // own sprite or node into the scene would tie GameData's object to the room's lifetime.
    EXPECT_EQ(room->face->getTexture(), render->getSprite()->getTexture());
    EXPECT_EQ(render->getParent(), nullptr);  // still GameData's alone
    // The capture is stretched to 89 by 110 whatever its size. From 40 by 50 that gives 2.225
    // across and 2.2 down, so the two axes are scaled separately.
    EXPECT_FLOAT_EQ(room->face->getScaleX(), 89.0f / 40);
    EXPECT_FLOAT_EQ(room->face->getScaleY(), 110.0f / 50);
    // With a captured face in use, the hair layer's own eyebrows are made fully transparent. The
    // slots themselves remain.
    for (const char* brow : {"meimao1", "meimao2"}) EXPECT_EQ(room->hairNode->findSlot(brow)->color.a, 0);

    // The placeholder's "daiji" turns the hair layer's head; the face turns by the head-turn sum.
    show.settle();
    show.stage.advance(0.5);
    const Bone* head = room->girlNode->findBone("toubu");
    EXPECT_FLOAT_EQ(room->face->getPositionX(), head->getWorldX());
    EXPECT_FLOAT_EQ(room->face->getPositionY(), head->getWorldY() + 55);
    // Local rotation of a hair-layer bone. A bone the skeleton lacks counts as 0, so it drops out
    // of the sum.
    auto local = [&](const char* bone) {
        const Bone* b = room->hairNode->findBone(bone);
        return b ? b->getRotation() : 0.0f;
    };
    // The head bone counts twice. Rotations of 3, 1 and 2 would give 2 * 3 + 1 + 2 = 9, and the
    // face would then stand at getGirlFaceRoa() - 9.
    float turn = 2 * local("toubu") + local("bone") + local("bone2");
    // Guards the next check: with a turn of 0, a face that never followed the head would pass as
    // well.
    EXPECT_NE(turn, 0);
    EXPECT_FLOAT_EQ(room->face->getRotation(), room->getGirlFaceRoa() - turn);

    // Leaves the room so its face and nodes go away. A count of exactly 1 afterwards means the
    // room neither kept a reference to the render nor gave up GameData's.
    GameScene::setLoading(GameScene::gameScene, houseSelect, 0);
    show.stage.advance(0.5);
    EXPECT_EQ(GameData::getInstance()->getMakeUpRender(), render);
    EXPECT_EQ(render->getReferenceCount(), 1u);
}

TEST(ShowFace, WithoutACapturedFaceThePrincessKeepsHerOwnEyebrows) {
    Show show;
    show.settle();
    ShowMediator* room = show.room();
    EXPECT_EQ(room->face, nullptr);
    EXPECT_EQ(room->girlNode->getChildByName("face"), nullptr);
    for (const char* brow : {"meimao1", "meimao2"}) EXPECT_EQ(room->hairNode->findSlot(brow)->color.a, 1);
}

// ---- outfit and carriage -----------------------------------------------------------------

namespace {

// Whether every named slot of a layer shows what skin `skin` holds for it.
void expectSkin(SpineNode* layer, const std::vector<std::string>& slots, const std::string& skin) {
    // Compares attachment pointers, looking each one up in the named skin under the slot's default
    // attachment name. An empty list passes without checking anything. A failed ASSERT leaves only
    // this helper, and the calling test goes on.
    for (const std::string& name : slots) {
        SCOPED_TRACE(name);
        Slot* slot = layer->findSlot(name);
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(slot->getAttachment(), nullptr);
        const Attachment* wanted = layer->getSkinAttachment(skin, name, slot->getData().attachmentName);
        ASSERT_NE(wanted, nullptr);
        EXPECT_EQ(slot->getAttachment(), wanted);
    }
}

// One row per choice that can be stored: the setter to call, the layer that wears it and the slots
// that must change. Setters take a zero-based index while skins count from one, so index 4 must
// show "pifu5".
struct Choice {
    const char* what;
    void (GameData::*set)(int);
    bool onHair;
    std::vector<std::string> slots;
    std::vector<std::string> bodySlots;  // the hair choice also dresses the body layer
};
const Choice kChoices[] = {
    {"necklace", &GameData::setNecklaceIndex, false, {"necklace1_dressup"}, {}},
    {"dress", &GameData::setDressIndex, false,
     {"chushidress_1", "chushidress_2", "chushidress_3", "chushidress_4", "dress4_5", "dress4_6"}, {}},
    {"hair", &GameData::setHairIndex, true, {"chushihair_dressup"}, {"_chushihair_dressup"}},
    {"earrings", &GameData::setEarringIndex, true, {"earring1_dressup"}, {}},
    {"shoes", &GameData::setXiegengIndex, false, {"shoes1_1", "shoes1_2", "shoes9_1", "shoes9_2"}, {}},
    {"ornament", &GameData::setZhuangshiIndex, false, {"shouchi1", "shouchi3", "shouchi5"}, {}},
};
// Hands the row under test to the setup lambda, which cannot capture the loop variable because
// Show takes a plain function pointer.
const Choice* current = nullptr;

}  // namespace

TEST(ShowOutfit, EachStoredChoiceDressesItsSlotsAndNothingElse) {
    for (const Choice& choice : kChoices) {
        SCOPED_TRACE(choice.what);
        // Must be set before Show is constructed, because the constructor calls the lambda that
        // reads it.
        current = &choice;
        Show show(Size(768, 1024), [] { (GameData::getInstance()->*current->set)(4); });
        ShowMediator* room = show.room();
        SpineNode* layer = choice.onHair ? room->hairNode.get() : room->girlNode.get();
        expectSkin(layer, choice.slots, "pifu5");
        // Only the hair row lists body slots, so for the other rows this call checks nothing.
        expectSkin(room->girlNode.get(), choice.bodySlots, "pifu5");
        // Dressing the princess from stored choices is silent, unlike the carriage, whose parts
        // each play this sound.
        EXPECT_EQ(show.plays("liftbutton.mp3"), 0);
        // A neighbouring slot keeps the first look.
        expectSkin(room->girlNode.get(), {choice.what == std::string("dress") ? "shoes1_1" : "chushidress_1"},
                   "pifu1");
    }
}

TEST(ShowOutfit, WithNothingChosenEverySlotShowsTheFirstSkin) {
    Show show;
    ShowMediator* room = show.room();
    for (SpineNode* layer : {room->girlNode.get(), room->hairNode.get(), room->macheNode.get()}) {
        std::vector<std::string> slots;
        for (const Slot& slot : layer->getSkeleton()->getSlots())
            if (slot.getAttachment()) slots.push_back(slot.getName());
        // Without this check a layer showing no attachments would pass, since expectSkin accepts
        // an empty list.
        EXPECT_FALSE(slots.empty());
        expectSkin(layer, slots, "pifu1");
    }
}

TEST(ShowOutfit, TheCarriageWearsTheStoredParts) {
    Show show(Size(768, 1024), [] {
        GameData::getInstance()->setChelunIndex(2);
        GameData::getInstance()->setCheshenIndex(1);
    });
    SpineNode* mache = show.room()->macheNode.get();
    // Index 2 shows as "pifu3" and index 1 as "pifu2". Parts with no stored choice stay on
    // "pifu1".
    expectSkin(mache, {"chelun1_mache3", "chelun1_mache4", "chelun1_mache5", "chelun1_mache7"}, "pifu3");
    expectSkin(mache, {"cheshen1_mache", "_cheshen1_mache"}, "pifu2");
    expectSkin(mache, {"chuanglian1_mache", "cheding1_mache", "chejia1_mache", "_chejia1_mache"}, "pifu1");
    EXPECT_EQ(show.plays("liftbutton.mp3"), 2);  // the workshop's way: one per part put on
}

// ---- dragging and mirroring --------------------------------------------------------------

TEST(ShowTouches, ATapMirrorsThePrincessAndADragMovesHerWithoutMirroring) {
    for (Size window : kWindows) {
        SCOPED_TRACE(window.width);
        Show show(window);
        show.settle();
        ShowMediator* room = show.room();
        SpineNode* girl = room->girlNode.get();
        // A world point, so it stays put when she mirrors. At scale -1 the same point is (100,
        // -100) in her own space, and the second tap must hit her there too.
        Vec2 at = Show::on(girl, Vec2(-100, -100));  // her left side, clear of the prince

        show.stage.tap(at);
        EXPECT_FLOAT_EQ(girl->getScaleX(), -1);
        show.stage.tap(at);
        EXPECT_FLOAT_EQ(girl->getScaleX(), 1);

        Vec2 start = girl->getPosition();
        // A short move of 20 units already counts as a drag: she follows it and keeps her
        // direction. The finger's path is multiplied by s(), while the expected position is in
        // unscaled units.
        show.stage.drag(at, at + Vec2(0, -20 * show.s()), 0.2);
        EXPECT_FLOAT_EQ(girl->getScaleX(), 1);
        EXPECT_NEAR(girl->getPositionY(), start.y - 20, 0.01);

        start = girl->getPosition();
        // Aimed afresh, because the first drag moved her and the old point no longer has the same
        // place on her body.
        at = Show::on(girl, Vec2(-100, -100));
        show.stage.drag(at, at + Vec2(-60, 30) * show.s(), 0.3);
        EXPECT_NEAR(girl->getPositionX(), start.x - 60, 0.01);
        EXPECT_NEAR(girl->getPositionY(), start.y + 30, 0.01);
        // Lifting the finger must release the touched character, or the room would still hold a
        // target when the next touch begins.
        EXPECT_EQ(room->getClickTargetNode(), nullptr);
    }
}

// A cancel ends the touch without being a tap: a finger resting on her when the game goes away
// (or the host cancels it) does not mirror her, and the next touch is taken as usual.
TEST(ShowTouches, ACancelledTouchNeverMirrorsThePrincess) {
    for (Size window : kWindows) {
        SCOPED_TRACE(window.width);
        Show show(window);
        show.settle();
        ShowMediator* room = show.room();
        SpineNode* girl = room->girlNode.get();
        Vec2 at = Show::on(girl, Vec2(-100, -100));

        show.stage.down(at);
        show.stage.frames(1);
        ASSERT_EQ(room->getClickTargetNode(), girl);
        show.stage.frontend().enterBackground();
        show.stage.frontend().enterForeground();
        show.stage.frames(1);
        EXPECT_FLOAT_EQ(girl->getScaleX(), 1);
        EXPECT_EQ(room->getClickTargetNode(), nullptr);

        show.stage.down(at);
        show.stage.frontend().touchCancel(at);
        show.stage.frames(1);
        EXPECT_FLOAT_EQ(girl->getScaleX(), 1);

        show.stage.tap(at);  // a real tap still mirrors
        EXPECT_FLOAT_EQ(girl->getScaleX(), -1);
    }
}

TEST(ShowTouches, ThePrinceIsDraggedButNeverMirrored) {
    Show show;
    show.settle();
    SpineNode* boy = show.room()->boyNode.get();
    Vec2 at = Show::on(boy, Vec2(180, -100));  // his right side, beyond the princess
    // The characters stand 160 apart, so this point is (340, -100) as seen from her. If she were
    // hit there, the touches below could go to her and would say nothing about him.
    ASSERT_FALSE(GameOther::getIsSkeletonkNode2(show.room()->girlNode.get(), at));
    show.stage.tap(at);
    EXPECT_FLOAT_EQ(boy->getScaleX(), 1);
    Vec2 start = boy->getPosition();
    show.stage.drag(at, at + Vec2(-40, -40), 0.3);
    EXPECT_NEAR(boy->getPositionX(), start.x - 40, 0.01);
    EXPECT_NEAR(boy->getPositionY(), start.y - 40, 0.01);
}

TEST(ShowTouches, TheStageClaimsNothingElse) {
    Show show;
    show.settle();
    Vec2 empty(740, 150);  // the boards at the bottom right
    ASSERT_FALSE(GameOther::getIsSkeletonkNode2(show.room()->girlNode.get(), empty));
    show.stage.tap(empty);
    EXPECT_EQ(show.room()->getClickTargetNode(), nullptr);
    EXPECT_EQ(show.plays("buttonup.mp3"), 0);
}

// ---- the prince button -------------------------------------------------------------------

TEST(ShowPrince, TheButtonSendsThePrinceOffAndCallsHimBackIgnoringTapsWhileHeWalks) {
    Show show;
    show.settle();
    ShowMediator* room = show.room();
    Node* button = show.button("anniu1_show");
    ASSERT_NE(button, nullptr);
    SpineNode* boy = room->boyNode.get();

    // The button swells to 1.1 and is back at 1 by 0.45 s. By then princePresent has already
    // changed although he is still walking, so the flag tells where he is heading, not whether he
    // has arrived.
    show.stage.tap(Show::centre(button));
    EXPECT_NEAR(button->getScaleX(), 1.1f, 0.01);
    EXPECT_EQ(show.plays("buttonup.mp3"), 1);
    show.stage.advance(0.45);
    EXPECT_FLOAT_EQ(button->getScaleX(), 1);
    EXPECT_FALSE(room->princePresent);
    show.stage.advance(0.5);
    show.stage.tap(Show::centre(button));  // he is still walking
    EXPECT_EQ(show.plays("buttonup.mp3"), 1);
    show.stage.advance(0.6);
    // His place off stage is x = 2 * 768 + 80 = 1616, two widths out with the same offset of 80 he
    // has on stage, where he stands at 384 + 80 = 464.
    EXPECT_EQ(boy->getPosition(), Vec2(2 * 768 + 80, 512));

    show.stage.tap(Show::centre(button));
    show.stage.advance(0.45);
    EXPECT_TRUE(room->princePresent);
    EXPECT_EQ(show.plays("show_prince"), 1);
    show.stage.advance(1.05);
    EXPECT_EQ(boy->getPosition(), Vec2(384 + 80, 512));
}

TEST(ShowPrince, TheGreetingIsOneOfThreePickedAtRandom) {
    std::vector<std::string> heard;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        Show show;
        show.settle();
        // Seeded after the room has settled, so random draws made while building it do not shift
        // which greeting a seed leads to.
        Random::seed(seed);
        Node* button = show.button("anniu1_show");
        // The first tap sends him off and the second calls him back, which is when he greets. The
        // 1.5 s wait covers bounce and walk, as taps made while he walks are ignored.
        for (int i = 0; i < 2; ++i) {
            show.stage.tap(Show::centre(button));
            show.stage.advance(1.5);
        }
        for (const AudioCall& c : show.stage.audio().calls())
            if (c.file.rfind("show_prince", 0) == 0) heard.push_back(c.file);
    }
    for (const std::string& file : heard)
        EXPECT_TRUE(file == "show_prince1.mp3" || file == "show_prince2.mp3" || file == "show_prince3.mp3") << file;
    std::sort(heard.begin(), heard.end());
    // Sorting first is required because unique only drops neighbouring repeats. If nothing was
    // heard the difference is 0 and this fails, which also covers the loop above having had
    // nothing to check.
    EXPECT_GT(std::unique(heard.begin(), heard.end()) - heard.begin(), 1);
}

// ---- the effects button ------------------------------------------------------------------

TEST(ShowEffects, FiveTapsStepThroughTheEffectsTheSixthStopsThemTheSeventhStartsAgain) {
    Show show;
    show.settle();
    Node* button = show.button("anniu2_show");
    ASSERT_NE(button, nullptr);
    // The expected flags with just effect `number` running, counted from one. Zero means none, so
    // only(3) sets index 2 and only(0) sets nothing.
    auto only = [](int number) {
        std::vector<bool> v(ShowMediator::kEffects, false);
        if (number) v[static_cast<size_t>(number - 1)] = true;
        return v;
    };
    const int expected[] = {1, 2, 3, 4, 5, 0, 1};
    for (int tap = 0; tap < 7; ++tap) {
        SCOPED_TRACE(tap + 1);
        show.stage.tap(Show::centre(button));
        show.stage.advance(0.45);
        // Comparing the whole vector proves that each tap stops the previous effect as well as
        // starting the next.
        EXPECT_EQ(show.running(), only(expected[tap]));
        EXPECT_EQ(show.room()->effectCount, expected[tap] ? expected[tap] : 0);
    }
    // Seven taps start six effects, since the sixth tap only stops the fifth one. With the arrival
    // sound that makes seven in all.
    EXPECT_EQ(show.plays("particle"), 1 + 6);  // the carriage's arrival, then one per effect started
    EXPECT_EQ(show.plays("buttonup.mp3"), 7);
}

TEST(ShowEffects, ATapDuringTheBounceIsIgnored) {
    Show show;
    show.settle();
    Node* button = show.button("anniu2_show");
    show.stage.tap(Show::centre(button));
    // Only 0.1 s into the bounce, which takes up to 0.45 s. The second tap must neither advance
    // the count nor play a sound, and the wait that follows lets the first tap take effect.
    show.stage.advance(0.1);
    show.stage.tap(Show::centre(button));
    show.stage.advance(0.45);
    EXPECT_EQ(show.room()->effectCount, 1);
    EXPECT_EQ(show.plays("buttonup.mp3"), 1);
}

// ---- a pack without the show's own files -------------------------------------------------

TEST(ShowMissingFiles, APackWithoutTheShowsFilesStillPlaysTheShowAndSaysWhatIsMissing) {
    namespace fs = std::filesystem;
    std::string pack = test::scratchFolder("show-pack");
    for (const auto& entry : fs::directory_iterator(QT_PACK_DIR)) {
        std::string name = entry.path().filename().string();
        bool ours = name.rfind("show_ui", 0) == 0 || name.rfind("zhanshiyemian", 0) == 0 ||
                    name.rfind("xuehua", 0) == 0 || name.rfind("lizi", 0) == 0;
        if (!ours) fs::create_symlink(entry.path(), fs::path(pack) / name);
    }
    Show show;
    FileUtils::setSearchRoot(pack);
    Director::getInstance()->replaceScene(GameScene::createScene(houseShow, false));
    show.stage.frames(1);
    ASSERT_NE(show.room(), nullptr);
    show.settle();
    for (Vec2 at : {Vec2(696, 580), Vec2(696, 450), Vec2(620, 400), Vec2(204, 412)}) {  // buttons, prince, princess
        show.stage.tap(at);
        show.stage.advance(0.5);
    }
    auto said = [&](const std::string& part) {
        const auto lines = show.stage.log();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(said("show_ui.csb"));
    EXPECT_TRUE(said("zhanshiyemian_wangzi"));
    EXPECT_TRUE(said("xuehua_ios.plist"));
    EXPECT_EQ(show.room()->effectCount, 0);  // no button to press
    EXPECT_FLOAT_EQ(show.room()->girlNode->getScaleX(), -1);  // the princess still answers
    fs::remove_all(pack);
}

TEST(ShowMissingFiles, WithoutTheSparkleTrailTheButtonsStillSlideIn) {
    namespace fs = std::filesystem;
    for (Size window : {Size(768, 1024), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        std::string pack = test::scratchFolder("show-no-trail");
        for (const auto& entry : fs::directory_iterator(QT_PACK_DIR))
            if (entry.path().filename() != "dressunlock.plist")
                fs::create_symlink(entry.path(), fs::path(pack) / entry.path().filename());
        Show show(window, nullptr, pack);
        ASSERT_NE(show.room(), nullptr);
        Node* panel = show.room()->buttonPanel;
        ASSERT_NE(panel, nullptr);
        float rest = window.width - panel->getScaleX() * 768;  // right_center
        show.settle();
        EXPECT_FLOAT_EQ(panel->getPositionX(), rest);
        int before = show.room()->effectCount;
        show.stage.tap(Show::centre(show.button("anniu2_show")));
        show.stage.advance(0.5);
        EXPECT_EQ(show.room()->effectCount, before + 1);
        fs::remove_all(pack);
    }
}
