// DIYMediator: the room's build and arrival, the bubbles, the four steps of a batch (petals,
// crushing, pouring and the paste, the jar) and the question that ends a batch.
#include "rooms/DIYMediator.h"

#include <algorithm>
#include <cstdio>

#include "action/Actions.h"
#include "base/Log.h"
#include "base/Random.h"
#include "core/Director.h"
#include "mediators/GameReaderManager.h"
#include "mediators/GameSoundManager.h"
#include "shell/BarDialog.h"
#include "shell/Dailog.h"
#include "shell/GameScene.h"
#include "state/SpineNode.h"
#include "utils/GameOther.h"

using namespace qe;

DIYMediator* DIYMediator::diyMediatorInstance = nullptr;

namespace {

const char* const kSkeletons[] = {"huazhuang_shangceng", "huazhuang_xiaceng"};
constexpr int kPetalsInBowl = 6;
constexpr int kBitsPerPetal = 5;
constexpr int kRubStep = 2;        // opacity a rub takes off (or adds)
constexpr int kDoneBelow = 11;     // a petal or bit this faint is finished
constexpr int kBubbleZ = 10;
constexpr float kBubbleDrop = 400;  // further than the other rooms' bubbles slide
constexpr float kFaceAboveRoot = 240;  // the skeletons' head, over their root

std::string format(const char* pattern, int number) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, number);
    return text;
}

void setPicture(Node* node, const std::string& file) {
    if (auto* sprite = dynamic_cast<Sprite*>(node)) sprite->setTexture(file);
}

void fadeBy(Node* node, int delta) {
    node->setOpacity(static_cast<uint8_t>(std::clamp(node->getOpacity() + delta, 0, 255)));
}

float small() { return GameOther::getWindowSmallScale(); }

void playEffect(const char* file) { GameSoundManager::getInstance()->playEffect(file); }

}  // namespace

int DIYMediator::petalKindOf(const std::string& name) {
    if (name.size() < 4 || name[3] < '1' || name[3] > '6') return 0;
    return name[3] - '0';
}

DIYMediator::~DIYMediator() {
    if (diyMediatorInstance == this) diyMediatorInstance = nullptr;
}

// How far things slide in and out sideways: the table's width, or the window's (in the table's
// space) where that is wider, so that nothing waiting off the table peeks in on a wide window.
float DIYMediator::W() const {
    if (!_center) return 768;
    float table = _center->getContentSize().width;
    float scale = _center->getScaleX();
    float window = scale > 0 ? Director::getInstance()->getWinSize().width / scale : table;
    return std::max(table, window);
}
float DIYMediator::H() const { return _center ? _center->getContentSize().height : 1024; }

// ---- entry, exit, build ------------------------------------------------------------------

void DIYMediator::onEnter() {
    initPageOnEnter = false;  // one tray: nothing rolls in after the greeting either
    onRun();
    ButtonMediator::onEnter();
}

void DIYMediator::onExit() {
    if (diyMediatorInstance == this) diyMediatorInstance = nullptr;
    closeAskBox();
    stopStirringSound();
    GameSoundManager::getInstance()->stopLoopEffect("liquid.mp3");
    ButtonMediator::onExit();
}

Node* DIYMediator::need(Node* parent, const char* name) {
    if (Node* found = parent->getChildByName(name)) return found;
    qe::log("DIYMediator: diy.csb has no \"%s\"", name);
    Node* standIn = Node::create();  // keeps every step working, showing nothing
    standIn->setName(name);
    standIn->setVisible(false);
    parent->addChild(standIn);
    return standIn;
}

