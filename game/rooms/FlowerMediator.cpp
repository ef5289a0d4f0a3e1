// FlowerMediator: the fairy's arrival and greeting, the conjured outline and its tool bar, piece
// drops tested on the piece's own pixels, the completion chain, the carriage reward and spinning.
#include "rooms/FlowerMediator.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "action/Actions.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "base/Random.h"
#include "core/Director.h"
#include "layout/UIScrollView.h"
#include "mediators/GameReaderManager.h"
#include "mediators/GameSoundManager.h"
#include "scene/ParticleSystem.h"
#include "shell/BarDialog.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "shell/StartScene.h"
#include "state/SpineNode.h"
#include "utils/GameOther.h"

using namespace qe;

// Runs a puzzle room in which one of three flowers, drawn at random, is assembled from pieces
// dragged out of a tool bar. onRun builds the bars and starts the fairy; her landing leads to a
// bubble or straight to the spell, and the spell's end raises the bar. Touches then pick up an
// icon, test it against the matching piece under the finger and count placements, and the last one
// starts the timed reward chain. When the hint hand has gone, the same touch handlers spin the
// flower. _touchEnabled, childTouchMode and _spinMode decide what a touch may do at each stage.
FlowerMediator* FlowerMediator::flowerMediatorInstance = nullptr;

namespace {

// One row per flower. The name serves three times: as the child of "huaduo", as the prefix of the
// piece nodes and as the prefix of the tool bar pictures. The last field names the child of
// "litihuaduo" that gets spun.
struct FlowerKind {
    const char* name;
    int pieces;
    const char* finished;
};
// The row number is _flowerKind. The limit of three rows is also written into kindName, pieceCount
// and the random draw in onRun, so a new row needs all of them changed.
const FlowerKind kKinds[] = {{"baihe", 9, "baihe_1"}, {"yingsu", 8, "yingsu_1"}, {"sangrancha", 10, "sangrancha_1"}};

// Carriage categories in the order the flowers unlock them (three items each in macheItems).
const char* const kRewardPictures[] = {"chuanglian%d_gongjulan.png", "cheshen%d_gongjulan.png",
                                       "cheding%d_gongjulan.png", "chejia%d_gongjulan.png",
                                       "chelun%d_gongjulan.png"};

constexpr int kBodyTrack = 0, kTalkTrack = 1, kSpellTrack = 2, kFinishSpellTrack = 3;
constexpr float kBarDrop = 400;  // design points, scaled with the bar
constexpr float kBubbleDrop = 300;
// A piece is taken from the bar as a tray item is: held 0.3 s, or pulled 40 up within 50 sideways.
constexpr ButtonMediator::PickUpGesture kPieceGesture{0.3f, 40, 50};
const char* const kTrailKey = "updateLizi";
const Vec2 kHandStart(393, 516);
const BezierConfig kHandPath{Vec2(193, 616), Vec2(393, 816), Vec2(593, 616)};

std::string numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// File numbers start at 1 while indexes start at 0: kind 1 with index 0 gives
// "yingsu1_gongjulan.png".
std::string iconPicture(int kind, int i) { return std::string(kKinds[kind].name) + std::to_string(i + 1) + "_gongjulan.png"; }

void setMusicVolume(float volume) { AudioEngine::getInstance()->setBackgroundMusicVolume(volume); }

// Slot 0 holds the tool bar, 1 the button panel and 3 the greeting bubble. A null clears the slot,
// which dialogOver does before it removes the bubble.
void registerPanel(size_t slot, Node* node) {
    if (GameMain::gameMainInstance) GameMain::gameMainInstance->uiNodes[slot] = node;
}

}  // namespace

// An index outside the table gives an empty name here and zero pieces below, so callers need no
// range check of their own.
const char* FlowerMediator::kindName(int kind) { return kind >= 0 && kind < 3 ? kKinds[kind].name : ""; }
int FlowerMediator::pieceCount(int kind) { return kind >= 0 && kind < 3 ? kKinds[kind].pieces : 0; }

// Finds the first zero flag, category by category. With the first three flags set the answer is
// category 1, item 0, which is flag 1 * 3 + 0 = 3. With all fifteen set there is nothing left to
// win and showItem skips the reward picture.
std::optional<std::pair<int, int>> FlowerMediator::nextCarriageItem() {
    for (int category = 0; category < 5; ++category)
        for (int item = 0; item < 3; ++item)
            if (GameOther::macheItems[static_cast<size_t>(category * 3 + item)] == 0) return std::make_pair(category, item);
    return std::nullopt;
}

