/*
 * Decides whether a touch hits a node, skeleton, slot or bone, and supplies the tints, sprite
 * copies, fades and hint effects used around that. The node tests pass a visibility gate first,
 * then turn the world point into the node's own space and compare it with a box there; getIsSlot
 * and the bone test compare in world space instead. All members are static, so the flags and
 * containers defined here are one set shared by the whole process. The star effect needs a pair of
 * calls: starEffect retains its stars in starVector, and clearEffect fades them out and gives
 * those references back.
 */
#include "utils/GameOther.h"

#include <algorithm>
#include <cstdlib>

#include "action/Actions.h"
#include "base/Random.h"
#include "mediators/GameEffectLayer.h"
#include "render/Renderer.h"

using namespace qe;

Color3B GameOther::grayEx{80, 80, 80};

namespace {
Size windowSize() { return Director::getInstance()->getWinSize(); }
// Starts at (0, 0), so it is valid only in the node's own space: points and boxes must go through
// convertToNodeSpace before they are compared with it.
Rect contentRect(const Node* node) { return Rect(Vec2(), node->getContentSize()); }
}  // namespace

// Measured against a 768 x 1024 layout. A 1080 x 1920 window gives 1080 / 768 = 1.40625 here and
// 1920 / 1024 = 1.875 for the height, so the big scale is 1.875 and the small one 1.40625.
float GameOther::getWindwoWidthScale() { return windowSize().width / 768.0f; }
float GameOther::getWindwoHeightScale() { return windowSize().height / 1024.0f; }
float GameOther::getWindowBigScale() { return std::max(getWindwoWidthScale(), getWindwoHeightScale()); }
float GameOther::getWindowSmallScale() { return std::min(getWindwoWidthScale(), getWindwoHeightScale()); }

// Looks one level up only: a hidden grandparent does not close the gate, and a node without a
// parent passes on its own state. The parent's opacity is not asked either.
bool GameOther::passesGate(Node* node) {
    if (!node || !node->isVisible() || node->getOpacity() == 0) return false;
    Node* parent = node->getParent();
    return !parent || parent->isVisible();
}

// Unlike passesGate, this ignores the parent, so a node under a hidden parent can still be hit.
// skipCheck never lifts the null test, which lets callers use the node right after it.
bool GameOther::passesRectGate(Node* node, bool skipCheck) {
    return node && (skipCheck || (node->isVisible() && node->getOpacity() != 0));
}

// The size counts in whatever space `local` is in. After convertToNodeSpace, a size of 20 on a
// node drawn at scale 2 covers 40 points of the window; the bone test passes a world point and so
// gets a square in world units.
Rect GameOther::touchSquare(const Vec2& local, int size) {
    int half = size / 2;  // integer halving: an odd size reaches one point further right and up
    return Rect(local.x - half, local.y - half, static_cast<float>(size), static_cast<float>(size));
}

// Refuses nodes tinted exactly Color3B::gray(), the colour changeWhiteNodeToGRAY ends on, so a
// node that has finished that fade stops taking clicks here. The overload with `check` does not
// look at the tint.
bool GameOther::getIsClickNode(Node* node, const Vec2& point) {
    if (!passesGate(node) || node->getColor() == Color3B::gray()) return false;
    return contentRect(node).containsPoint(node->convertToNodeSpace(point));
}

// With `check` false only a null node is refused, so hidden and transparent nodes can be hit.
bool GameOther::getIsClickNode(Node* node, const Vec2& point, bool check) {
    if (!node || (check && !passesGate(node))) return false;
    return contentRect(node).containsPoint(node->convertToNodeSpace(point));
}

bool GameOther::getIsClickNodeUp(Node* node, const Vec2& point, bool check) { return getIsClickNode(node, point, check); }

