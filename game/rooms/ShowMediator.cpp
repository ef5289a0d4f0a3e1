// ShowMediator: the show's build and timeline (carriage, princess, face, prince, panel), its
// own touches (the two buttons, dragging and mirroring) and the effects cycle.
#include "rooms/ShowMediator.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "action/Actions.h"
#include "base/Log.h"
#include "base/Random.h"
#include "image/Texture.h"
#include "mediators/GameReaderManager.h"
#include "mediators/GameSoundManager.h"
#include "shell/GameScene.h"
#include "skeleton/Skeleton.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

using namespace qe;

// Set at the end of the build, or on re-entry, and cleared on exit and destruction, so it is null
// while no show is on stage.
ShowMediator* ShowMediator::showMediatorInstance = nullptr;

namespace {

const char* const kFaceKey = "updateFaceToSkeleton";
const char* const kPrinceButton = "anniu1_show";
const char* const kEffectsButton = "anniu2_show";
constexpr float kFaceWidth = 89, kFaceHeight = 110, kFaceLift = 55;
constexpr float kMacheY = 209;
constexpr float kMacheStopX = -100;
constexpr float kDriveSeconds = 3;
constexpr float kFadeSeconds = 3, kFaceShownAfter = 2.5f;
constexpr float kTrailSeconds = 2;  // the sparkle trail rises, then the buttons slide in

// Outfit choices: the stored index and the first slot it dresses.
struct Outfit {
    // A pointer to a GameData getter, so the table can be constant and the index is read when the
    // show is built.
    int (GameData::*get)();
    std::vector<const char*> slots;
};
// Hair names two slots itself because dressUp() looks for no companions on the hair layer. The
// second, "_chushihair_dressup", is not in kHairSlots and therefore goes to the body layer, behind
// the face.
const Outfit kOutfits[] = {
    {&GameData::getNecklaceIndex, {"necklace1_dressup"}},
    {&GameData::getDressIndex, {"chushidress_1"}},
    {&GameData::getHairIndex, {"chushihair_dressup", "_chushihair_dressup"}},
    {&GameData::getEarringIndex, {"earring1_dressup"}},
    {&GameData::getXiegengIndex, {"shoes1_1"}},
    {&GameData::getZhuangshiIndex, {"shouchi1"}},
};

// Slots the hair layer holds; every other outfit slot is on the body layer.
const char* const kHairSlots[] = {"chushihair_dressup", "earring1_dressup"};

// Slots that wear the same skin as the slot they follow.
struct Companions {
    const char* slot;
    std::vector<const char*> others;
};
// Keyed by the first slot of a choice. A dress index of 2 puts "pifu3" on chushidress_1 and then
// on the five slots listed after it.
const Companions kOutfitCompanions[] = {
    {"chushidress_1", {"chushidress_2", "chushidress_3", "chushidress_4", "dress4_5", "dress4_6"}},
    {"shoes1_1", {"shoes1_2", "shoes9_1", "shoes9_2"}},
    {"shouchi1", {"shouchi3", "shouchi5"}},
};
// Parts without a row here, such as the curtain slot chuanglian1_mache, change one slot alone.
const Companions kMacheCompanions[] = {
    {"chejia1_mache", {"_chejia1_mache"}},
    {"cheshen1_mache", {"_cheshen1_mache"}},
    {"chelun1_mache3", {"chelun1_mache4", "chelun1_mache5", "chelun1_mache7"}},
};

// Carriage parts: the stored index and the first slot of the part.
const std::pair<int (GameData::*)(), const char*> kMacheParts[] = {
    {&GameData::getChuanglianIndex, "chuanglian1_mache"}, {&GameData::getCheshenIndex, "cheshen1_mache"},
    {&GameData::getChedingIndex, "cheding1_mache"},       {&GameData::getChediIndex, "chejia1_mache"},
    {&GameData::getChelunIndex, "chelun1_mache3"},
};

// The slot is compared by its text, and the result points into the static table, so the caller
// must not free it. Null means the slot has no companions.
const std::vector<const char*>* companionsOf(const Companions* table, size_t count, const std::string& slot) {
    for (size_t i = 0; i < count; ++i)
        if (slot == table[i].slot) return &table[i].others;
    return nullptr;
}

// The format must take exactly one int. "lizi%d_show.png" with 1 gives "lizi1_show.png"; a result
// over 63 characters is cut.
std::string numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// A missing skeleton or bone counts as no turn, so headTurn() still gives a sum.
float localRotation(const SpineNode* skeleton, const char* bone) {
    const Bone* b = skeleton ? skeleton->findBone(bone) : nullptr;
    return b ? b->getRotation() : 0;
}

}  // namespace