FlowerMediator::FlowerMediator() { gesture = kPieceGesture; }

FlowerMediator::~FlowerMediator() {
    // The comparison keeps a room that is going away from wiping the pointer of another room that
    // has since taken its place.
    if (flowerMediatorInstance == this) flowerMediatorInstance = nullptr;
}

// ---- entering and leaving ------------------------------------------------------------------

void FlowerMediator::onEnter() {
    // Touches stay off until the greeting bubble opens or, without a greeting, until the tool bar
    // has risen.
    _touchEnabled = false;
    if (!_built) onRun();  // the room is built once, whatever re-enters it
    ButtonMediator::onEnter();
}

void FlowerMediator::onExit() {
    if (flowerMediatorInstance == this) flowerMediatorInstance = nullptr;
    ButtonMediator::onExit();
}

// Without a stage node the layer itself stands in, so callers can add children without a null
// check. The cast is needed because this const method hands out a node that may be changed.
Node* FlowerMediator::stage() const { return playerNode ? playerNode : const_cast<FlowerMediator*>(this); }

// The bar is scaled by the window's width: 400 points would leave a wide window's bar in sight.
float FlowerMediator::barDrop() const { return kBarDrop * (_toolbar ? _toolbar->getScaleY() : 1.0f); }

Size FlowerMediator::stageSize() const {
    return playerNode ? playerNode->getContentSize() : Director::getInstance()->getWinSize();
}

void FlowerMediator::onRun() {
    _built = true;
    _toolbar = GameReaderManager::getNodeReaderFile("huaduo_gongjulan.csb", "bottom", 2);
    addChild(_toolbar);
    setReaderUINode(_toolbar);
    registerPanel(0, _toolbar);
    flowerMediatorInstance = this;
    _toolbar->setPositionY(_toolbar->getPositionY() - barDrop());
    BubbleSession::hideArrow();

    _flowerKind = Random::intIn(0, 2);
    qe::debug("FlowerMediator: the fairy conjures \"%s\"", kindName(_flowerKind));
    if (!playerNode) qe::log("FlowerMediator: no stage node; the flower room shows only its bars");
    if (!kindNode()) qe::log("FlowerMediator: huaduo.csb has no \"huaduo/%s\"", kindName(_flowerKind));
    initAnimation();

    _buttonPanel = GameReaderManager::getNodeReaderFile("huaduo_ui.csb", "left_center", 2);
    addChild(_buttonPanel);
    registerPanel(1, _buttonPanel);
    float w = stageSize().width;
    _buttonPanel->setPositionX(_buttonPanel->getPositionX() + w);
    if (GameOther::duihua[GameOther::kFlowerClosing])
        _buttonPanel->runAction(EaseBackOut::create(MoveBy::create(1.0f, Vec2(-w, 0))));
    // Greeted before: the arrow is there at once, without its pop-in.
    if (GameOther::duihua[GameOther::kFlowerGreeting] == 1 && MenuLayer::rightMenuSprite)
        MenuLayer::rightMenuSprite->setVisible(true);
}

// ---- the fairy -------------------------------------------------------------------------------

void FlowerMediator::initAnimation() {
    _fairy = SpineNode::createWithFile("huajingling.json", "huajingling.atlas", 1.0f);
    if (!_fairy || !_fairy->hasSkeleton()) qe::log("FlowerMediator: the fairy \"huajingling\" cannot be loaded");
    if (!_fairy) return;
    stage()->addChild(_fairy);
    _fairy->update(0);
    _fairy->setAnimation(kBodyTrack, "daiji", true);
    _fairy->setCompleteListener([this](int track) { onFairyComplete(track); });
    flyIn([this] {
        if (GameOther::duihua[GameOther::kFlowerGreeting] == 0) {
            GameOther::duihua[GameOther::kFlowerGreeting] = 1;
            BubbleSession::hideArrow();
            openBubble(BarDialog::create(4, 1), kGreetingTouch);
            registerPanel(3, _dialog.get());
            _touchEnabled = true;  // the taps go to the bubble
        } else {
            childTouchMode = kTrayTouch;
            conjure();
        }
    });
}