bool GameOther::getIsClickRectVec2(Node* node, const Vec2& point, int size) {
    if (!passesGate(node)) return false;
    Vec2 anchor = node->getAnchorPointInPoints();
    // The square hangs to the right of and below the anchor point, whatever the node's content
    // size. With the anchor at (50, 50) and size 20 it spans x 50 to 70 and y 30 to 50.
    Rect square(anchor.x, anchor.y - size, static_cast<float>(size), static_cast<float>(size));
    return square.containsPoint(node->convertToNodeSpace(point));
}

bool GameOther::getIsClickRectNode(Node* node, const Vec2& point, int size, bool skipCheck) {
    if (!passesRectGate(node, skipCheck)) return false;
    return touchSquare(node->convertToNodeSpace(point), size).intersectsRect(contentRect(node));
}

bool GameOther::getIsClickRectNodeSizeScale(Node* node, const Vec2& point, int size, bool skipCheck) {
    if (!passesRectGate(node, skipCheck)) return false;
    // The target is a fixed 5 x 5 patch at the node's lower left corner, independent of its
    // content size. A touch at local (-18, 0) with size 40 spans x -38 to 22 and still reaches it.
    return touchSquare(node->convertToNodeSpace(point), size).intersectsRect(Rect(0, 0, 5, 5));
}

bool GameOther::getIsClickRectNodeScale(Node* node, const Vec2& point, int size, bool skipCheck) {
    if (!passesRectGate(node, skipCheck)) return false;
    const Size& s = node->getContentSize();
    // Covers the second quarter of each axis, so its upper right corner is the node's centre: a
    // 200 x 100 node is hit at x 50 to 100 and y 25 to 50.
    Rect quarter(s.width * 0.25f, s.height * 0.25f, s.width * 0.25f, s.height * 0.25f);
    return touchSquare(node->convertToNodeSpace(point), size).intersectsRect(quarter);
}

bool GameOther::getIsChildClickNode(Node* parent, const Vec2& point) {
    if (!parent) return false;
    for (size_t i = 0; i < parent->getChildrenCount(); ++i) {
        // Together with passesGate on the child, this extends the visibility test up to the
        // grandparent of the children, one level more than getIsClickNode has by itself.
        Node* grand = parent->getParent();
        if (!parent->isVisible() || parent->getOpacity() == 0 || (grand && !grand->isVisible())) return false;
        Node* child = parent->getChildren()[i];
        // A hit on a child named "noclick" does not end the search, so a later sibling under the
        // same point can still answer true.
        if (getIsClickNode(child, point) && child->getName() != "noclick" && child->getParent()->isVisible())
            return true;
    }
    return false;
}

// Draws the sprite's whole texture into the caller's render texture and reads back the alpha of
// the one pixel under the point, so transparent parts of a picture do not count as hits. The
// rectangle test comes first and spares the draw and the read-back for points outside.
bool GameOther::getIsClickNodeByColor(Sprite* sprite, const Vec2& point, RenderTexture* renderTexture) {
    if (!getIsClickNode(sprite, point) || !renderTexture || !sprite->getTexture()) return false;
    Vec2 local = sprite->convertToNodeSpace(point);
    unsigned column = static_cast<unsigned>(local.x);
    // Node space has y growing upward while rows count from the top: at height 50, a local y of 20
    // is row 30.
    unsigned row = static_cast<unsigned>(sprite->getContentSize().height - local.y);

    RefPtr<Sprite> copy = Sprite::createWithTexture(sprite->getTexture());
    // Half the size as position puts a centre-anchored copy's lower left corner on the render
    // texture's origin, so texture pixels and image pixels line up.
    copy->setPosition(copy->getContentSize().width / 2, copy->getContentSize().height / 2);
    renderTexture->begin();
    copy->visit();
    renderTexture->end();

    RefPtr<Image> image;
    image.reset(renderTexture->newImage());
    image->release();  // newImage hands over its own reference; the handle keeps one
    // The copy's width also serves as the image's row length in the index below, so the render
    // texture has to be as wide as the sprite's texture.
    unsigned width = static_cast<unsigned>(copy->getContentSize().width);
    // A point on the bottom or right edge falls one past the picture: clamp it to the last pixel.
    column = std::min(column, width > 0 ? width - 1 : 0u);
    row = std::min(row, image->getHeight() > 0 ? static_cast<unsigned>(image->getHeight()) - 1 : 0u);
    // Four bytes per pixel with alpha last. Column 10 of row 30 at width 100 gives (30 * 100 + 10)
    // * 4 + 3 = 12043. An index beyond the data reads as transparent, hence as a miss.
    size_t index = (static_cast<size_t>(row) * width + column) * 4 + 3;
    uint8_t alpha = index < image->getDataLen() ? image->getData()[index] : 0;
    // Comes after the pixel is read, and leaves the caller's texture empty instead of holding this
    // copy.
    renderTexture->clear(Color4B(0, 0, 0, 0));
    return alpha != 0;
}

