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

// Runs one batch after another as a small state machine. _step goes 0 (petals and crushing), 1
// (flask), 2 (stirring into paste), 3 (bowl into jar) and back to 0, while childTouchMode says who
// gets a touch: 0 the tools, 2 or 3 the bubble, 4 the rod standing in the bowl. Drags come in
// through onVirtualDropMove, which hands them to the tool function for the dragged node; that
// snaps the icon to its target, and chained callbacks play the animation and advance the step.
// onRun must fill p_ from the layout first. _petalKind links the steps, choosing paste, stream and
// mask slot.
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

// Does nothing for a node that is not a Sprite, such as the plain Node that need() puts in for a
// missing part.
void setPicture(Node* node, const std::string& file) {
    if (auto* sprite = dynamic_cast<Sprite*>(node)) sprite->setTexture(file);
}

void fadeBy(Node* node, int delta) {
    // The sum is clamped as an int before the cast: 1 - 2 gives 0 here, where casting -1 straight
    // to uint8_t would wrap to 255 and bring a faded node back to full.
    node->setOpacity(static_cast<uint8_t>(std::clamp(node->getOpacity() + delta, 0, 255)));
}

// Scale for what is added directly to this layer instead of under _center, so that a flying copy
// matches the part it stands for.
float small() { return GameOther::getWindowSmallScale(); }

void playEffect(const char* file) { GameSoundManager::getInstance()->playEffect(file); }

}  // namespace

// The kind is the digit at index 3, so "pan4" gives 4. A shorter name, or any other character
// there, gives 0, which callers take as no kind.
int DIYMediator::petalKindOf(const std::string& name) {
    if (name.size() < 4 || name[3] < '1' || name[3] > '6') return 0;
    return name[3] - '0';
}

DIYMediator::~DIYMediator() {
    // Cleared only while it still points here: if another room has already registered itself in
    // onRun, its pointer must survive this one's end.
    if (diyMediatorInstance == this) diyMediatorInstance = nullptr;
}

// How far things slide in and out sideways: the table's width, or the window's (in the table's
// space) where that is wider, so that nothing waiting off the table peeks in on a wide window.
float DIYMediator::W() const {
    // A fallback for calls before onRun has loaded the layout.
    if (!_center) return 768;
    float table = _center->getContentSize().width;
    float scale = _center->getScaleX();
    // Dividing by the scale turns window units into table units: a 1024-wide window over a table
    // scaled to 0.5 is 2048 wide in the table's space, so a 768-wide table slides by 2048. A scale
    // of 0 falls back to the table's width.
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
    // The box hangs on the scene rather than on this room, so it would stay on screen if it were
    // not taken down here.
    closeAskBox();
    stopStirringSound();
    // The pouring loop is otherwise stopped by a later callback of the same animation, which may
    // not come once the room is left in mid-pour.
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
    _parts.girl = need(c, "girl");
    _parts.mouth = need(c, "mouth_kongbai");
    _parts.table = need(c, "zhuomian_diy");
    _parts.rack = need(c, "jiazi");
    _parts.bowl = need(c, "bowl");
    _parts.bowlZone = need(_parts.bowl, "_bowl_1_diy");
    _parts.bowlSpout = need(_parts.bowl, "_bowl_2_diy");
    _parts.contents = need(_parts.bowl, "wanliwupin");
    _parts.petals = need(_parts.contents, "huabanda");
    _parts.bits = need(_parts.contents, "huabansuipian_bowl");
    _parts.liquids = need(_parts.contents, "yeti_bowl");
    _parts.pastes = need(_parts.contents, "gaoti_bowl");
    _parts.bowlRod = need(_parts.contents, "bolibang_diy");
    _parts.turnHint = need(_parts.contents, "zhizheng");
    _parts.rodTray = need(c, "bolibang");
    _parts.trayRod = need(_parts.rodTray, "bolibang_diy");
    _parts.trayRodShadow = need(_parts.rodTray, "_bolibang_diy");
    _parts.flaskTray = need(c, "zhuixingshaoping");
    _parts.flask = need(_parts.flaskTray, "shaoping_diy");
    _parts.flaskShadow = need(_parts.flaskTray, "_shaoping_diy");
    _parts.tiltedFlask = need(_parts.flaskTray, "shaoping_qingdao_diy");
    _parts.flaskStream = need(c, "water");
    _parts.jar = need(c, "mianmoping");
    _parts.jarZone = need(_parts.jar, "_mianmoping_diy");
    _parts.jarPastes = need(_parts.jar, "gaoti_mianmoping");
    _parts.jarStream = need(c, "water2");
    _parts.bowlVec = need(c, "bowlVec");
    _parts.barHolder = need(c, "jingdutiao_1_diy");
}