void DIYMediator::findParts() {
    Node* c = _center;
    p_.girl = need(c, "girl");
    p_.mouth = need(c, "mouth_kongbai");
    p_.table = need(c, "zhuomian_diy");
    p_.rack = need(c, "jiazi");
    p_.bowl = need(c, "bowl");
    p_.bowlZone = need(p_.bowl, "_bowl_1_diy");
    p_.bowlSpout = need(p_.bowl, "_bowl_2_diy");
    p_.contents = need(p_.bowl, "wanliwupin");
    p_.petals = need(p_.contents, "huabanda");
    p_.bits = need(p_.contents, "huabansuipian_bowl");
    p_.liquids = need(p_.contents, "yeti_bowl");
    p_.pastes = need(p_.contents, "gaoti_bowl");
    p_.bowlRod = need(p_.contents, "bolibang_diy");
    p_.turnHint = need(p_.contents, "zhizheng");
    p_.rodTray = need(c, "bolibang");
    p_.trayRod = need(p_.rodTray, "bolibang_diy");
    p_.trayRodShadow = need(p_.rodTray, "_bolibang_diy");
    p_.flaskTray = need(c, "zhuixingshaoping");
    p_.flask = need(p_.flaskTray, "shaoping_diy");
    p_.flaskShadow = need(p_.flaskTray, "_shaoping_diy");
    p_.tiltedFlask = need(p_.flaskTray, "shaoping_qingdao_diy");
    p_.flaskStream = need(c, "water");
    p_.jar = need(c, "mianmoping");
    p_.jarZone = need(p_.jar, "_mianmoping_diy");
    p_.jarPastes = need(p_.jar, "gaoti_mianmoping");
    p_.jarStream = need(c, "water2");
    p_.bowlVec = need(c, "bowlVec");
    p_.barHolder = need(c, "jingdutiao_1_diy");
}

void DIYMediator::onRun() {
    _center = GameReaderManager::getNodeReaderFile("diy.csb", "center", 0);
    addChild(_center);
    setReaderUINode(_center);
    diyMediatorInstance = this;
    findParts();
    flaskTrayHome_ = p_.flaskTray->getPosition();
    jarHome_ = p_.jar->getPosition();

    // Everything slides in from where it waits off the table.
    p_.bowl->setPositionX(p_.bowl->getPositionX() - W());
    p_.flaskTray->setPositionX(p_.flaskTray->getPositionX() + W());
    p_.table->setPositionY(p_.table->getPositionY() - H());
    p_.rack->setPositionX(p_.rack->getPositionX() + W());
    BubbleSession::hideArrow();

    if (GameOther::duihua[GameOther::kDiyGreeting] == 0) {
        initAnimation(0);
    } else {
        childTouchMode = kTrayTouch;
        arrive(false);
    }
}

// ---- arrival -------------------------------------------------------------------------------

// Moves `node` by `offset` from where it is now (eased back out when asked), then `then`.
void DIYMediator::slideFrom(Node* node, Vec2 offset, bool easeOut, std::function<void()> then) {
    ActionInterval* move = MoveBy::create(1.0f, offset);
    if (easeOut) move = EaseBackOut::create(move);
    node->runAction(Sequence::create(move, CallFunc::create([then] {
        if (then) then();
    })));
}

// Eases `node` out by `offset`, puts it back in its place hidden, then `then`.
void DIYMediator::slideAway(Node* node, Vec2 offset, std::function<void()> then) {
    Vec2 home = node->getPosition();
    node->runAction(Sequence::create(EaseBackIn::create(MoveBy::create(1.0f, offset)), CallFunc::create([node, home, then] {
        node->setPosition(home);
        node->setVisible(false);
        if (then) then();
    })));
}

// The table rises, the rack and the bowl slide in, and "next" appears.
void DIYMediator::arrive(bool firstVisit) {
    auto bowlIn = [this, firstVisit] {
        playEffect("slide.mp3");
        slideFrom(p_.bowl, Vec2(W(), 0), !firstVisit, [this, firstVisit] { arrivalDone(firstVisit); });
    };
    auto rackIn = [this, firstVisit, bowlIn] {
        playEffect("slide.mp3");
        if (!firstVisit) playEffect("slide.mp3");
        slideFrom(p_.rack, Vec2(-W(), 0), firstVisit, bowlIn);
    };
    auto tableUp = [this, rackIn] { slideFrom(p_.table, Vec2(0, H()), false, rackIn); };
    if (!firstVisit) {
        tableUp();
        return;
    }
    Node* girl = p_.girl;
    girl->runAction(Sequence::create(MoveTo::create(1.0f, Vec2(girl->getPositionX() - W(), girl->getPositionY())),
                                     CallFunc::create(tableUp)));
}

void DIYMediator::arrivalDone(bool firstVisit) {
    if (firstVisit) {
        p_.girl->setPositionX(p_.girl->getPositionX() + W());
        p_.girl->removeAllChildren();
    }
    BubbleSession::showArrow();
}