ShowMediator::~ShowMediator() {
    // Cleared only while it still points here; otherwise the end of an old show would wipe the
    // pointer of a newer one.
    if (showMediatorInstance == this) showMediatorInstance = nullptr;
}

void ShowMediator::onEnter() {
    touchGate = true;
    onRun();
    childTouchMode = kTrayTouch;
    ButtonMediator::onEnter();
}

void ShowMediator::onExit() {
    if (showMediatorInstance == this) showMediatorInstance = nullptr;
    ButtonMediator::onExit();
}

Size ShowMediator::stageSize() const { return playerNode ? playerNode->getContentSize() : Size(768, 1024); }

// ---- build -------------------------------------------------------------------------------

void ShowMediator::onRun() {
    // girlNode doubles as the sign that the build is done. onExit() cleared the instance pointer,
    // so it has to be set again here.
    if (girlNode) {  // entered again: the show stays as it is
        showMediatorInstance = this;
        return;
    }
    Size room = getContentSize();
    float s = GameOther::getWindowSmallScale();
    for (int i = 0; i < kEffects; ++i) {
        ParticleSystem* system = ParticleSystem::create("xuehua_ios.plist");
        // A system that could not be made leaves its slot null, which is why effectsButton() tests
        // a slot before using it.
        if (!system) continue;
        system->setPosition(room.width * 0.5f, room.height);
        system->setScale(s);
        system->setTexture(TextureCache::instance().addImage(numbered("lizi%d_show.png", i + 1)));
        addChild(system);
        // Stopped at once, so the systems wait unseen until effectsButton() restarts one with
        // resetSystem().
        system->stopSystem();
        effects[static_cast<size_t>(i)] = system;
    }

    // The skeletons must exist before the steps below: addFace() hangs the face on girlNode and
    // reads hairNode, addJewel() dresses both, and initMache() dresses the carriage.
    initAnimationMache();
    initAnimationMan();
    initAnimation();
    showMediatorInstance = this;

    addFace();
    addJewel();
    initMache();

    Node* panel = GameReaderManager::getNodeReaderFile("show_ui.csb", "right_center", 2);
    // Parks the panel half a stage to the right, 384 on a stage 768 wide. macheArrived() later
    // moves it back by the same distance, so the two shifts must stay equal.
    panel->setPositionX(panel->getPositionX() + stageSize().width * 0.5f);
    // Registered as a room panel, so the photo frame hides it during a capture and shows it again
    // on closing.
    if (GameMain::gameMainInstance) GameMain::gameMainInstance->uiNodes[0] = panel;
    addChild(panel);
    buttonPanel = panel;
}

SpineNode* ShowMediator::makeSkeleton(const std::string& name, float scale) {
    SpineNode* skeleton = SpineNode::createWithFile(name + ".json", name + ".atlas", scale);
    skeleton->update(0);
    return skeleton;
}

void ShowMediator::initAnimationMache() {
    Size stage = stageSize();
    macheNode = makeSkeleton("mache", 1);
    // On a stage 768 wide the carriage starts at x = -384 and rolls to -100 in 3 s.
    macheNode->setPosition(-stage.width * 0.5f, kMacheY);
    if (playerNode) playerNode->addChild(macheNode.get());
    macheNode->setName("macheNode");
    macheNode->setSkin("pifu1");
    macheNode->setAnimation(0, "donghua2", true);
    // The arrival starts the rest of the timeline. It uses girlNode and hairNode, which are made
    // after this line but within the same onRun(), long before the drive ends.
    macheNode->runAction(Sequence::create(MoveTo::create(kDriveSeconds, Vec2(kMacheStopX, kMacheY)),
                                          CallFunc::create([this] { macheArrived(); })));
}