void DIYMediator::onRun() {
    _center = GameReaderManager::getNodeReaderFile("diy.csb", "center", 0);
    addChild(_center);
    setReaderUINode(_center);
    diyMediatorInstance = this;
    findParts();
    _flaskTrayHome = _parts.flaskTray->getPosition();
    _jarHome = _parts.jar->getPosition();

    // Everything slides in from where it waits off the table.
    _parts.bowl->setPositionX(_parts.bowl->getPositionX() - W());
    _parts.flaskTray->setPositionX(_parts.flaskTray->getPositionX() + W());
    _parts.table->setPositionY(_parts.table->getPositionY() - H());
    _parts.rack->setPositionX(_parts.rack->getPositionX() + W());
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
    // The move is relative, so the caller first puts the node the opposite distance away: the bowl
    // waits at x - W() and a slide of +W() brings it back to x.
    ActionInterval* move = MoveBy::create(1.0f, offset);
    if (easeOut) move = EaseBackOut::create(move);
    node->runAction(Sequence::create(move, CallFunc::create([then] {
        if (then) then();
    })));
}

// Eases `node` out by `offset`, puts it back in its place hidden, then `then`.
void DIYMediator::slideAway(Node* node, Vec2 offset, std::function<void()> then) {
    // Home is wherever the node stands at this moment, so it must be at rest. Called in mid-slide,
    // this would make a halfway point its lasting place.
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
        slideFrom(_parts.bowl, Vec2(W(), 0), !firstVisit, [this, firstVisit] { arrivalDone(firstVisit); });
    };
    auto rackIn = [this, firstVisit, bowlIn] {
        playEffect("slide.mp3");
        if (!firstVisit) playEffect("slide.mp3");
        slideFrom(_parts.rack, Vec2(-W(), 0), firstVisit, bowlIn);
    };
    auto tableUp = [this, rackIn] { slideFrom(_parts.table, Vec2(0, H()), false, rackIn); };
    if (!firstVisit) {
        tableUp();
        return;
    }
    Node* girl = _parts.girl;
    girl->runAction(Sequence::create(MoveTo::create(1.0f, Vec2(girl->getPositionX() - W(), girl->getPositionY())),
                                     CallFunc::create(tableUp)));
}

void DIYMediator::arrivalDone(bool firstVisit) {
    if (firstVisit) {
        _parts.girl->setPositionX(_parts.girl->getPositionX() + W());
        _parts.girl->removeAllChildren();
    }
    BubbleSession::showArrow();
}

// ---- the princess and her bubbles ----------------------------------------------------------

void DIYMediator::initAnimation(int part) {
    Node* girl = _parts.girl;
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
        if (GameOther::getIsClickNode(_parts.bowlRod, touch->getLocation())) startStirring(touch);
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
    _parts.mouth->removeAllChildren();
    _parts.mouth->addChild(Sprite::create(format("mouth%d_diy.png", mouth)));
}

void DIYMediator::changeMouth() {
    if (_parts.mouth) _parts.mouth->removeAllChildren();
}

bool DIYMediator::nextFirstPress() {
    // The scene does not change here: the farewell bubble comes first, and its end in
    // dialogOver(1) loads the next one.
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
    if (tray == _parts.rack) return name.find("pan") != std::string::npos;
    return (tray == _parts.rodTray && node == _parts.trayRod) || (tray == _parts.flaskTray && node == _parts.flask);
}