// ---- the princess and her bubbles ----------------------------------------------------------

void DIYMediator::initAnimation(int part) {
    Node* girl = p_.girl;
    if (!girl) return;
    girl->setPositionX(-W());
    girl->removeAllChildren();
    for (int i = 0; i < 2; ++i) {
        std::string name = kSkeletons[i];
        SpineNode* body = SpineNode::createWithFile(name + ".json", name + ".atlas", 1.0f);
        if (!body) {
            qe::log("DIYMediator: no skeleton \"%s\"", name.c_str());
            continue;
        }
        body->setPosition(_center->getContentSize().width / 2, H() / 2);
        body->setSkin("pifu1");
        body->setAnimation(0, "animation", true);
        body->update(0);
        girl->addChild(body, i == 0 ? 0 : -1);
    }
    // Her face sits between the two layers (hair in front, body behind), where she talks from.
    Sprite* face = Sprite::create("lian_diy.png");
    face->setPosition(_center->getContentSize().width / 2, H() / 2 + kFaceAboveRoot);
    girl->addChild(face, -1);
    girl->stopAllActions();
    girl->runAction(Sequence::create(DelayTime::create(1.0f), MoveTo::create(1.0f, Vec2(0, girl->getPositionY())),
                                     CallFunc::create([this, part] { openBubble(part); })));
}

void DIYMediator::openBubble(int part) {
    bool greeting = part == 0;
    GameOther::duihua[greeting ? GameOther::kDiyGreeting : GameOther::kDiyClosing] = 1;
    _dialog.open(BarDialog::create(0, greeting ? 1 : 2), greeting ? kGreetingTouch : kClosingTouch, kBubbleZ);
}

bool DIYMediator::onTouchBeganChlid(Touch* touch) {
    if (childTouchMode == kStirTouch) {
        if (GameOther::getIsClickNode(p_.bowlRod, touch->getLocation())) startStirring(touch);
    } else {
        _dialog.tap();
    }
    return true;
}

void DIYMediator::dialogOver(int over) {
    BarDialog* bubble = _dialog.end();
    if (!bubble) return;
    if (over == 1) {
        bool toSpa = GameOther::isFormSpa || _goToSpa;
        GameScene::setLoading(GameScene::gameScene, toSpa ? houseMask : houseSelect, 0);
        childTouchMode = kTrayTouch;
        return;
    }
    GameSoundManager::getInstance()->stopAllEffect();
    BubbleSession::leave(bubble, kBubbleDrop, [this] {
        childTouchMode = kTrayTouch;
        onInitPage();
        BubbleSession::musicBack();
        arrive(true);
    });
}

void DIYMediator::changeMouth(float) {
    int mouth;
    do {
        mouth = Random::intIn(1, 3);
    } while (mouth == _lastMouth);
    _lastMouth = mouth;
    p_.mouth->removeAllChildren();
    p_.mouth->addChild(Sprite::create(format("mouth%d_diy.png", mouth)));
}

void DIYMediator::changeMouth() {
    if (p_.mouth) p_.mouth->removeAllChildren();
}

bool DIYMediator::nextFirstPress() {
    initAnimation(1);
    return true;
}

void DIYMediator::answeredYes() {
    _goToSpa = true;
    initAnimation(1);
    BubbleSession::hideArrow();
}

// ---- touches -------------------------------------------------------------------------------

// The tools a finger may pick up: the plates in the rack, the rod and the flask in their trays.
// Everything else under _center (streams, the pouring bowl, the mouth) is scenery.
bool DIYMediator::isRoomTool(Node* node) const {
    Node* tray = node ? node->getParent() : nullptr;
    if (!tray) return false;
    const std::string& name = node->getName();
    if (tray == p_.rack) return name.find("pan") != std::string::npos;
    return (tray == p_.rodTray && node == p_.trayRod) || (tray == p_.flaskTray && node == p_.flask);
}

