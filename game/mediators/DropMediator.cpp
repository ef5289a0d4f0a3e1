// DropMediator: the drag icon's construction tables, its moves, snap-back and absorption.
#include "mediators/DropMediator.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <numbers>

#include "action/Actions.h"
#include "mediators/GameSoundManager.h"
#include "utils/GameOther.h"

using namespace qe;

// Carries a tool from its tray as a separate icon while the source node waits in place.
// onDropBegin hides the source and has addDropIcon build the picture, its tilt and its grip
// offset; onDropMove keeps the icon at that offset from the finger. A drag ends either by gliding
// back to the source or by being absorbed into a target, and both endings clear dropTargetNode,
// which ButtonMediator::onTouchBegan checks before it accepts a new touch. The particle helpers at
// the end are independent of the drag.
int DropMediator::_curListType = 0;
// Static, so one handler serves every room; it may be empty, and callers test it first.
// ButtonMediator::onTouchBegan calls it with false to offer the touch and, if refused, again with
// true.
std::function<bool(Touch*, bool)> DropMediator::menuTouchHook;

namespace {

bool contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

bool containsAny(const std::string& name, std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        if (contains(name, part)) return true;
    return false;
}

// Icon pictures for tools whose drag shows another picture than the tray does.
struct IconPicture {
    const char* source;
    const char* picture;
    // When true, undoes the hiding done by onDropBegin, so the tray keeps showing the source
    // during the drag.
    bool sourceStaysVisible;
};
constexpr IconPicture kIconPictures[] = {
    {"shower", "_shower.png", false},          {"shower2_spa", "_shower2_spa.png", false},
    {"shijinbox1_mask", "shijin1_mask.png", true}, {"bitie3_mask", "_bitie_mask.png", true},
    {"pouch_4_mask", "pouch2.png", false},     {"pouch4_mask", "pouch1.png", false},
    {"comb", "shuzi_mask.png", false},         {"bottle1", "tumoshou.png", false},
};

// Degrees the icon turns to when picked up; the first matching test wins. Exact comparisons keep
// similar names apart: "brush1_mask" gives -45 but "brush1" gives -30.
float tiltFor(const std::string& name) {
    if (name == "niezi2_mask" || name == "browclipper1" || contains(name, "acne_needle3_mask") || name == "comb")
        return 45;
    if (name == "brush1_mask" || name == "jiandao1" || contains(name, "mianqian3_mask")) return -45;
    if (containsAny(name, {"browbrush", "eye_shadow_brush", "blush_brush", "lipstick", "yanxian_brush",
                           "eyeshadow_brush", "yinying_brush", "gaoguang_brush", "runchungao_brush",
                           "zhexiabi_brush", "eyebrows_brush", "eyelash_brush", "mianzhuang_brush"}) ||
        name == "brush1" || name == "puff5_mask")
        return -30;
    if (contains(name, "bolibang_diy")) return 180;
    return 0;
}

}  // namespace

// The node's anchor point in world space, less this layer's position. That equals a position
// inside the layer only while the layer is unscaled and unrotated and its parents add no shift.
Vec2 DropMediator::anchorOnMediator(Node* node) const {
    return node->convertToWorldSpaceAR(Vec2()) - getPosition();
}

void DropMediator::onDropBegin(Touch* touch) {
    if (!dropTargetNode || !touch) return;
    dropTargetNode->setVisible(false);
    addDropIcon(dropTargetNode, touch->getLocation());
    onVirtualDropBegin(touch);
}

void DropMediator::onDropMove(Touch* touch) {
    if (!dropTargetNode || !dragActive || !dropIcon || !touch) return;
    // The 0.2 s pick-up move must stop first, or it would go on overwriting the position set from
    // the finger.
    dropIcon->stopActionByTag(kPickUpMoveTag);
    dropIcon->setPosition(touch->getLocation() - grabOffset * GameOther::getWindowSmallScale());
    onVirtualDropMove(touch);
}

void DropMediator::onDropEnd(Touch* touch) {
    if (!dragActive || !dropTargetNode || !dropIcon) return;
    onVirtualDropEnd(touch);
    onDropEndBegin();
}

void DropMediator::onDropCancel(Touch* touch) {
    if (!dragActive || !dropTargetNode || !dropIcon) return;
    dropCancelled = true;
    onVirtualDropEnd(touch);
    dropCancelled = false;
    onDropEndBegin();  // does nothing when the room already sent the tool away
}