// From the middle of the stage along the fairy's spline, 3 s.
void FlowerMediator::flyIn(std::function<void()> then) {
    // With no fairy the follow-up step still runs, at once, so whatever waits for her landing is
    // not lost.
    if (!_fairy) {
        if (then) then();
        return;
    }
    Size size = stageSize();
    // The start is set afresh because she may be off to the right from an earlier exit. The spline
    // points are offsets from here, so she lands 150 left of and 200 below this spot.
    _fairy->setPosition(size.width / 2, size.height / 2 - 50);
    std::vector<Vec2> path = {Vec2(0, 0), Vec2(-200, -300), Vec2(-300, -400), Vec2(-150, -200)};
    _fairy->runAction(Sequence::create(CardinalSplineBy::create(3.0f, path, 0), CallFunc::create(std::move(then))));
}

// The spell: "shifa" once, the outline fades in with sparkles; the bar follows when it is over.
void FlowerMediator::conjure() {
    bool casting = false;
    if (_fairy) {
        // Ends the idle loop and any talking loop left from the bubble. onFairyComplete puts the
        // idle back when the spell is over.
        _fairy->clearTracks();
        casting = _fairy->addAnimation(kSpellTrack, "shifa", false);
        if (!casting) qe::log("FlowerMediator: the fairy has no \"shifa\"");
    }
    if (!casting) onFairyComplete(kSpellTrack);  // the bar must come up all the same
    // Runs on its own clock, not on the fairy's animation, so the outline appears even when no
    // spell could be cast.
    runAction(Sequence::create(DelayTime::create(2.6f), CallFunc::create([this] {
        GameOther::toolsFadeIn(kindNode(), 2.0f, nullptr);
        shouLizi();
    })));
}

void FlowerMediator::onFairyComplete(int track) {
    if (track == kSpellTrack) {
        if (_fairy) _fairy->addAnimation(kBodyTrack, "daiji", true);
        createHuaduoCell();
        if (_fairy) _fairy->runAction(EaseBackIn::create(MoveBy::create(2.0f, Vec2(stageSize().width / 2, 0))));
        _toolbar->runAction(Sequence::create(MoveBy::create(0.4f, Vec2(0, barDrop())), CallFunc::create([this] {
            BubbleSession::musicBack();
            _touchEnabled = true;
        })));
    } else if (track == kFinishSpellTrack && _fairy) {
        _fairy->addAnimation(kBodyTrack, "daiji", true);
    }
}

void FlowerMediator::speakerNextLine() {
    if (!_fairy) return;
    // Without this the idle loop would go on playing under the talking one. The talk then loops
    // until conjure clears the tracks.
    _fairy->clearTracks();
    _fairy->addAnimation(kTalkTrack, "shuohua", true);
}

void FlowerMediator::shouLizi() {
    GameSoundManager::getInstance()->playEffect("magic1.mp3");
    auto* sparkles = ParticleSystem::create("dressunlock.plist");
    sparkles->setPosition(402, 129.5f);
    sparkles->setGlobalZOrder(100);
    // stopSystem ends the emission after the 2 s climb from 129.5 to 802.5; the node goes away by
    // itself once the last sparkles have died. The climb lasts as long as the outline's fade.
    sparkles->setAutoRemoveOnFinish(true);
    stage()->addChild(sparkles);
    sparkles->runAction(
        Sequence::create(MoveBy::create(2.0f, Vec2(0, 673)), CallFunc::create([sparkles] { sparkles->stopSystem(); })));
}

// ---- speech bubbles ------------------------------------------------------------------------

void FlowerMediator::openBubble(BarDialog* bubble, int mode) { _dialog.open(bubble, mode); }

void FlowerMediator::closingDialogueOpened(BarDialog* bubble) { _dialog.adopt(bubble); }

bool FlowerMediator::onTouchBeganChlid(Touch*) {
    _dialog.tap();
    return true;
}