bool DIYMediator::onTouchBegan(Touch* touch, Event* event) {
    Vec2 at = touch->getLocation();
    // Under a bubble the bowl is scenery: the tap is the bubble's.
    if (_step == kJarStep && childTouchMode == kTrayTouch && !touching() && GameOther::getIsChildClickNode(p_.bowl, at)) {
        currentTouch = touch;
        currentEvent = event;
        touchStart = lastTouch = touchNow = at;
        touchActive = true;
        clickTargetNode = p_.bowl;
        decodeTouch();
        return true;
    }
    if (childTouchMode == kTrayTouch) {
        bool claimed = ButtonMediator::onTouchBegan(touch, event);
        if (clickTargetNode && !isRoomTool(clickTargetNode)) {
            clickTargetNode = nullptr;  // the hold timer finds nothing to pick up
            return false;
        }
        return claimed;
    }
    currentTouch = touch;
    currentEvent = event;
    onTouchBeganChlid(touch);
    return true;
}

void DIYMediator::onTouchMoved(Touch* touch, Event* event) {
    if (_stirring) toolsFuncBaolibang2(touch);
    ButtonMediator::onTouchMoved(touch, event);
}

void DIYMediator::onTouchEnded(Touch* touch, Event* event) {
    if (_stirring) {
        stopStirringSound();
        _stirring = false;
    }
    ButtonMediator::onTouchEnded(touch, event);
}

void DIYMediator::onTouchCancelled(Touch* touch, Event* event) {
    if (_stirring) {
        stopStirringSound();
        _stirring = false;
    }
    ButtonMediator::onTouchCancelled(touch, event);
}

void DIYMediator::stopStirringSound() {
    GameSoundManager::getInstance()->stopLoopEffect("stir1.mp3");
    GameSoundManager::getInstance()->stopLoopEffect("stir2.mp3");
}

void DIYMediator::onVirtualDropBegin(Touch*) {
    while (Node* hand = _center->getChildByName("xiaoshou")) hand->removeFromParent();
    if (!dropTargetNode) return;
    const std::string& name = dropTargetNode->getName();
    if (name.find("bowl") != std::string::npos) {
        if (dropIcon) dropIcon->removeChildByName("_bowl_diy");
    } else if (name.find("bolibang_diy") != std::string::npos) {
        while (Node* hand = _center->getChildByName("xiaoshou1")) hand->removeFromParent();
    } else if (name.find("pan") != std::string::npos && petalKindOf(name) == 0) {
        qe::log("DIYMediator: plate \"%s\" names no petal kind 1-6", name.c_str());
    }
}

void DIYMediator::onVirtualDropMove(Touch* touch) {
    if (!dropTargetNode || !dropIcon) return;
    const std::string name = dropTargetNode->getName();
    auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
    if (has("pan") && _step == kPetalStep) {
        dropTargetNode->setVisible(true);
        toolsFuncHuaban(touch, petalKindOf(name));
    } else if (has("bolibang_diy")) {
        toolsFuncBaolibang(touch);
    } else if (has("shaoping_diy") && _step == kFlaskStep) {
        toolsFuncShaoping(touch);
    } else if (has("bowl")) {
        toolsFuncBowl(touch);
    }
}

// ---- step 0: petals ------------------------------------------------------------------------

void DIYMediator::toolsFuncHuaban(Touch*, int kind) {
    // A plate without a kind 1-6 would store a mask outside the six (logged when picked up).
    if (kind < 1 || kind > 6) return;
    if (!GameOther::getIsClickNodes(dropIcon, p_.bowlZone, false)) return;
    _petalKind = kind;
    playEffect("slide.mp3");
    Sprite* petal = GameOther::cloneSprite(dropIcon);
    petal->setName(dropTargetNode->getName());
    petal->setScale(1.0f);
    const auto& inBowl = p_.petals->getChildren();
    if (inBowl.size() >= kPetalsInBowl) {
        Node* oldest = inBowl.front();
        petal->setPosition(oldest->getPosition());
        oldest->removeFromParent();
    } else {
        // x is drawn before y: arguments of one call may be evaluated in any order.
        float x = static_cast<float>(Random::intIn(-40, 40));
        float y = static_cast<float>(Random::intIn(-20, 20));
        petal->setPosition(x, y);
    }
    petal->setVisible(false);
    p_.petals->addChild(petal);
    adsorbDropIcon(petal, [this, petal] { petalArrived(petal); }, false);
}