bool GameOther::getIsSkeletonkNode2(SkeletonNode* skeleton, const Vec2& point) {
    if (!passesGate(skeleton)) return false;
    // A fixed box around the skeleton's origin, x from -240 to 260 and y from -350 to 251,
    // whatever the skeleton's pose or size.
    return Rect(-240, -350, 500, 601).containsPoint(skeleton->convertToNodeSpace(point));
}

bool GameOther::getIsSkeletonkNode(SkeletonNode* skeleton, const Vec2& point) {
    if (!passesGate(skeleton)) return false;
    // Only the size of the bounding box is used, not its origin, so the tested area runs right and
    // up from the skeleton's own origin.
    const Size& box = skeleton->getBoundingBox().size;
    return Rect(Vec2(), box).containsPoint(skeleton->convertToNodeSpace(point));
}

bool GameOther::getIsSkeletonAttachmentNode(SkeletonNode* skeleton, const Vec2& centre, const Attachment* attachment,
                                            const Vec2& point) {
    if (!skeleton || !attachment) return false;
    // `centre` has to be in the skeleton's space, since the point is converted to that space.
    // Visibility is not tested here.
    Rect box(centre.x - attachment->width / 2, centre.y - attachment->height / 2, attachment->width, attachment->height);
    return box.containsPoint(skeleton->convertToNodeSpace(point));
}

bool GameOther::getIsSlot(SkeletonNode* skeleton, Slot* slot, const Vec2& point) {
    if (!skeleton || !slot) return false;
    const Attachment* attachment = slot->getAttachment();
    if (!attachment || attachment->type == Attachment::Type::Other) return false;
    Vec2 w = skeleton->convertBoneToWorldSpace(&slot->getBone());
    // Centred on the bone sideways but rising from it: a 60 x 100 attachment on a bone at world
    // (300, 200) is hit at x 270 to 330 and y 200 to 300. The attachment's size is used unscaled.
    Rect box(w.x - attachment->width / 2, w.y, attachment->width, attachment->height);
    return box.containsPoint(point);
}

// Nothing is converted here, so `centre` and `point` must already share one space.
bool GameOther::getIsSlot2(Slot* slot, const Vec2& centre, const Vec2& point) {
    const Attachment* attachment = slot ? slot->getAttachment() : nullptr;
    if (!attachment || attachment->type != Attachment::Type::Region) return false;
    // Widened by 150 on the left only. For a width of 100 around x 400 the box starts at 400 - 50
    // - 150 = 200 and is 250 wide, so the right edge stays at 450.
    Rect box(centre.x - attachment->width / 2 - 150, centre.y - attachment->height / 2, attachment->width + 150,
             attachment->height);
    return box.containsPoint(point);
}