void FlowerMediator::dialogOver(int over) {
    BarDialog* bubble = _dialog.end();
    if (!bubble) return;
    if (over == 0) {
        _touchEnabled = false;
        BubbleSession::leave(bubble, kBubbleDrop, [this] {
            GameSoundManager::getInstance()->stopAllEffect();  // the music comes back with the bar
            registerPanel(3, nullptr);
            childTouchMode = kTrayTouch;
            BubbleSession::showArrow();
            conjure();
        });
        return;
    }
    _touchEnabled = true;
    GameScene::setLoading(GameScene::gameScene, _toCarriage ? houseMache : houseSelect, 0);
    childTouchMode = kTrayTouch;
}

// ---- the tool bar ----------------------------------------------------------------------------

Node* FlowerMediator::kindNode() const {
    // Looked up afresh on each call, so no pointer is kept to nodes the stage owns. Any missing
    // level gives null, which the lookups built on this one pass on.
    Node* flowers = playerNode ? playerNode->getChildByName("huaduo") : nullptr;
    return flowers ? flowers->getChildByName(kindName(_flowerKind)) : nullptr;
}

Node* FlowerMediator::kindChild(const char* name) const {
    Node* kind = kindNode();
    return kind ? kind->getChildByName(name) : nullptr;
}

// Node names count from 1: kind 0 with index 8 looks for "baihe9". A node that is not a sprite
// counts as missing.
Sprite* FlowerMediator::pieceNode(int index) const {
    Node* pieces = kindChild("pinhuaduo");
    return pieces ? dynamic_cast<Sprite*>(pieces->getChildByName(kindName(_flowerKind) + std::to_string(index + 1)))
                  : nullptr;
}

Node* FlowerMediator::finishedFlower() const {
    Node* done = kindChild("litihuaduo");
    return done ? done->getChildByName(kKinds[_flowerKind].finished) : nullptr;
}

void FlowerMediator::createHuaduoCell() {
    if (_pieceBox) return;  // built once per visit
    Node* area = _toolbar->getChildByName("quyu_gongjulan");
    if (!area) {
        qe::log("FlowerMediator: huaduo_gongjulan.csb has no \"quyu_gongjulan\"");
        return;
    }
    Size areaSize = area->getContentSize();
    _tableView = ui::ScrollView::create();
    _tableView->setContentSize(areaSize);
    _tableView->setScrollBarEnabled(false);
    _tableView->setDirection(ui::ScrollView::Direction::Horizontal);
    _tableView->setBounceEnabled(true);
    // The layer must see the same touches as the scroll view, or an icon could not be dragged out
    // of the bar.
    _tableView->setSwallowTouches(false);
    _tableView->setName("tableView");
    area->addChild(_tableView);

    _pieceBox = Node::create();
    // left is the edge of the next icon. With icons 100 wide the first is centred at 110, the next
    // edge is 60 + 160 = 220 and the second is centred at 270. The strip ends 170 past the last
    // icon's left edge, here at 390.
    float left = 60, lastLeft = 60;
    for (int i = 0; i < pieceCount(_flowerKind); ++i) {
        Sprite* icon = Sprite::create(iconPicture(_flowerKind, i));
        // The tag is the piece index. It ties the icon to its piece node and stays valid when
        // other icons are taken out, which a position in the child list would not.
        icon->setTag(i);
        float w = icon->getContentSize().width;
        icon->setPosition(left + w / 2, areaSize.height / 2);
        _pieceBox->addChild(icon);
        lastLeft = left;
        left += w + 60;
        if (Sprite* piece = pieceNode(i))
            hitMaskFor(piece);
        else
            qe::log("FlowerMediator: huaduo.csb has no piece \"%s%d\"", kindName(_flowerKind), i + 1);
    }
    Size inner(lastLeft + 170, areaSize.height);
    _pieceBox->setContentSize(inner);
    _tableView->setInnerContainerSize(inner);
    _tableView->addChild(_pieceBox);
}

RenderTexture* FlowerMediator::hitMaskFor(Sprite* piece) {
    Texture* texture = piece->getTexture();
    if (!texture) return nullptr;
    std::pair<int, int> size(texture->getPixelsWide(), texture->getPixelsHigh());
    // Masks are keyed by pixel size, so pieces with equally large textures share one. The map
    // keeps ownership; the caller gets a plain pointer.
    auto& mask = _hitMasks[size];
    if (!mask) mask = RenderTexture::create(size.first, size.second);
    return mask.get();
}