void DropMediator::onDropEndBegin() {
    if (!dropTargetNode) return;
    // The magnifier's icon is invisible, so there is no glide to show and the drag closes at once.
    if (dropTargetNode->getName() == "fangdajing" || !dropIcon) {
        onDropEndCallBack();
        return;
    }
    float small = GameOther::getWindowSmallScale();
    dropIcon->runAction(Sequence::create(
        Spawn::create(EaseBackOut::create(MoveTo::create(0.3f, anchorOnMediator(dropTargetNode))),
                      RotateTo::create(0.3f, dropTargetNode->getRotation()),
                      ScaleTo::create(0.3f, dropTargetNode->getScaleX() * small, dropTargetNode->getScaleY() * small)),
        CallFunc::create([this] { onDropEndCallBack(); })));
}

void DropMediator::onDropEndCallBack() {
    removeDropIcon();
    if (dropTargetNode) {
        dropTargetNode->setVisible(true);
        dropTargetNode->setColor(Color3B::white());
    }
    dropTargetNode = nullptr;
    grabOffset = Vec2();
    dropReady = true;
}

// Ending for an absorbed tool. Unlike onDropEndCallBack it leaves the source's visibility alone,
// so a tool hidden at pick-up stays hidden unless other code shows it.
void DropMediator::onEndCallBackManural() {
    removeDropIcon();
    if (dropTargetNode) dropTargetNode->setColor(Color3B::white());
    dropTargetNode = nullptr;
    grabOffset = Vec2();
    dropReady = true;
}

// With a null target or no icon it returns without running the callback. keepRotation leaves the
// icon at its current angle instead of turning it to the target's.
void DropMediator::adsorbDropIcon(Node* target, std::function<void()> callback, bool keepRotation) {
    if (!target || !dropIcon) return;
    // While this is false, onDropMove and onDropEnd ignore the finger, and
    // ButtonMediator::restoreShadowOnRelease holds back the delayed shadow.
    dragActive = false;
    dropIcon->stopActionByTag(kPickUpMoveTag);
    FiniteTimeAction* move = MoveTo::create(0.2f, anchorOnMediator(target));
    if (!keepRotation) move = Spawn::create(move, RotateTo::create(0.2f, target->getRotation()));
    dropIcon->runAction(Sequence::create(move, CallFunc::create([this, callback] {
        // Runs before the cleanup, so the callback still finds dropIcon and dropTargetNode set.
        if (callback) callback();
        onEndCallBackManural();
        clickTargetNode = nullptr;
        dragActive = true;
    })));
}

void DropMediator::removeDropIcon() {
    if (!dropIcon) return;
    dropIcon->removeFromParent();
    dropIcon = nullptr;
}

// Looks for an exact name in the table first, then a petal dish, then copies the source itself.
// The result can be null if a picture fails to load; addDropIcon handles that.
Sprite* DropMediator::makeIconPicture(Node* source) {
    const std::string& name = source->getName();
    for (const IconPicture& entry : kIconPictures) {
        if (name != entry.source) continue;
        if (entry.sourceStaysVisible) source->setVisible(true);
        return Sprite::create(entry.picture);
    }
    if (contains(name, "pan")) {
        // DIY petals: "pan3..." drags "huaban3_diy.png"; the petal stays in its dish.
        int number = name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[3])) ? name[3] - '0' : 0;
        char picture[32];
        std::snprintf(picture, sizeof picture, "huaban%d_diy.png", number);
        source->setVisible(true);
        return Sprite::create(picture);
    }
    auto* sprite = dynamic_cast<Sprite*>(source);
    if (sprite && (name == "bowl" || source->getUserString() == "frame")) return GameOther::cloneSpriteFrame(sprite);
    if (sprite) return GameOther::cloneSprite(sprite);
    // A plain node has no picture to copy: an empty icon of its size keeps the drag working.
    Sprite* empty = Sprite::create();
    empty->setContentSize(source->getContentSize());
    empty->setAnchorPoint(source->getAnchorPoint());
    return empty;
}