void ShowMediator::macheArrived() {
    macheNode->clearTracks();
    macheNode->setAnimation(0, "donghua3", true);
    GameSoundManager::getInstance()->playEffect("particle1.mp3");

    if (ParticleSystem* trail = ParticleSystem::create("dressunlock.plist"); trail && playerNode) {
        trail->setPosition(272, 129.5f);
        trail->setGlobalZOrder(100);
        trail->setAutoRemoveOnFinish(true);
        playerNode->addChild(trail);
        trail->runAction(Sequence::create(MoveBy::create(kTrailSeconds, Vec2(0, 773)),
                                          CallFunc::create([trail] { trail->stopSystem(); })));
    }
    // The buttons come on the room's own clock: a missing or empty trail (which removes itself
    // at once, with its actions) costs the sparkle, never the controls.
    float shift = stageSize().width * 0.5f;
    runAction(Sequence::create(DelayTime::create(kTrailSeconds), CallFunc::create([this, shift] {
                                   if (buttonPanel)
                                       buttonPanel->runAction(EaseBackOut::create(MoveBy::create(1, Vec2(-shift, 0))));
                               })));

    girlNode->runAction(FadeIn::create(kFadeSeconds));
    hairNode->runAction(FadeIn::create(kFadeSeconds));
    runAction(Sequence::create(DelayTime::create(kFaceShownAfter), CallFunc::create([this] {
                                   if (face) face->setVisible(true);
                               })));
}

void ShowMediator::initAnimation() {
    Size stage = stageSize();
    girlNode = makeSkeleton("huanzhuang_xiaceng", 1);
    girlNode->setPosition(stage.width * 0.5f - 80, stage.height * 0.5f);
    if (playerNode) playerNode->addChild(girlNode.get());
    girlNode->setName("girlNode");
    girlNode->setSkin("pifu1");
    girlNode->setAnimation(0, "daiji", true);
    girlNode->setOpacity(0);

    hairNode = makeSkeleton("huanzhuang_shangceng", 1);
    hairNode->setSkin("pifu1");
    hairNode->setAnimation(0, "daiji", true);
    hairNode->setName("hair");
    hairNode->setOpacity(0);
    girlNode->addChild(hairNode.get(), 2);

    for (SpineNode* layer : {girlNode.get(), hairNode.get()}) {
        layer->setStartListener([](int) { qe::debug("start kaichang animation"); });
        layer->setEndListener([layer](int) {
            qe::debug("end kaichang animation");
            layer->addAnimation(0, "daiji", true);
        });
    }
}

void ShowMediator::initAnimationMan() {
    Size stage = stageSize();
    boyNode = makeSkeleton("zhanshiyemian_wangzi", 0.9f);
    boyNode->setPosition(stage.width * 0.5f + 80, stage.height * 0.5f);
    if (playerNode) playerNode->addChild(boyNode.get());
    boyNode->setName("boyNode");
    boyNode->setAnimation(0, "daiji", true);
    boyNode->setStartListener([](int) { qe::debug("start kaichang animation"); });
    boyNode->setEndListener([](int) { qe::debug("end kaichang animation"); });
}

// ---- the face ----------------------------------------------------------------------------

float ShowMediator::headTurn() const {
    const SpineNode* hair = hairNode.get();
    // The "toubu" bone counts twice, the other two once: turns of 3, 2 and 1 give 9. The starting
    // angle and the later ones both come from here, so they stay comparable.
    return 2 * localRotation(hair, "toubu") + localRotation(hair, "bone") + localRotation(hair, "bone2");
}

// Without a usable capture this returns early: face stays null, the skeleton keeps its own
// eyebrows, and no update is scheduled.
void ShowMediator::addFace() {
    RenderTexture* render = GameData::getInstance()->getMakeUpRender();
    Sprite* picture = render ? render->getSprite() : nullptr;
    if (!picture || !picture->getTexture()) return;
    Size size = picture->getContentSize();
    // Keeps the scale below from dividing by zero.
    if (size.width <= 0 || size.height <= 0) {
        qe::log("ShowMediator: the captured face is empty");
        return;
    }
    face = Sprite::createWithTexture(picture->getTexture());
    // The new sprite shares just the texture, so the mirroring of the captured picture has to be
    // copied, or the face could show upside down.
    face->setFlippedX(picture->isFlippedX());
    face->setFlippedY(picture->isFlippedY());
    face->setName("face");
    face->setVisible(false);
    face->setScale(kFaceWidth / size.width, kFaceHeight / size.height);
    girlNode->addChild(face.get());

    // The made-up face carries its own eyebrows.
    for (const char* brow : {"meimao1", "meimao2"})
        if (Slot* slot = hairNode->findSlot(brow)) slot->color.a = 0;

    // Records the head's turn as the zero point. It must be set before the first update, which
    // then gives a rotation of 0.
    GirlFaceRoa = headTurn();
    updateFaceToSkeleton(0);
    // Runs each frame, because the head bone moves with the animation and the face is a plain
    // sprite that would otherwise stay behind.
    schedule([this](float dt) { updateFaceToSkeleton(dt); }, kFaceKey);
}