// Closes the gap left by icon i. Icons with a higher tag move left by its width plus 60, the
// spacing createHuaduoCell used: 160 for an icon 100 wide. The icon must still be in the box,
// since its width is read here.
void FlowerMediator::moveHuaduoCell(int i) {
    Node* icon = _pieceBox ? _pieceBox->getChildByTag(i) : nullptr;
    if (!icon) return;
    float w = icon->getContentSize().width + 30;
    if (_tableView) {
        Size inner = _tableView->getInnerContainerSize();
        _tableView->setInnerContainerSize(Size(inner.width - w, inner.height));
    }
    for (Node* other : _pieceBox->getChildren())
        if (other->getTag() > i) other->runAction(EaseElasticOut::create(MoveBy::create(0.8f, Vec2(-w - 30, 0))));
}

// ---- picking a piece -----------------------------------------------------------------------

Sprite* FlowerMediator::tappedIcon(Vec2 point) const {
    if (!_pieceBox) return nullptr;
    for (Node* icon : _pieceBox->getChildren())
        if (GameOther::getIsClickNode(icon, point)) return dynamic_cast<Sprite*>(icon);
    return nullptr;
}

bool FlowerMediator::onTouchBegan(Touch* touch, Event* event) {
    // A second finger never takes over a carried piece or a spin.
    if (!_touchEnabled || clickTargetNode || dropTargetNode || _spinTouch) return false;
    currentTouch = touch;
    currentEvent = event;
    if (menuFirst(touch)) return true;  // before the bubble too: the column works while the fairy talks
    touchStart = lastTouch = touchNow = touch->getLocation();
    if (childTouchMode != kTrayTouch) {
        onTouchBeganChlid(touch);
        return true;
    }
    if (Sprite* icon = tappedIcon(touchStart)) {
        _pieceIndex = icon->getTag();
        clickTargetNode = icon;
        decodeTouch();  // a quick tap's timer goes: this touch holds from its own start
        return true;
    }
    if (pressButton(touchStart)) return true;
    if (_spinMode) {
        _spinTouch = true;
        _lastSpinPoint = touchStart;
        _spinTrail.clear();
        if (Node* flower = finishedFlower()) flower->stopAllActions();
        return true;
    }
    return false;
}

void FlowerMediator::pickUp(Touch* finger, bool held) {
    Vec2 touch = finger->getLocation();
    dropTargetNode = clickTargetNode;
    addDropIcon(dropTargetNode, _pieceIndex, touch);
    dropTargetNode->setVisible(false);
    decodePage(touch.x > touchStart.x);
    if (_tableView) {
        _tableView->stopScroll();
        _barHeldAt = _tableView->getInnerContainerPosition();
    }
    onVirtualDropBegin(currentTouch.get());
    if (!held) dropReady = false;  // for the rest of this drag
}

void FlowerMediator::addDropIcon(Node* source, int i, const Vec2& touch) {
    // Clears a copy left from an earlier drag, so there is at most one.
    if (dropIcon) {
        dropIcon->removeFromParent();
        dropIcon = nullptr;
    }
    dragActive = true;
    float small = GameOther::getWindowSmallScale();
    dropIcon = Sprite::create(iconPicture(_flowerKind, i));
    dropIcon->setTag(i);
    addChild(dropIcon, 1);
    // The source sits inside the scroll view and the copy on this layer, so the position goes
    // through world space to make the copy start exactly over the icon.
    dropIcon->setPosition(convertToNodeSpace(source->convertToWorldSpaceAR(Vec2())));
    dropIcon->setScale(small);
    float h = dropIcon->getContentSize().height;
    // Keeps the picture clear of the finger. For a height of 200 the offset is (70, -70), and
    // subtracting it puts the copy 70 left of and 70 above the touch, times the window scale.
    grabOffset = Vec2(0.35f * h, -0.35f * h);
    if (dropReady) {
        dropIcon->setRotation(source->getRotation());
        dropIcon->runAction(Spawn::create(RotateTo::create(0.2f, 0), ScaleTo::create(0.2f, dropIcon->getScaleX())));
        Action* move = dropIcon->runAction(MoveTo::create(0.2f, convertToNodeSpace(touch - grabOffset * small)));
        move->setTag(kPickUpMoveTag);
        dropIcon->setLocalZOrder(5);
    }
}