void DIYMediator::petalArrived(Node* petal) {
    petal->setVisible(true);
    if (p_.rodTray->isVisible()) return;
    if (_petalDrops != 1) {
        ++_petalDrops;
        return;
    }
    // The second petal brings the rod.
    Node* tray = p_.rodTray;
    tray->setVisible(true);
    tray->setPositionX(tray->getPositionX() + W());
    slideFrom(tray, Vec2(-W(), 0), true, [this] {
        if (!_center->getChildByName("xiaoshou1")) rodHint();
    });
}

// A hand that keeps showing the way from the rod to the bowl until the rod is picked up.
void DIYMediator::rodHint() {
    if (!_showHints || touching()) return;
    GameOther::addHand(restingPlace(p_.trayRodShadow, p_.rodTray), restingPlace(p_.bowlSpout, nullptr), _center, 1);
}

Vec2 DIYMediator::restingPlace(Node* node, Node* tray) const {
    Vec2 at = _center->convertToNodeSpace(node->convertToWorldSpaceAR(Vec2()));
    if (tray == p_.flaskTray) return at - (tray->getPosition() - flaskTrayHome_);
    if (tray == p_.jar) return at - (tray->getPosition() - jarHome_);
    return at;
}

Vec2 DIYMediator::onLayer(Node* node) const { return convertToNodeSpace(node->convertToWorldSpaceAR(Vec2())); }

// ---- steps 0 and 2: the rod ----------------------------------------------------------------

void DIYMediator::toolsFuncBaolibang(Touch*) {
    if (_step != kPetalStep && _step != kPasteStep) return;  // nothing to stir while pouring or filling the jar
    if (!GameOther::getIsClickNodes(dropIcon, p_.bowlZone, false)) return;

    Node* hint = p_.turnHint;
    hint->stopAllActions();
    hint->setVisible(true);
    hint->setOpacity(0);
    auto picture = [hint](const char* file) { return CallFunc::create([hint, file] { setPicture(hint, file); }); };
    hint->runAction(Sequence::create(
        FadeIn::create(0.4f),
        Repeat::create(Sequence::create(DelayTime::create(0.15f), picture("zhuan2.png"), DelayTime::create(0.15f),
                                        picture("zhuan3.png"), DelayTime::create(0.15f), picture("zhuan1.png")),
                       3),
        Hide::create()));

    adsorbDropIcon(p_.bowlRod, [this] {
        p_.bowlRod->setVisible(true);
        childTouchMode = kStirTouch;
    }, false);

    for (Node* petal : p_.petals->getChildren()) {
        std::string bit = format("huabansuipian%d_bowl_diy.png", std::max(1, petalKindOf(petal->getName())));
        for (int i = 0; i < kBitsPerPetal; ++i) {
            Sprite* piece = Sprite::create(bit);
            float x = static_cast<float>(Random::intIn(-55, 55));
            float y = static_cast<float>(Random::intIn(-15, 30));
            piece->setPosition(x, y);
            piece->setOpacity(0);
            p_.bits->addChild(piece);
        }
    }
    if (_step == kPasteStep) makeProgressBar();
}

void DIYMediator::makeProgressBar() {
    Node* holder = p_.barHolder;
    holder->removeAllChildren();
    _progressBar = ProgressTimer::create(Sprite::create("jingdutiao_2_diy.png"));
    _progressBar->setType(ProgressTimer::Type::Bar);
    _progressBar->setBarChangeRate(Vec2(0, 1));
    _progressBar->setMidpoint(Vec2(1, 0));
    _progressBar->setPercentage(0);
    _progressBar->setPosition(holder->getContentSize().width / 2, holder->getContentSize().height / 2);
    holder->addChild(_progressBar);
    holder->setVisible(true);
    holder->setPositionX(holder->getPositionX() - W());
    slideFrom(holder, Vec2(W(), 0), true);
}

void DIYMediator::startStirring(Touch*) {
    _stirring = true;
    Node* hint = p_.turnHint;
    hint->stopAllActions();
    hint->setVisible(false);
    hint->setOpacity(255);
    setPicture(hint, "zhuan1.png");
    GameSoundManager::getInstance()->playLoopEffect(_step == kPetalStep ? "stir1.mp3" : "stir2.mp3");
}