void ShowMediator::updateFaceToSkeleton(float) {
    if (!face || !GameData::getInstance()->getMakeUpRender()) return;
    const Bone* head = girlNode->findBone("toubu");
    if (!head) return;
    // The face is a child of girlNode, so the bone's place in the skeleton can be used directly as
    // its position.
    face->setPosition(head->getWorldX(), head->getWorldY() + kFaceLift);
    // The change is applied with the opposite sign: from a starting turn of 10 to a turn of 16 the
    // face gets -6.
    face->setRotation(GirlFaceRoa - headTurn());
}

// ---- outfit and carriage -----------------------------------------------------------------

void ShowMediator::addJewel() {
    GameData* data = GameData::getInstance();
    for (const Outfit& outfit : kOutfits) {
        int index = (data->*outfit.get)();
        // Index 0 needs no work: it would mean "pifu1", the skin both layers were given when they
        // were made.
        if (index == 0) continue;
        for (const char* slot : outfit.slots) dressUp(nullptr, slot, index, false);
    }
}

void ShowMediator::dressUp(Sprite* picture, const std::string& slotName, int index, bool withSound) {
    if (withSound) GameSoundManager::getInstance()->playEffect("liftbutton.mp3");
    const std::string skin = SpineNode::choiceSkin(index);
    bool onHair = false;
    for (const char* slot : kHairSlots) onHair = onHair || slotName == slot;
    if (onHair) {
        hairNode->replacementParts(skin, slotName);
    } else {
        girlNode->replacementParts(skin, slotName);
        if (auto* others = companionsOf(kOutfitCompanions, std::size(kOutfitCompanions), slotName))
            for (const char* other : *others) girlNode->replacementParts(skin, other);
    }
    if (picture) GameOther::changeGRAYNodeToWhite(picture);
}

void ShowMediator::initMache() {
    GameData* data = GameData::getInstance();
    // An index of 0 fails the test and leaves the part in the carriage's starting skin, "pifu1".
    for (auto [get, slot] : kMacheParts)
        if (int index = (data->*get)()) dressUpMache(nullptr, slot, index, true);
}

void ShowMediator::dressUpMache(Sprite* picture, const std::string& slotName, int index, bool withSound) {
    if (withSound) GameSoundManager::getInstance()->playEffect("liftbutton.mp3");
    const std::string skin = SpineNode::choiceSkin(index);
    macheNode->replacementParts(skin, slotName);
    if (auto* others = companionsOf(kMacheCompanions, std::size(kMacheCompanions), slotName))
        for (const char* other : *others) macheNode->replacementParts(skin, other);
    if (picture) GameOther::changeGRAYNodeToWhite(picture);
}

// ---- touches -----------------------------------------------------------------------------

Node* ShowMediator::button(const char* name) const {
    // Null until the panel has been built; the search runs by name within the panel.
    return buttonPanel ? GameOther::seekNodeByName(buttonPanel, name) : nullptr;
}

bool ShowMediator::onTouchBegan(Touch* touch, Event* event) {
    if (!touchGate || clickTargetNode || dropIcon) return false;
    currentTouch = touch;
    currentEvent = event;
    if (menuFirst(touch)) return true;  // an open column folds; the touch goes on to the stage
    Vec2 at = touch->getLocation();
    touchStart = lastTouch = touchNow = at;

    Node* prince = button(kPrinceButton);
    if (GameOther::getIsClickNode(prince, at) && prince->getNumberOfRunningActions() == 0 &&
        boyNode->getNumberOfRunningActions() == 0) {
        pressButton(prince, [this] { princeButton(); });
        return true;
    }
    Node* sparkle = button(kEffectsButton);
    if (GameOther::getIsClickNode(sparkle, at) && sparkle->getNumberOfRunningActions() == 0) {
        pressButton(sparkle, [this] { effectsButton(); });
        return true;
    }
    float s = GameOther::getWindowSmallScale();
    if (GameOther::getIsSkeletonkNode2(girlNode.get(), at)) {
        clickTargetNode = girlNode.get();
        girlOffset = at / s - girlNode->getPosition();
        return true;
    }
    if (GameOther::getIsSkeletonkNode2(boyNode.get(), at)) {
        clickTargetNode = boyNode.get();
        boyOffset = at / s - boyNode->getPosition();
        return true;
    }
    return false;
}