void FlowerMediator::onTouchMoved(Touch* touch, Event*) {
    if (_spinTouch) {
        rotationHua(touch);
        return;
    }
    Vec2 at = touch->getLocation();
    if (at.x != touchStart.x && at.y != touchStart.y) moved = true;
    if (dropTargetNode) {
        onDropMove(touch);
        holdBarStill();
        return;
    }
    if (clickTargetNode && pulledUp(at) && onVirtualDrop()) pickUp(touch, false);
}

void FlowerMediator::holdBarStill() {
    // _barHeldAt has a value from pickUp until the release, so outside a drag this does nothing
    // and the bar scrolls freely.
    if (_tableView && _barHeldAt) _tableView->setInnerContainerPosition(*_barHeldAt);
}

void FlowerMediator::onVirtualDropBegin(Touch*) {
    GameSoundManager::getInstance()->playEffect("click.mp3");
    if (Sprite* piece = pieceNode(_pieceIndex)) {
        piece->setVisible(true);
        // A faint piece in its final place shows where to drop; toolsFuncHuaduo makes it solid,
        // and onVirtualDropEnd hides it again.
        piece->setOpacity(100);
    }
}

void FlowerMediator::onVirtualDropEnd(Touch*) {
    if (Sprite* piece = pieceNode(_pieceIndex)) {
        piece->setVisible(false);
        piece->setOpacity(255);
    }
}

// ---- placing a piece -----------------------------------------------------------------------

void FlowerMediator::onVirtualDropMove(Touch* touch) { decodeGameEffect(touch); }

void FlowerMediator::decodeGameEffect(Touch* touch) {
    if (dragActive) toolsFuncHuaduo(touch);
}

void FlowerMediator::toolsFuncHuaduo(Touch* touch) {
    Sprite* piece = pieceNode(_pieceIndex);
    if (!piece) return;
    _hitMask = hitMaskFor(piece);
    // A child lines up the carried picture, drawn up and left of the finger, as often as the
    // finger itself: either over the place's own pixels takes the piece.
    bool fingerOn = GameOther::getIsClickNodeByColor(piece, touch->getLocation(), _hitMask);
    bool pictureOn = dropIcon && GameOther::getIsClickNodeByColor(piece, dropIcon->convertToWorldSpaceAR(Vec2()), _hitMask);
    if (!fingerOn && !pictureOn) return;

    GameSoundManager::getInstance()->playEffect("tiedongxi.mp3");
    dragActive = false;
    int tag = dropIcon ? dropIcon->getTag() : _pieceIndex;
    moveHuaduoCell(tag);
    onEndCallBackManural();
    clickTargetNode = nullptr;
    dragActive = true;
    if (Node* icon = _pieceBox ? _pieceBox->getChildByTag(tag) : nullptr) icon->removeFromParent();
    piece->setOpacity(255);
    ++_placedPieces;
    if (_placedPieces == pieceCount(_flowerKind)) finish();
    yanhuaParticleEffect(this, stage()->getPosition(), false);
}

// ---- the finished flower -------------------------------------------------------------------

void FlowerMediator::finish() {
    // The part is won now: a child who leaves before the reward is shown keeps it.
    _reward = nextCarriageItem();
    if (_reward) {
        GameOther::macheItems[static_cast<size_t>(_reward->first * 3 + _reward->second)] = 1;
        GameOther::macheIndexVector.push_back({_reward->first, _reward->second});
    }

    _toolbar->runAction(MoveBy::create(1.0f, Vec2(0, -barDrop())));
    auto at = [](float seconds, std::function<void()> step) {
        return Sequence::create(DelayTime::create(seconds), CallFunc::create(std::move(step)));
    };
    runAction(Sequence::create(
        at(1.0f,
           [this] {
               flyIn(nullptr);
               _flowerDone = true;
           }),
        at(3.0f, [this] {
            if (_fairy) _fairy->addAnimation(kFinishSpellTrack, "shifa", false);
        }),
        at(2.6f, [this] { shouLizi(); }),
        at(0.2f,
           [this] {
               GameOther::toolsFadeOut(kindChild((std::string("_") + kindName(_flowerKind)).c_str()), 2.0f, nullptr);
               GameOther::toolsFadeOut(kindChild("pinhuaduo"), 2.0f, nullptr);
               GameOther::toolsFadeIn(kindChild("litihuaduo"), 2.0f, nullptr);
               _touchEnabled = false;
           }),
        at(3.0f, [this] {
            if (GameOther::duihua[GameOther::kFlowerClosing] == 0) {
                _buttonPanel->runAction(Sequence::create(EaseBackOut::create(MoveBy::create(1.0f, Vec2(-stageSize().width, 0))),
                                                         CallFunc::create([this] { showItem(); })));
            } else {
                showItem();
            }
        })));
}