bool GameOther::getIsBoneClickRectNode(ui::Bone* bone, ui::Armature* armature, const Vec2& point, int size) {
    if (!bone || !armature || !bone->isVisible() || bone->getOpacity() == 0) return false;
    Rect display = bone->getDisplayBoundingBox();
    float small = getWindowSmallScale();
    // The origin goes through the armature's transform, but the size is multiplied by the window's
    // small scale and not by the armature's own.
    Rect box(armature->convertToWorldSpace(display.origin), display.size * small);
    return touchSquare(point, size).intersectsRect(box);
}

bool GameOther::getIsClickNodes(Node* moving, Node* target, bool check) {
    if (!moving || !target || (check && !passesGate(moving))) return false;
    Node* parent = moving->getParent();
    // A position is relative to the parent, so the parent does the conversion to world space;
    // without a parent it is taken as world already. `check` gates the moving node only, never the
    // target.
    Vec2 world = parent ? parent->convertToWorldSpace(moving->getPosition()) : moving->getPosition();
    Vec2 p = target->convertToNodeSpace(world);
    const Size& s = moving->getContentSize();
    Rect box(p.x - s.width / 2, p.y - s.height / 2, s.width, s.height);
    return box.intersectsRect(contentRect(target));
}

bool GameOther::getIsClickNodes(Node* moving, Node* target, float scale, bool check) {
    if (!moving || !target || (check && !passesGate(moving))) return false;
    Node* parent = moving->getParent();
    Vec2 world = parent ? parent->convertToWorldSpace(moving->getPosition()) : moving->getPosition();
    Vec2 p = target->convertToNodeSpace(world);
    float ws = getWindwoWidthScale(), hs = getWindwoHeightScale();
    auto box = [&](Vec2 centre, const Size& s) {
        return Rect(centre.x - s.width * 0.5f * scale, centre.y - s.height * 0.5f * scale, s.width * ws * scale,
                    s.height * hs * scale);
    };
    return box(p, moving->getContentSize()).intersectsRect(box(target->getPosition(), target->getContentSize()));
}

// Multiplies the scales from the node itself up to the root, not just to its parent: 0.5 inside a
// parent of 2 under a root of 1 gives 1. A null node gives (1, 1).
Vec2 GameOther::getNodeToParentScale(Node* node) {
    Vec2 scale(1, 1);
    for (Node* n = node; n; n = n->getParent()) {
        scale.x *= n->getScaleX();
        scale.y *= n->getScaleY();
    }
    return scale;
}

void GameOther::changeWhiteNodeToGRAY(Node* node) {
    if (!node) return;
    auto fade = [](Node* n) {
        // Setting white first makes the tint run from white whatever colour the node had. Direct
        // children get a fade of their own; deeper descendants are left as they are.
        n->setColor(Color3B::white());
        n->runAction(TintTo::create(0.4f, Color3B::gray()));
    };
    fade(node);
    for (Node* child : node->getChildren()) fade(child);
}

void GameOther::changeGRAYNodeToWhite(Node* node) {
    if (!node) return;
    auto brighten = [](Node* n) {
        n->setColor(Color3B::gray());
        n->runAction(TintTo::create(1.0f, Color3B::white()));
    };
    brighten(node);
    for (Node* child : node->getChildren()) brighten(child);
}

void GameOther::setGray(Node* node) {
    if (node) node->setColor(grayEx);
}

void GameOther::setWhite(Node* node) {
    if (node) node->setColor(Color3B::white());
}

// An exact comparison with grayEx, so a node halfway through a tint does not count, and null reads
// as not gray.
bool GameOther::isGray(Node* node) { return node && node->getColor() == grayEx; }

// Depth first with the root included. Where a tag occurs twice, the earlier child's whole subtree
// wins over a later sibling. seekNodeByName walks the same way.
Node* GameOther::seekNodeByTag(Node* root, int tag) {
    if (!root) return nullptr;
    if (root->getTag() == tag) return root;
    for (Node* child : root->getChildren())
        if (Node* found = seekNodeByTag(child, tag)) return found;
    return nullptr;
}