void DIYMediator::toolsFuncBaolibang2(Touch* touch) {
    Node* rod = p_.bowlRod;
    if (Node* parent = rod->getParent()) {
        float x = parent->convertToNodeSpace(touch->getLocation()).x;
        rod->setPositionX(std::clamp(x, kRodMinX, kRodMaxX));
    }
    if (_step == kPetalStep) crushStep();
    else if (_step == kPasteStep) pasteStep();
}

// Every rub fades the whole petals; the bits show through until the first petal is gone.
void DIYMediator::crushStep() {
    Node* gone = nullptr;
    for (Node* petal : p_.petals->getChildren()) {
        fadeBy(petal, -kRubStep);
        if (!gone && petal->getOpacity() < kDoneBelow) gone = petal;
    }
    if (gone || p_.petals->getChildrenCount() == 0) {
        crushingDone(gone ? gone : p_.bowlRod);
        return;
    }
    for (Node* bit : p_.bits->getChildren()) fadeBy(bit, kRubStep);
}

void DIYMediator::crushingDone(Node* lastPetal) {
    DropMediator::ParticleEffect(this, onLayer(lastPetal), small(), "maskfinish");
    GameSoundManager::getInstance()->stopLoopEffect("stir1.mp3");
    _step = kFlaskStep;
    p_.petals->removeAllChildren();
    childTouchMode = kTrayTouch;
    _stirring = false;
    returnRod([this] {
        playEffect("slide.mp3");
        if (_showHints && !touching())
            GameOther::addHand(restingPlace(p_.flask, p_.flaskTray), restingPlace(p_.bowlSpout, nullptr), _center, 0);
        p_.flaskTray->setPosition(flaskTrayHome_ + Vec2(W(), 0));
        slideFrom(p_.flaskTray, Vec2(-W(), 0), true);
    });
}

// Every rub fades the liquid and the bits; the paste and the bar grow until the first bit is gone.
void DIYMediator::pasteStep() {
    Node* liquid = p_.liquids->getChildByName("yeti3_bowl_diy");
    if (liquid) fadeBy(liquid, -kRubStep);
    Node* gone = nullptr;
    for (Node* bit : p_.bits->getChildren()) {
        fadeBy(bit, -kRubStep);
        if (!gone && bit->getOpacity() < kDoneBelow) gone = bit;
    }
    if (gone || p_.bits->getChildrenCount() == 0) {
        pasteDone(gone ? gone : p_.bowlRod);
        return;
    }
    if (Node* paste = pasteOfKind(p_.pastes, "gaoti%d_bowl_diy")) {
        fadeBy(paste, kRubStep);
        if (_progressBar) _progressBar->setPercentage(paste->getOpacity() / 255.0f * 100);
    }
}

void DIYMediator::pasteDone(Node* lastBit) {
    DropMediator::ParticleEffect(this, onLayer(lastBit), small(), "maskfinish");
    GameSoundManager::getInstance()->stopLoopEffect("stir2.mp3");
    if (Node* liquid = p_.liquids->getChildByName("yeti3_bowl_diy")) liquid->setVisible(false);
    _step = kJarStep;
    p_.bits->removeAllChildren();
    childTouchMode = kTrayTouch;
    _stirring = false;
    returnRod([this] {
        slideAway(p_.rodTray, Vec2(W(), 0));
        p_.trayRodShadow->setVisible(true);
        playEffect("slide.mp3");
        Node* jar = p_.jar;
        jar->setVisible(true);
        jar->setPositionX(jar->getPositionX() - W());
        slideFrom(jar, Vec2(W(), 0), true);
        if (_showHints)
            GameOther::addHand(restingPlace(p_.bowlSpout, nullptr), restingPlace(p_.jarZone, p_.jar), _center, 0);
    });
    if (Node* paste = pasteOfKind(p_.pastes, "gaoti%d_bowl_diy")) paste->setOpacity(255);
    if (_progressBar) _progressBar->setPercentage(100);
    slideAway(p_.barHolder, Vec2(-W(), 0), [this] {
        p_.barHolder->removeAllChildren();
        _progressBar = nullptr;
    });
}