bool DIYMediator::onTouchBegan(Touch* touch, Event* event) {
    Vec2 at = touch->getLocation();
    // Under a bubble the bowl is scenery: the tap is the bubble's.
    if (_step == kJarStep && childTouchMode == kTrayTouch && !touching() && GameOther::getIsChildClickNode(_parts.bowl, at)) {
        currentTouch = touch;
        currentEvent = event;
        touchStart = lastTouch = touchNow = at;
        touchActive = true;
        clickTargetNode = _parts.bowl;
        decodeTouch();
        return true;
    }
    if (childTouchMode == kTrayTouch) {
        Node* held = clickTargetNode;  // another finger's (the bowl's hold): not this touch's to drop
        bool claimed = ButtonMediator::onTouchBegan(touch, event);
        if (clickTargetNode && clickTargetNode != held && !isRoomTool(clickTargetNode)) {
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
    // Each move event counts as one rub, however far the finger went.
    if (_stirring) toolsFuncBaolibang2(touch);
    ButtonMediator::onTouchMoved(touch, event);
}

void DIYMediator::onTouchEnded(Touch* touch, Event* event) {
    // Lifting the finger only pauses the work: progress is held in the opacities of petals, bits
    // and paste, so the next touch on the rod goes on from there.
    if (_stirring) {
        stopStirringSound();
        _stirring = false;
    }
    ButtonMediator::onTouchEnded(touch, event);
}

void DIYMediator::onTouchCancelled(Touch* touch, Event* event) {
    // Same as a lift; without it the stirring loop would play on after a cancelled touch.
    if (_stirring) {
        stopStirringSound();
        _stirring = false;
    }
    ButtonMediator::onTouchCancelled(touch, event);
}

void DIYMediator::stopStirringSound() {
    // Both loops are stopped so that callers need not know which step started one.
    GameSoundManager::getInstance()->stopLoopEffect("stir1.mp3");
    GameSoundManager::getInstance()->stopLoopEffect("stir2.mp3");
}

void DIYMediator::onVirtualDropBegin(Touch*) {
    while (Node* hand = _center->getChildByName("xiaoshou")) hand->removeFromParent();
    if (!dropTargetNode) return;
    const std::string& name = dropTargetNode->getName();
    if (name.find("bowl") != std::string::npos) {
        // Removes the child named "_bowl_diy" from the dragged copy only; the bowl on the table
        // keeps its own.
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
    if (!GameOther::getIsClickNodes(dropIcon, _parts.bowlZone, false)) return;
    _petalKind = kind;
    playEffect("slide.mp3");
    Sprite* petal = GameOther::cloneSprite(dropIcon);
    petal->setName(dropTargetNode->getName());
    petal->setScale(1.0f);
    const auto& inBowl = _parts.petals->getChildren();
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
    _parts.petals->addChild(petal);
    adsorbDropIcon(petal, [this, petal] { petalArrived(petal); }, false);
}

void DIYMediator::petalArrived(Node* petal) {
    petal->setVisible(true);
    if (_parts.rodTray->isVisible()) return;
    if (_petalDrops != 1) {
        ++_petalDrops;
        return;
    }
    // The second petal brings the rod.
    Node* tray = _parts.rodTray;
    tray->setVisible(true);
    tray->setPositionX(tray->getPositionX() + W());
    slideFrom(tray, Vec2(-W(), 0), true, [this] {
        if (!_center->getChildByName("xiaoshou1")) rodHint();
    });
}

// A hand that keeps showing the way from the rod to the bowl until the rod is picked up.
void DIYMediator::rodHint() {
    if (!_showHints || touching()) return;
    GameOther::addHand(restingPlace(_parts.trayRodShadow, _parts.rodTray), restingPlace(_parts.bowlSpout, nullptr), _center, 1);
}

Vec2 DIYMediator::restingPlace(Node* node, Node* tray) const {
    Vec2 at = _center->convertToNodeSpace(node->convertToWorldSpaceAR(Vec2()));
    if (tray == _parts.flaskTray) return at - (tray->getPosition() - _flaskTrayHome);
    if (tray == _parts.jar) return at - (tray->getPosition() - _jarHome);
    return at;
}

Vec2 DIYMediator::onLayer(Node* node) const { return convertToNodeSpace(node->convertToWorldSpaceAR(Vec2())); }

// ---- steps 0 and 2: the rod ----------------------------------------------------------------

void DIYMediator::toolsFuncBaolibang(Touch*) {
    if (_step != kPetalStep && _step != kPasteStep) return;  // nothing to stir while pouring or filling the jar
    if (!GameOther::getIsClickNodes(dropIcon, _parts.bowlZone, false)) return;

    Node* hint = _parts.turnHint;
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

    adsorbDropIcon(_parts.bowlRod, [this] {
        _parts.bowlRod->setVisible(true);
        childTouchMode = kStirTouch;
    }, false);

    for (Node* petal : _parts.petals->getChildren()) {
        std::string bit = format("huabansuipian%d_bowl_diy.png", std::max(1, petalKindOf(petal->getName())));
        for (int i = 0; i < kBitsPerPetal; ++i) {
            Sprite* piece = Sprite::create(bit);
            float x = static_cast<float>(Random::intIn(-55, 55));
            float y = static_cast<float>(Random::intIn(-15, 30));
            piece->setPosition(x, y);
            piece->setOpacity(0);
            _parts.bits->addChild(piece);
        }
    }
    if (_step == kPasteStep) makeProgressBar();
}

void DIYMediator::makeProgressBar() {
    Node* holder = _parts.barHolder;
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
    Node* hint = _parts.turnHint;
    hint->stopAllActions();
    hint->setVisible(false);
    hint->setOpacity(255);
    setPicture(hint, "zhuan1.png");
    GameSoundManager::getInstance()->playLoopEffect(_step == kPetalStep ? "stir1.mp3" : "stir2.mp3");
}

void DIYMediator::toolsFuncBaolibang2(Touch* touch) {
    Node* rod = _parts.bowlRod;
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
    for (Node* petal : _parts.petals->getChildren()) {
        fadeBy(petal, -kRubStep);
        if (!gone && petal->getOpacity() < kDoneBelow) gone = petal;
    }
    if (gone || _parts.petals->getChildrenCount() == 0) {
        crushingDone(gone ? gone : _parts.bowlRod);
        return;
    }
    for (Node* bit : _parts.bits->getChildren()) fadeBy(bit, kRubStep);
}

void DIYMediator::crushingDone(Node* lastPetal) {
    DropMediator::ParticleEffect(this, onLayer(lastPetal), small(), "maskfinish");
    GameSoundManager::getInstance()->stopLoopEffect("stir1.mp3");
    _step = kFlaskStep;
    _parts.petals->removeAllChildren();
    childTouchMode = kTrayTouch;
    _stirring = false;
    returnRod([this] {
        playEffect("slide.mp3");
        if (_showHints && !touching())
            GameOther::addHand(restingPlace(_parts.flask, _parts.flaskTray), restingPlace(_parts.bowlSpout, nullptr), _center, 0);
        _parts.flaskTray->setPosition(_flaskTrayHome + Vec2(W(), 0));
        slideFrom(_parts.flaskTray, Vec2(-W(), 0), true);
    });
}

// Every rub fades the liquid and the bits; the paste and the bar grow until the first bit is gone.
void DIYMediator::pasteStep() {
    Node* liquid = _parts.liquids->getChildByName("yeti3_bowl_diy");
    if (liquid) fadeBy(liquid, -kRubStep);
    Node* gone = nullptr;
    for (Node* bit : _parts.bits->getChildren()) {
        fadeBy(bit, -kRubStep);
        if (!gone && bit->getOpacity() < kDoneBelow) gone = bit;
    }
    if (gone || _parts.bits->getChildrenCount() == 0) {
        pasteDone(gone ? gone : _parts.bowlRod);
        return;
    }
    if (Node* paste = pasteOfKind(_parts.pastes, "gaoti%d_bowl_diy")) {
        fadeBy(paste, kRubStep);
        if (_progressBar) _progressBar->setPercentage(paste->getOpacity() / 255.0f * 100);
    }
}

void DIYMediator::pasteDone(Node* lastBit) {
    DropMediator::ParticleEffect(this, onLayer(lastBit), small(), "maskfinish");
    GameSoundManager::getInstance()->stopLoopEffect("stir2.mp3");
    if (Node* liquid = _parts.liquids->getChildByName("yeti3_bowl_diy")) liquid->setVisible(false);
    _step = kJarStep;
    _parts.bits->removeAllChildren();
    childTouchMode = kTrayTouch;
    _stirring = false;
    returnRod([this] {
        slideAway(_parts.rodTray, Vec2(W(), 0));
        _parts.trayRodShadow->setVisible(true);
        playEffect("slide.mp3");
        Node* jar = _parts.jar;
        jar->setVisible(true);
        jar->setPositionX(jar->getPositionX() - W());
        slideFrom(jar, Vec2(W(), 0), true);
        if (_showHints)
            GameOther::addHand(restingPlace(_parts.bowlSpout, nullptr), restingPlace(_parts.jarZone, _parts.jar), _center, 0);
    });
    if (Node* paste = pasteOfKind(_parts.pastes, "gaoti%d_bowl_diy")) paste->setOpacity(255);
    if (_progressBar) _progressBar->setPercentage(100);
    slideAway(_parts.barHolder, Vec2(-W(), 0), [this] {
        _parts.barHolder->removeAllChildren();
        _progressBar = nullptr;
    });
}

// Kind 3 with "gaoti%d_bowl_diy" looks for "gaoti3_bowl_diy". The answer is null when the layout
// has no such node, and callers must handle that.
Node* DIYMediator::pasteOfKind(Node* holder, const char* pattern) const {
    return holder ? holder->getChildByName(format(pattern, _petalKind)) : nullptr;
}

// The rod leaves the bowl and jumps back into its tray, then `then`.
void DIYMediator::returnRod(std::function<void()> then) {
    auto* rod = dynamic_cast<Sprite*>(_parts.bowlRod);
    rod = rod ? rod : Sprite::create();
    Vec2 from = onLayer(_parts.bowlRod);
    _parts.bowlRod->setVisible(false);
    Sprite* flying = GameOther::cloneSprite(rod);
    flying->setScale(small());
    flying->setPosition(from);
    addChild(flying, 5);
    Node* trayRod = _parts.trayRod;
    flying->runAction(Sequence::create(
        Spawn::create(JumpTo::create(1.0f, onLayer(trayRod), 100, 1), RotateTo::create(1.0f, trayRod->getRotation())),
        CallFunc::create([this, flying, then] {
            _parts.trayRod->setVisible(true);
            _parts.trayRodShadow->setVisible(true);
            flying->removeFromParent();
            if (then) then();
        })));
}

// ---- step 1: the flask ---------------------------------------------------------------------

void DIYMediator::toolsFuncShaoping(Touch*) {
    if (!GameOther::getIsClickNodes(dropIcon, _parts.bowlZone, false)) return;
    adsorbDropIcon(_parts.tiltedFlask, [this] { startPour(); }, false);
}

void DIYMediator::startPour() {
    GameSoundManager::getInstance()->playLoopEffect("liquid.mp3");
    Sprite* stream = Sprite::create("water1_diy.png");
    stream->setAnchorPoint(Vec2(0.5f, 1));
    _parts.flaskStream->addChild(stream);
    stream->runAction(Sequence::create(DelayTime::create(0.8f), CallFunc::create([stream] { stream->setTexture("water2_diy.png"); }),
                                       DelayTime::create(0.8f), CallFunc::create([stream] { stream->setTexture("water3_diy.png"); })));
    _parts.tiltedFlask->setVisible(true);

    Node* liquids = _parts.liquids;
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
    Node* tilted = _parts.tiltedFlask;
    tilted->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this, tilted] {
        Vec2 from = onLayer(tilted);
        tilted->setVisible(false);
        Sprite* flask = Sprite::create("shaoping_diy.png");
        flask->setScale(small());
        flask->setPosition(from);
        addChild(flask, 5);
        flask->runAction(Sequence::create(MoveTo::create(1.0f, onLayer(_parts.flask)), CallFunc::create([this, flask] {
            flask->removeFromParent();
            flaskBack();
        })));
    })));
}