Node* GameOther::seekNodeByName(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (Node* child : root->getChildren())
        if (Node* found = seekNodeByName(child, name)) return found;
    return nullptr;
}

std::string GameOther::getPlatformPlist(const std::string& name) { return name + "_android" + ".plist"; }

// Only the prefix's length matters, its letters are not compared. "item12" with "item" gives 12; a
// text no longer than the prefix, or one without digits there, gives 0, which cannot be told from
// a real 0.
int GameOther::getStrNumber(const std::string& text, const std::string& prefix) {
    if (prefix.size() >= text.size()) return 0;
    return atoi(text.c_str() + prefix.size());
}

Image* GameOther::createImageFromSprite(Sprite* sprite) {
    if (!sprite) return nullptr;
    SpriteFrame* frame = sprite->getSpriteFrame();
    if (!frame) {
        Image* empty = Image::create();
        // Takes a reference for the caller, matching the one newImage hands over below, so the
        // result is released the same way on both paths.
        empty->retain();
        return empty;
    }
    RefPtr<Sprite> copy = Sprite::createWithSpriteFrame(frame);
    copy->setAnchorPoint(Vec2());
    const Size& s = copy->getContentSize();
    // At least 1 x 1, because a side below one point would be cut to 0 by the cast.
    RefPtr<RenderTexture> rt = RenderTexture::create(std::max(1, static_cast<int>(s.width)), std::max(1, static_cast<int>(s.height)));
    rt->begin();
    copy->visit();
    rt->end();
    return rt->newImage();
}

// ---- guides and sprite helpers ----------------------------------------------------------