void ShowMediator::onTouchMoved(Touch* touch, Event*) {
    if (!clickTargetNode) return;
    Vec2 at = touch->getLocation() / GameOther::getWindowSmallScale();
    if (clickTargetNode == girlNode.get()) girlNode->setPosition(at - girlOffset);
    if (clickTargetNode == boyNode.get()) boyNode->setPosition(at - boyOffset);
}

void ShowMediator::onTouchEnded(Touch* touch, Event*) { touchEnd(touch); }
// A cancelled touch lets go of whoever was carried but never mirrors her: it was no tap.
void ShowMediator::onTouchCancelled(Touch*, Event*) { clickTargetNode = nullptr; }

void ShowMediator::touchEnd(Touch* touch) {
    if (!clickTargetNode) return;
    Vec2 d = touch->getLocation() - touchStart;
    // A touch that ends close to its start on both axes is a tap and mirrors the princess, her
    // scale going from 1 to -1 and back at the next tap. The prince can be dragged but does not
    // mirror. The distance is measured in window points, not stage units.
    if (std::fabs(d.x) < kTapDistance && std::fabs(d.y) < kTapDistance && clickTargetNode == girlNode.get())
        girlNode->setScaleX(-girlNode->getScaleX());
    // Frees the stage for the next touch; onTouchBegan() refuses new ones while a target is set.
    clickTargetNode = nullptr;
}

// ---- the two buttons ---------------------------------------------------------------------

void ShowMediator::pressButton(Node* button, std::function<void()> then) {
    // Silence comes first, or it would cut off the click sound started on the next line. The
    // action then runs 0.4 s before the button's work, and while it runs onTouchBegan() does not
    // press the same button again.
    GameSoundManager::getInstance()->stopAllEffect();
    GameSoundManager::getInstance()->playEffect("buttonup.mp3");
    button->setScale(1.1f);
    button->runAction(Sequence::create(ScaleTo::create(0.4f, 1), CallFunc::create(std::move(then))));
}

void ShowMediator::princeButton() {
    Size stage = stageSize();
    if (princePresent) {
        // Far off to the right: x = 1616 on a stage 768 wide. The flag flips at once, not when the
        // walk ends.
        boyNode->runAction(MoveTo::create(1, Vec2(2 * stage.width + 80, stage.height * 0.5f)));
        princePresent = false;
        return;
    }
    GameSoundManager::getInstance()->playEffect(numbered("show_prince%d.mp3", Random::intIn(1, 3)).c_str());
    princePresent = true;
    // He returns to his starting place, wherever he had been dragged before he left.
    boyNode->runAction(MoveTo::create(1, Vec2(stage.width * 0.5f + 80, stage.height * 0.5f)));
}

void ShowMediator::effectsButton() {
    // Press n starts effect n and stops the one before it, as long as n is below kEffects. Press
    // number kEffects starts nothing: it stops the running effect and sets the count to 0, so the
    // next press begins the cycle again.
    ++effectCount;
    // Effects are numbered from 1 like their pictures, so effect 1 is effects[0]. A number of 0
    // must not be passed: it would wrap to a huge index.
    auto effect = [this](int number) { return effects[static_cast<size_t>(number - 1)].get(); };
    if (effectCount < kEffects) {
        GameSoundManager::getInstance()->playEffect(numbered("particle%d.mp3", Random::intIn(1, 6)).c_str());
        // The first press of a cycle has no effect before it to stop.
        if (effectCount > 1)
            if (ParticleSystem* previous = effect(effectCount - 1)) previous->stopSystem();
        if (ParticleSystem* next = effect(effectCount)) next->resetSystem();
        return;
    }
    if (ParticleSystem* running = effect(kEffects - 1)) running->stopSystem();
    effectCount = 0;
}