// Offset from icon to finger before tilt and window scale; callers subtract it, so a positive x
// and negative y put the icon up and left of the finger. With h = 100 the default is (40, -40): a
// touch at (300, 200) puts the icon at (260, 240) at scale 1. Longer names are tested first, since
// "shower2_spa" also contains "shower".
Vec2 DropMediator::pickGrabOffset(const std::string& name, Vec2 touch) {
    const Size& size = dropIcon->getContentSize();
    float w = size.width, h = size.height;
    if (contains(name, "xiufuye_spa")) return {0.5f * w, -0.2f * h};
    if (contains(name, "shower2_spa")) return {0.45f * w, -0.35f * h};
    if (contains(name, "shower")) return {0.3f * w, -0.35f * h};
    if (containsAny(name, {"baoshi4_mask", "puffbox5_mask", "jingyou2_mask"})) return {0, 0};
    if (containsAny(name, {"lemon1_mask", "lemon2_mask", "bitie3_mask", "pouch4_mask", "pouch_4_mask", "shizi"}))
        return {0.5f * w, -0.5f * w};
    if (containsAny(name, {"acne_needle3_mask", "shoutao3_spa", "niezi2_mask", "browclipper1"}))
        return {0.5f * w, -0.5f * w};
    if (containsAny(name, {"puff5_mask", "mianqian3_mask"})) return {0.5f * h, -0.5f * h};
    if (contains(name, "fangdajing")) {
        // The magnifier is invisible while dragged and keeps the point where it was grabbed.
        float big = GameOther::getWindowBigScale();
        dropReady = false;
        dropIcon->setVisible(false);
        return {(touch.x - dropIcon->getPositionX()) / big, (touch.y - dropIcon->getPositionY()) / big};
    }
    if (contains(name, "bolibang_diy")) return {0, -0.4f * h};
    return {0.4f * h, -0.4f * h};
}

void DropMediator::addDropIcon(Node* source, Vec2 touch) {
    removeDropIcon();
    if (!source) return;
    dragActive = true;
    Vec2 start = anchorOnMediator(source);
    Sprite* icon = makeIconPicture(source);
    // An empty sprite stands in for a picture that failed to load, so the calls below have a node
    // to work on.
    if (!icon) icon = Sprite::create();
    float small = GameOther::getWindowSmallScale();
    addChild(icon, 1);
    icon->setPosition(start);
    icon->setScale(small);
    // Must be set, with the icon already positioned, before pickGrabOffset, which reads the icon's
    // size and, for the magnifier, its position.
    dropIcon = icon;

    const std::string& name = source->getName();
    grabOffset = pickGrabOffset(name, touch);
    float angle = tiltFor(name);
    if (angle != 0) {
        // Adapts the offset to the tilt. At -30 degrees (40, -40) becomes about (20, -34.6); at
        // 180 the cosine is -1, so (0, -0.4h) flips to (0, 0.4h) and the icon hangs below the
        // finger.
        float radians = std::fabs(angle) * std::numbers::pi_v<float> / 180.0f;
        grabOffset.x *= std::sin(radians);
        grabOffset.y *= std::cos(radians);
    }
    // Skipped for the magnifier, whose offset step has just cleared dropReady; its icon stays at
    // the source until the first move.
    if (dropReady) {
        icon->runAction(RotateTo::create(0.2f, angle));
        Action* move = MoveTo::create(0.2f, touch - grabOffset * small);
        // The tag lets onDropMove and adsorbDropIcon cancel this move without stopping the
        // rotation.
        move->setTag(kPickUpMoveTag);
        icon->runAction(move);
    }
    icon->setLocalZOrder(5);
}

namespace {
// Despite its name it attaches nothing: the parent is only checked for null, and each caller adds
// the system with its own draw order. Null means no parent or a failed load, and callers then play
// no sound.
ParticleSystem* addParticles(Node* parent, const std::string& file, Vec2 position, float scale) {
    if (!parent) return nullptr;
    ParticleSystem* system = ParticleSystem::create(file);
    if (!system) return nullptr;
    system->setPosition(position);
    system->setScale(scale);
    system->setAutoRemoveOnFinish(true);  // one-shot bursts must not pile up in the room
    return system;
}
}  // namespace

ParticleSystem* DropMediator::yanhuaParticleEffect(Node* parent, Vec2 position, bool withSound) {
    ParticleSystem* system = addParticles(parent, "Untitled.plist", position, GameOther::getWindowSmallScale());
    if (!system) return nullptr;
    parent->addChild(system, 100);
    if (withSound) GameSoundManager::getInstance()->playEffect("buttonclothes.mp3");
    return system;
}

ParticleSystem* DropMediator::circleParticleEffect(Node* parent, Vec2 position, float scale) {
    ParticleSystem* system = addParticles(parent, GameOther::getPlatformPlist("bigstar"), position, scale);
    if (!system) return nullptr;
    parent->addChild(system, 100);
    GameSoundManager::getInstance()->playEffect("buttonclothes.mp3");
    return system;
}

ParticleSystem* DropMediator::ParticleEffect(Node* parent, Vec2 position, float scale, const std::string& name) {
    ParticleSystem* system = addParticles(parent, name + ".plist", position, scale);
    if (!system) return nullptr;
    // A global order ranks the burst across the scene, where the two effects above use order 100
    // only among the parent's children.
    system->setGlobalZOrder(100);
    parent->addChild(system);
    GameSoundManager::getInstance()->playEffect("buttonclothes.mp3");
    return system;
}