Node* DIYMediator::pasteOfKind(Node* holder, const char* pattern) const {
    return holder ? holder->getChildByName(format(pattern, _petalKind)) : nullptr;
}

// The rod leaves the bowl and jumps back into its tray, then `then`.
void DIYMediator::returnRod(std::function<void()> then) {
    auto* rod = dynamic_cast<Sprite*>(p_.bowlRod);
    rod = rod ? rod : Sprite::create();
    Vec2 from = onLayer(p_.bowlRod);
    p_.bowlRod->setVisible(false);
    Sprite* flying = GameOther::cloneSprite(rod);
    flying->setScale(small());
    flying->setPosition(from);
    addChild(flying, 5);
    Node* trayRod = p_.trayRod;
    flying->runAction(Sequence::create(
        Spawn::create(JumpTo::create(1.0f, onLayer(trayRod), 100, 1), RotateTo::create(1.0f, trayRod->getRotation())),
        CallFunc::create([this, flying, then] {
            p_.trayRod->setVisible(true);
            p_.trayRodShadow->setVisible(true);
            flying->removeFromParent();
            if (then) then();
        })));
}

// ---- step 1: the flask ---------------------------------------------------------------------

void DIYMediator::toolsFuncShaoping(Touch*) {
    if (!GameOther::getIsClickNodes(dropIcon, p_.bowlZone, false)) return;
    adsorbDropIcon(p_.tiltedFlask, [this] { startPour(); }, false);
}

void DIYMediator::startPour() {
    GameSoundManager::getInstance()->playLoopEffect("liquid.mp3");
    Sprite* stream = Sprite::create("water1_diy.png");
    stream->setAnchorPoint(Vec2(0.5f, 1));
    p_.flaskStream->addChild(stream);
    stream->runAction(Sequence::create(DelayTime::create(0.8f), CallFunc::create([stream] { stream->setTexture("water2_diy.png"); }),
                                       DelayTime::create(0.8f), CallFunc::create([stream] { stream->setTexture("water3_diy.png"); })));
    p_.tiltedFlask->setVisible(true);

    Node* liquids = p_.liquids;
    Node* first = need(liquids, "yeti1_bowl_diy");
    Node* second = need(liquids, "yeti2_bowl_diy");
    Node* third = need(liquids, "yeti3_bowl_diy");
    GameOther::toolsFadeIn(first, 1.0f, [this, first, second, third, stream] {
        GameOther::toolsFadeIn(second, 1.0f, [this, first, second, third, stream] {
            first->setVisible(false);
            GameOther::toolsFadeIn(third, 1.0f, [this, second, stream] {
                second->setVisible(false);
                GameOther::toolsFadeOut(stream, 1.0f, [this, stream] {
                    stream->removeFromParent();
                    pourDone();
                });
            });
        });
    });
}

void DIYMediator::pourDone() {
    GameSoundManager::getInstance()->stopLoopEffect("liquid.mp3");
    Node* tilted = p_.tiltedFlask;
    tilted->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this, tilted] {
        Vec2 from = onLayer(tilted);
        tilted->setVisible(false);
        Sprite* flask = Sprite::create("shaoping_diy.png");
        flask->setScale(small());
        flask->setPosition(from);
        addChild(flask, 5);
        flask->runAction(Sequence::create(MoveTo::create(1.0f, onLayer(p_.flask)), CallFunc::create([this, flask] {
            flask->removeFromParent();
            flaskBack();
        })));
    })));
}

void DIYMediator::flaskBack() {
    p_.flask->setVisible(true);
    p_.flaskShadow->setVisible(true);
    _step = kPasteStep;
    // The mask is stored once the paste is in the jar, not here: leaving now makes none.
    if (_showHints && !touching() && !_center->getChildByName("xiaoshou1")) rodHint();
    dragActive = true;
    p_.flaskTray->runAction(MoveBy::create(1.0f, Vec2(W(), 0)));
}

// ---- step 3: the jar -----------------------------------------------------------------------

void DIYMediator::toolsFuncBowl(Touch*) {
    if (_step != kJarStep) return;
    Node* spout = dropIcon->getChildByName("_bowl_2_diy");
    if (!spout || !GameOther::getIsClickNodes(spout, p_.jarZone, false)) return;
    Sprite* pouring = GameOther::cloneSpriteFrame(dropIcon);
    pouring->setVisible(false);
    p_.bowlVec->addChild(pouring);
    adsorbDropIcon(p_.bowlVec, [this, pouring] { pourIntoJar(pouring); }, false);
}