void FlowerMediator::showItem() {
    Size size = stageSize();
    auto fairyLeaves = [this, size](std::function<void()> then) {
        if (_fairy)
            _fairy->runAction(Sequence::create(MoveBy::create(1.0f, Vec2(size.width, 0)), CallFunc::create(std::move(then))));
        else
            then();
    };
    // With every part already won there is no picture; the fairy leaves at once and a hand without
    // a trail shows the spin.
    if (!_reward) {
        fairyLeaves([this] {
            _touchEnabled = true;
            startHintHand(3.0f, false);
        });
        return;
    }

    Size win = Director::getInstance()->getWinSize();
    auto* dark = LayerColor::create(Color4B(0, 0, 0, 0), win.width * 2, win.height * 2);
    dark->setName("noclick");
    addChild(dark);
    dark->runAction(FadeTo::create(0.5f, 122));

    Sprite* picture = Sprite::create(numbered(kRewardPictures[_reward->first], _reward->second + 1));
    picture->setPosition(size.width / 2, size.height / 2);
    picture->setScale(0);
    // Above the fireworks, which use 1, although they are added later.
    picture->setGlobalZOrder(2);
    _buttonPanel->addChild(picture);

    if (StartScene::isSound) {
        // The music is turned down under the reward sound and comes back after 4.5 s. With sound
        // switched off neither volume is touched.
        setMusicVolume(0.3f);
        AudioEngine::getInstance()->setEffectsVolume(1.0f);
    }
    GameSoundManager::getInstance()->playEffect("getitem.mp3");
    if (StartScene::isSound)
        runAction(Sequence::create(DelayTime::create(4.5f), CallFunc::create([] { setMusicVolume(1.0f); })));

    Node* button = _buttonPanel->getChildByName("anniu_huaduo");
    // Without the button the picture shrinks where it stands.
    Vec2 buttonAt = button ? button->getPosition() : picture->getPosition();
    // The picture grows for 1 s, waits 1 s and flies for 1 s while the dark layer fades. The fairy
    // then needs another second, so touches return about 4 s after the start.
    picture->runAction(Sequence::create(
        EaseBackOut::create(ScaleTo::create(1.0f, 1.0f)), DelayTime::create(1.0f),
        Spawn::create(ScaleTo::create(1.0f, 0), MoveTo::create(1.0f, buttonAt), CallFunc::create([dark] {
                          dark->runAction(Sequence::create(FadeOut::create(0.5f), RemoveSelf::create()));
                      })),
        CallFunc::create([this, fairyLeaves] {
            fairyLeaves([this] {
                _touchEnabled = true;
                startHintHand(2.0f, true);
            });
        }),
        RemoveSelf::create()));

    auto* fireworks = ParticleSystem::create("yanhua.plist");
    fireworks->setPosition(picture->getPosition());
    fireworks->setGlobalZOrder(1);
    fireworks->setAutoRemoveOnFinish(true);
    _buttonPanel->addChild(fireworks);
}

// The hand shows the spin; the flower may be spun once it is gone.
void FlowerMediator::startHintHand(float seconds, bool withTrail) {
    Sprite* hand = Sprite::create("xiaoshou1.png");
    hand->setScale(0.7f);
    // updateLizi finds the hand and its trail by these names, so they must stay the same in both
    // places.
    hand->setName("xiaoshou");
    hand->setPosition(kHandStart);
    stage()->addChild(hand, 2);
    ParticleSystem* trail = nullptr;
    if (withTrail) {
        trail = ParticleSystem::create("zhuanhuaduo.plist");
        trail->setName("lizi");
        trail->setPosition(kHandStart);
        stage()->addChild(trail);
        schedule([this](float dt) { updateLizi(dt); }, kTrailKey);
    }
    hand->runAction(Sequence::create(EaseSineOut::create(BezierTo::create(seconds, kHandPath)),
                                     CallFunc::create([this, hand, trail] {
                                         // The timer stops before the two nodes it looks up are
                                         // removed. Spinning is allowed from here on, so the hand
                                         // and a finger do not compete.
                                         unschedule(kTrailKey);
                                         if (trail) trail->removeFromParent();
                                         hand->removeFromParent();
                                         _spinMode = true;
                                     })));
}