std::array<int, 15> GameOther::macheItems{1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
std::vector<std::array<int, 2>> GameOther::macheIndexVector;
// Only starting values: nothing in this class sets the flags back, so what one room writes stays
// until something overwrites it.
bool GameOther::spaToufa = false, GameOther::spaMianmo = false, GameOther::spaYandai = false,
     GameOther::spaHaitou = false, GameOther::spaQueban = false;
std::array<bool, 6> GameOther::spaFengci{}, GameOther::spaFengci2{};
std::array<bool, 12> GameOther::spaZamei{};
bool GameOther::isFormSpa = false;
std::array<int, 6> GameOther::mianmos{};
std::array<int, 11> GameOther::duihua{};
float GameOther::jiejingPosx = 0;
bool GameOther::isPlay = false;
bool GameOther::isMenuTouch = true;
// A raw pointer that holds no reference by itself, unlike the entries of starVector.
Sprite* GameOther::listTouchingNode = nullptr;
std::unordered_map<Sprite*, SpriteFrame*> GameOther::listSpriteFrameMap;
std::vector<Sprite*> GameOther::starVector;

namespace {

// Leaves out opacity, flips and visibility; callers that want those copy them separately.
void copyLook(Node* from, Node* to) {
    to->setTag(from->getTag());
    to->setName(from->getName());
    to->setRotation(from->getRotation());
    to->setPosition(from->getPosition());
    to->setAnchorPoint(from->getAnchorPoint());
    to->setScale(from->getScaleX(), from->getScaleY());
    to->setColor(from->getColor());
}

// A copy of a sprite's whole texture, or of what it shows when `asFrame`.
Sprite* spriteOf(Sprite* source, bool asFrame) {
    if (asFrame) {
        Sprite* copy = Sprite::createWithSpriteFrame(source->getSpriteFrame());
        // The mark survives on the copy, so when that copy is later a direct child of a cloned
        // sprite, cloneFrameChildren rebuilds it from its frame and not from the whole texture.
        if (copy) copy->setUserString("frame");
        return copy;
    }
    return Sprite::createWithTexture(source->getTexture());
}

// Children of `source` into `copy`, visible ones only, down to `levels` more levels.
void cloneFrameChildren(Sprite* source, Sprite* copy, int level) {
    for (Node* child : source->getChildren()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        // Skipping a child drops its whole subtree, even where sprites sit beneath a plain node.
        if (!sprite || !sprite->isVisible()) continue;
        bool asFrame = level == 1 && sprite->getUserString().find("frame") != std::string::npos;
        Sprite* c = spriteOf(sprite, asFrame);
        if (!c) continue;
        copyLook(sprite, c);
        c->setOpacity(sprite->getOpacity());
        if (level > 1) c->setFlippedX(sprite->isFlippedX());
        copy->addChild(c);
        // Called with level 1 for the children, this copies children, grandchildren and
        // great-grandchildren, then stops.
        if (level < 3) cloneFrameChildren(sprite, c, level + 1);
    }
}

// Linear between the bounds: low -10, high 110 and a unit value of 0.25 give 20.
float uniform(float low, float high) { return low + Random::unit() * (high - low); }

}  // namespace

// Copies the whole texture and one level of visible sprite children. The position and opacity of
// the sprite itself are not carried over, so the caller has to place the copy.
Sprite* GameOther::cloneSprite(Sprite* sprite) {
    if (!sprite) return nullptr;
    Sprite* copy = Sprite::createWithTexture(sprite->getTexture());
    copy->setRotation(sprite->getRotation());
    copy->setFlippedX(sprite->isFlippedX());
    copy->setFlippedY(sprite->isFlippedY());
    copy->setAnchorPoint(sprite->getAnchorPoint());
    copy->setName(sprite->getName());
    copy->setColor(sprite->getColor());
    copy->setTag(sprite->getTag());
    copy->setScale(sprite->getScaleX(), sprite->getScaleY());
    for (Node* child : sprite->getChildren()) {
        auto* childSprite = dynamic_cast<Sprite*>(child);
        if (!childSprite || !childSprite->isVisible()) continue;
        Sprite* c = Sprite::createWithTexture(childSprite->getTexture());
        copyLook(childSprite, c);
        copy->addChild(c);
    }
    return copy;
}

Sprite* GameOther::cloneSpriteFrame(Sprite* sprite) {
    if (!sprite) return nullptr;
    Sprite* copy = spriteOf(sprite, true);
    // An empty sprite stands in when the frame yields no copy, so null comes back only for a null
    // argument. The top sprite's scale, colour, tag and position are not copied.
    if (!copy) return Sprite::create();
    copy->setRotation(sprite->getRotation());
    copy->setFlippedX(sprite->isFlippedX());
    copy->setFlippedY(sprite->isFlippedY());
    copy->setAnchorPoint(sprite->getAnchorPoint());
    copy->setName(sprite->getName());
    copy->setOpacity(sprite->getOpacity());
    cloneFrameChildren(sprite, copy, 1);
    return copy;
}

void GameOther::toolsFadeOut(Node* node, float duration, std::function<void()> callback) {
    if (!node) return;
    node->runAction(Sequence::create(FadeOut::create(duration), CallFunc::create([node, callback] {
        // Hidden first, then opaque again, so the reset never shows and a later setVisible(true)
        // is enough to bring the node back. The callback runs last and sees that final state.
        node->setVisible(false);
        node->setOpacity(255);
        if (callback) callback();
    })));
}

void GameOther::toolsFadeIn(Node* node, float duration, std::function<void()> callback) {
    if (!node) return;
    // Transparent before visible, so the node does not flash at full opacity before the fade
    // begins.
    node->setOpacity(0);
    node->setVisible(true);
    node->runAction(Sequence::create(FadeIn::create(duration), CallFunc::create([callback] {
        if (callback) callback();
    })));
}

void GameOther::addHand(const Vec2& from, const Vec2& to, Node* parent, int repeatForever) {
    if (!parent) return;
    Sprite* hand = Sprite::create("xiaoshou1.png");
    hand->setScale(hand->getScaleX() * 0.7f, hand->getScaleY() * 0.7f);
    parent->addChild(hand);
    hand->setGlobalZOrder(2);
    hand->setName("xiaoshou");
    const Size& s = hand->getContentSize();
    // Shifts the hand right and down so that its upper left part points at the spot. A 100 x 100
    // picture for (200, 300) is centred at (250, 250); at scale 0.7 it spans 215 to 285 on both
    // axes. Both points are in the parent's space.
    Vec2 start(from.x + s.width * 0.5f, from.y - s.height * 0.5f);
    Vec2 end(to.x + s.width * 0.5f, to.y - s.height * 0.5f);
    hand->setPosition(start);
    hand->setOpacity(0);
    // Builds a new sequence on each call, so the two passes do not share an action object. Place
    // runs once the hand has faded out, which hides the jump back. One pass takes 0.8 * 3 + 0.6 =
    // 3 seconds.
    auto pass = [&] {
        return Sequence::create(FadeIn::create(0.8f), MoveTo::create(0.8f, end), FadeOut::create(0.8f),
                                Place::create(start), DelayTime::create(0.6f));
    };
    if (repeatForever != 0) {
        hand->setName("xiaoshou1");
        // One round lasts 0.6 + 3 + 3 + 3 = 9.6 seconds and the hand stays until someone removes
        // it; the other branch removes it after 6.6 seconds.
        hand->runAction(RepeatForever::create(
            Sequence::create(FadeIn::create(0.6f), pass(), pass(), DelayTime::create(3.0f))));
    } else {
        hand->runAction(Sequence::create(FadeIn::create(0.6f), pass(), pass(), RemoveSelf::create()));
    }
}

void GameOther::removeTagged(int tag) {
    GameEffectLayer* layer = GameEffectLayer::_s_instance;
    if (!layer) return;
    std::vector<Node*> found;
    for (Node* child : layer->getChildren())
        if (child->getTag() == tag) found.push_back(child);
    // Removal changes the layer's child list, so the matches are gathered first and removed
    // outside the loop over it.
    for (Node* child : found) child->removeFromParent();
}

void GameOther::removeHand() { removeTagged(1234); }
void GameOther::removeArrow() { removeTagged(1234); }

void GameOther::starEffect(Node* node, const std::string& fileName, int /*spare*/, float margin) {
    if (!node) return;
    float s = getWindowSmallScale();
    const Size& area = node->getContentSize();
    for (int i = 0; i < 30; ++i) {
        Sprite* star = Sprite::create(fileName);
        node->addChild(star);
        star->setScale(s);
        star->setPosition(uniform(-margin, area.width + margin), uniform(-margin, area.height + margin));
        star->setRotation(static_cast<float>(Random::intIn(0, 359)));
        star->setOpacity(0);
        star->runAction(FadeIn::create(0.5f));
        // About one star in three spins, at 15 degrees per 0.2 seconds. The spin, the fade and the
        // pulse are separate actions running side by side.
        if (Random::intIn(1, 3) == 1) star->runAction(RepeatForever::create(RotateBy::create(0.2f, 15)));
        float d = uniform(0.4f, 1.0f);
        bool wide = Random::intIn(0, 1) == 1;
        float low = wide ? s * 0.3f : s * 0.1f, high = wide ? s : s * 0.8f;
        star->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(d, low), ScaleTo::create(d, high))));
        // Keeps the pointer in starVector valid even if the node and its children go away before
        // clearEffect.
        star->retain();
        starVector.push_back(star);
    }
}

void GameOther::clearEffect() {
    while (!starVector.empty()) {
        Sprite* star = starVector.back();
        starVector.pop_back();
        // Ends the endless pulse and spin, and a fade-in still under way, which would work against
        // the fade-out.
        star->stopAllActions();
        star->runAction(Sequence::create(FadeOut::create(0.5f), RemoveSelf::create()));
        // Gives back starEffect's reference last; until RemoveSelf runs, the parent's own
        // reference keeps an attached star alive for its fade.
        star->release();
    }
}