void DIYMediator::pourIntoJar(Sprite* pouring) {
    GameSoundManager::getInstance()->playLoopEffect("liquid.mp3");
    // The paste runs out of the bowl: the one tipped over the jar and the one that will come back.
    auto drain = [](Node* pastes) {
        if (!pastes) return;
        for (Node* paste : pastes->getChildren())
            paste->runAction(Sequence::create(ScaleTo::create(3.0f, 0), CallFunc::create([paste] {
                paste->setOpacity(0);
                paste->setScale(1);
            })));
    };
    drain(p_.pastes);
    if (Node* contents = pouring->getChildByName("wanliwupin")) drain(contents->getChildByName("gaoti_bowl"));
    pouring->setVisible(true);

    int kind = _petalKind;
    Sprite* stream = Sprite::create(format("gaoti%d_1_donghua1.png", kind));
    stream->setAnchorPoint(Vec2(0.5f, 1));
    p_.jarStream->addChild(stream);
    auto picture = [stream, kind](int n) {
        std::string file = format(n == 2 ? "gaoti%d_2_donghua1.png" : "gaoti%d_3_donghua1.png", kind);
        return CallFunc::create([stream, file] { stream->setTexture(file); });
    };
    stream->runAction(Sequence::create(DelayTime::create(0.8f), picture(2), DelayTime::create(0.8f), picture(3),
                                       CallFunc::create([this, pouring] {
                                           Node* paste = pasteOfKind(p_.jarPastes, "gaoti%d_mianmoping_diy");
                                           if (!paste) {
                                               jarFull(pouring);
                                               return;
                                           }
                                           paste->setVisible(true);
                                           paste->setOpacity(0);
                                           paste->runAction(Sequence::create(
                                               FadeIn::create(2.0f),
                                               CallFunc::create([this, pouring] { jarFull(pouring); })));
                                       })));
}

void DIYMediator::jarFull(Sprite* pouring) {
    GameSoundManager::getInstance()->stopLoopEffect("liquid.mp3");
    p_.jarStream->removeAllChildren();
    Node* paste = pasteOfKind(p_.jarPastes, "gaoti%d_mianmoping_diy");
    DropMediator::ParticleEffect(this, onLayer(paste ? paste : p_.jar), small(), "maskfinish");
    // The mask is made now that its paste is in the jar.
    if (_petalKind >= 1 && _petalKind <= 6) GameOther::mianmos[static_cast<size_t>(_petalKind - 1)] = 1;

    Sprite* back = GameOther::cloneSpriteFrame(pouring);
    back->setScale(small());
    back->setPosition(onLayer(p_.bowlVec));
    back->setRotation(p_.bowlVec->getRotation());
    addChild(back, 5);
    p_.bowlVec->removeAllChildren();
    back->runAction(Sequence::create(
        Spawn::create(MoveTo::create(1.0f, onLayer(p_.bowl)), RotateTo::create(1.0f, 0)),
        CallFunc::create([this, back] {
            back->removeFromParent();
            bowlBack();
        })));
}

void DIYMediator::bowlBack() {
    _step = kPetalStep;
    _petalDrops = 0;
    _showHints = false;
    p_.bowl->setVisible(true);
    for (Node* paste : p_.pastes->getChildren()) paste->setOpacity(0);
    slideAway(p_.jar, Vec2(-W(), 0), [this] {
        for (Node* paste : p_.jarPastes->getChildren()) paste->setVisible(false);
    });
    askToUseTheMask();
}

void DIYMediator::askToUseTheMask() {
    Dailog* box = Dailog::create(1);
    Node* scene = GameScene::gameScene ? GameScene::gameScene->getParent() : getParent();
    if (!box || !scene) return;
    scene->addChild(box, 20);
    _askBox = box;
}

void DIYMediator::closeAskBox() {
    // Kept until this room is gone: the scene may be walking its children (the box among them)
    // while the room leaves with it.
    if (_askBox && _askBox->getParent()) _askBox->removeFromParent();
}