void FlowerMediator::updateLizi(float) {
    Node* hand = stage()->getChildByName("xiaoshou");
    Node* trail = stage()->getChildByName("lizi");
    if (hand && trail) trail->setPosition(hand->getPosition());
}

// ---- the button and spinning ---------------------------------------------------------------

bool FlowerMediator::pressButton(Vec2 point) {
    Node* button = _buttonPanel ? _buttonPanel->getChildByName("anniu_huaduo") : nullptr;
    if (!button || !GameOther::getIsClickNode(button, point)) return false;
    GameSoundManager::getInstance()->playEffect("buttonup.mp3");
    _toCarriage = true;
    if (GameOther::duihua[GameOther::kFlowerClosing] == 0) {
        GameOther::duihua[GameOther::kFlowerClosing] = 1;
        openBubble(BarDialog::create(4, 2), kClosingTouch);
        BubbleSession::hideArrow();
    } else {
        GameScene::setLoading(GameScene::gameScene, houseMache, 0);
    }
    return true;
}

// The flower turns with the finger around its centre: clockwise for a finger going round
// clockwise, whichever side of the flower it is on.
float FlowerMediator::spinStep(Vec2 from, Vec2 to) const {
    Node* flower = finishedFlower();
    Vec2 centre = flower ? flower->convertToWorldSpaceAR(Vec2()) : Vec2();
    float dx = to.x - from.x, dy = to.y - from.y, d = dx + dy;
    // The larger axis decides which side of the centre matters. Right of the centre, a move of (0,
    // -10) gives -10, turned to +10; above it, a move of (10, 0) stays +10. Both are clockwise.
    if (std::fabs(dx) < std::fabs(dy)) {
        if (to.x > centre.x) d = -d;
    } else if (to.y < centre.y) {
        d = -d;
    }
    return d;
}

void FlowerMediator::rotationHua(Touch* touch) {
    Vec2 at = touch->getLocation();
    // A fifth of the step becomes degrees, so a step of 10 turns the flower by 2.
    if (Node* flower = finishedFlower()) flower->setRotation(flower->getRotation() + spinStep(_lastSpinPoint, at) / 5);
    _lastSpinPoint = at;
    _spinMoved = true;
    _spinTrail.push_back(at);
}

// A spin let go keeps turning: ten times the last step, easing out.
void FlowerMediator::fling() {
    Node* flower = finishedFlower();
    // The trail holds moves, not the first contact, so it takes two moves to measure a last step.
    // A mere tap leaves the flower still.
    if (!flower || _spinTrail.size() < 2) return;
    float d = spinStep(_spinTrail[_spinTrail.size() - 2], _spinTrail.back());
    if (d == 0) return;
    // A last step of 20 gives 200 degrees over 2 s. The zero check above avoids an action with no
    // duration.
    flower->runAction(EaseExponentialOut::create(RotateBy::create(std::fabs(d) / 10, d * 10)));
}

void FlowerMediator::onTouchEnded(Touch* touch, Event* event) { letGo(touch, event, false); }

// A cancel stops the spin where it is (no fling) and ends a carry without a tap.
void FlowerMediator::onTouchCancelled(Touch* touch, Event* event) { letGo(touch, event, true); }

void FlowerMediator::letGo(Touch* touch, Event* event, bool cancelled) {
    if (_spinTouch) {
        _spinTouch = false;
        if (_spinMoved) {
            _spinMoved = false;
            if (!cancelled) fling();
        }
    }
    if (dragActive && cancelled) ButtonMediator::onTouchCancelled(touch, event);
    else if (dragActive) ButtonMediator::onTouchEnded(touch, event);
    moved = true;
    clickTargetNode = nullptr;
    if (_tableView && _barHeldAt) {
        _tableView->stopScroll();  // no coasting from the carried piece's moves
        holdBarStill();
        _barHeldAt.reset();
    }
}