void DIYMediator::flaskBack() {
    _parts.flask->setVisible(true);
    _parts.flaskShadow->setVisible(true);
    _step = kPasteStep;
    // The mask is stored once the paste is in the jar, not here: leaving now makes none.
    if (_showHints && !touching() && !_center->getChildByName("xiaoshou1")) rodHint();
    dragActive = true;
    _parts.flaskTray->runAction(MoveBy::create(1.0f, Vec2(W(), 0)));
}

// ---- step 3: the jar -----------------------------------------------------------------------

void DIYMediator::toolsFuncBowl(Touch*) {
    if (_step != kJarStep) return;
    Node* spout = dropIcon->getChildByName("_bowl_2_diy");
    if (!spout || !GameOther::getIsClickNodes(spout, _parts.jarZone, false)) return;
    Sprite* pouring = GameOther::cloneSpriteFrame(dropIcon);
    pouring->setVisible(false);
    _parts.bowlVec->addChild(pouring);
    adsorbDropIcon(_parts.bowlVec, [this, pouring] { pourIntoJar(pouring); }, false);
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
    drain(_parts.pastes);
    if (Node* contents = pouring->getChildByName("wanliwupin")) drain(contents->getChildByName("gaoti_bowl"));
    pouring->setVisible(true);

    int kind = _petalKind;
    Sprite* stream = Sprite::create(format("gaoti%d_1_donghua1.png", kind));
    stream->setAnchorPoint(Vec2(0.5f, 1));
    _parts.jarStream->addChild(stream);
    auto picture = [stream, kind](int n) {
        std::string file = format(n == 2 ? "gaoti%d_2_donghua1.png" : "gaoti%d_3_donghua1.png", kind);
        return CallFunc::create([stream, file] { stream->setTexture(file); });
    };
    stream->runAction(Sequence::create(DelayTime::create(0.8f), picture(2), DelayTime::create(0.8f), picture(3),
                                       CallFunc::create([this, pouring] {
                                           Node* paste = pasteOfKind(_parts.jarPastes, "gaoti%d_mianmoping_diy");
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
    _parts.jarStream->removeAllChildren();
    Node* paste = pasteOfKind(_parts.jarPastes, "gaoti%d_mianmoping_diy");
    DropMediator::ParticleEffect(this, onLayer(paste ? paste : _parts.jar), small(), "maskfinish");
    // The mask is made now that its paste is in the jar.
    if (_petalKind >= 1 && _petalKind <= 6) GameOther::mianmos[static_cast<size_t>(_petalKind - 1)] = 1;

    Sprite* back = GameOther::cloneSpriteFrame(pouring);
    back->setScale(small());
    back->setPosition(onLayer(_parts.bowlVec));
    back->setRotation(_parts.bowlVec->getRotation());
    addChild(back, 5);
    _parts.bowlVec->removeAllChildren();
    back->runAction(Sequence::create(
        Spawn::create(MoveTo::create(1.0f, onLayer(_parts.bowl)), RotateTo::create(1.0f, 0)),
        CallFunc::create([this, back] {
            back->removeFromParent();
            bowlBack();
        })));
}

void DIYMediator::bowlBack() {
    _step = kPetalStep;
    _petalDrops = 0;
    _showHints = false;
    _parts.bowl->setVisible(true);
    for (Node* paste : _parts.pastes->getChildren()) paste->setOpacity(0);
    slideAway(_parts.jar, Vec2(-W(), 0), [this] {
        for (Node* paste : _parts.jarPastes->getChildren()) paste->setVisible(false);
    });
    askToUseTheMask();
}

void DIYMediator::askToUseTheMask() {
    Dailog* box = Dailog::create(1);
    // The box goes beside the game scene, or beside this room when there is none, and so outlives
    // the room unless onExit closes it. With no parent to hold it the question is dropped, and a
    // new batch can begin all the same.
    Node* scene = GameScene::gameScene ? GameScene::gameScene->getParent() : getParent();
    if (!box || !scene) return;
    scene->addChild(box, 20);
    _askBox = box;
}

// A box that has already left its parent is not removed a second time.
void DIYMediator::closeAskBox() {
    // Kept until this room is gone: the scene may be walking its children (the box among them)
    // while the room leaves with it.
    if (_askBox && _askBox->getParent()) _askBox->removeFromParent();
}
