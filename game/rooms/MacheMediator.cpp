// MacheMediator: the workshop's build, its tray of won parts, a part's flight and fade-in, and
// the finish button with its closing bubble.
#include "rooms/MacheMediator.h"

#include <algorithm>
#include <cstdio>

#include "action/Actions.h"
#include "base/Log.h"
#include "lists/GameListIconMediator.h"
#include "lists/ListMediator.h"
#include "mediators/GameReaderManager.h"
#include "mediators/GameSoundManager.h"
#include "shell/BarDialog.h"
#include "shell/GameScene.h"
#include "skeleton/Skeleton.h"
#include "state/GameData.h"
#include "state/SpineNode.h"
#include "utils/GameOther.h"

using namespace qe;

// Builds the carriage room and exchanges parts between a tray of won parts and the carriage
// skeleton. onRun reads the stored item of each part type into currentItems, dresses the skeleton
// and fills the tray with the won parts that are not worn. A tap then runs onListClick, addPeishi
// and toolsFuncMache in turn, linked by the callbacks of the flight animation. touchGate stays
// closed from the tap until a second after the exchange, so the shared cellCodeApplied serves one
// part at a time. The finish button opens a closing bubble the first time and changes the scene
// directly after that.
MacheMediator* MacheMediator::macheMediatorInstance = nullptr;

namespace {

const char* const kFadeKey = "updateGrayToWhite";
const char* const kTrayArea = "quyu_gongjulan_mache";
const char* const kFinishButton = "anniu_mache";
constexpr int kTrayTag = 100;
constexpr float kHopSeconds = 0.6f;  // a newly won part's hop in the tray
// A fading part gains 4/255 of alpha every 1/60 s frame: the same speed at any frame rate.
constexpr float kFadePerSecond = 4.0f / 255.0f * 60.0f;

// Part types in their order: tray picture, the carriage's slots, the stored choice.
struct PartType {
    const char* picture;  // with the item number from 1
    // dressUp is given the first slot and finds the others through kCompanions, while the fade
    // walks this whole list. Both tables must therefore name the same slots for a type.
    std::vector<std::string> slots;
    // Pointers to GameData's getter and setter let storedItem and toolsFuncMache treat all five
    // types with the same code.
    int (GameData::*get)();
    void (GameData::*set)(int);
};
// The row number is the part type. It indexes currentItems, gives the tens of a cell code and
// decides the place in GameOther::macheItems, so moving a row would attach stored and won parts to
// another type.
const PartType kParts[MacheMediator::kTypes] = {
    {"chuanglian%d_gongjulan.png", {"chuanglian1_mache"}, &GameData::getChuanglianIndex, &GameData::setChuanglianIndex},
    {"cheshen%d_gongjulan.png", {"cheshen1_mache", "_cheshen1_mache"}, &GameData::getCheshenIndex, &GameData::setCheshenIndex},
    {"cheding%d_gongjulan.png", {"cheding1_mache"}, &GameData::getChedingIndex, &GameData::setChedingIndex},
    {"chejia%d_gongjulan.png", {"chejia1_mache", "_chejia1_mache"}, &GameData::getChediIndex, &GameData::setChediIndex},
    {"chelun%d_gongjulan.png", {"chelun1_mache3", "chelun1_mache4", "chelun1_mache5", "chelun1_mache7"},
     &GameData::getChelunIndex, &GameData::setChelunIndex},
};

// Slots that wear the same skin as the part they follow.
struct Companions {
    const char* part;
    std::vector<const char*> others;
};
// Just the first slot of a group is a key here; calling dressUp with a follower's own name changes
// that slot alone.
const Companions kCompanions[] = {
    {"chejia1_mache", {"_chejia1_mache"}},
    {"cheshen1_mache", {"_cheshen1_mache"}},
    {"chelun1_mache3", {"chelun1_mache4", "chelun1_mache5", "chelun1_mache7"}},
};

// Items count from 0 in the code and from 1 in the pictures: type 4, item 2 gives
// chelun3_gongjulan.png. The type is not checked, so it has to be 0 to 4.
std::string trayFile(int type, int item) {
    char name[64];
    std::snprintf(name, sizeof name, kParts[type].picture, item + 1);
    return name;
}

// A stored value outside 0 to 2 counts as item 0, so the result can be used as an item number
// without another test.
int storedItem(int type) {
    int item = (GameData::getInstance()->*kParts[type].get)();
    return item >= 0 && item < MacheMediator::kItemsPerType ? item : 0;
}

}  // namespace

// A room built later may already have registered itself, so the shared pointer is cleared only
// while it still points here.
MacheMediator::~MacheMediator() {
    if (macheMediatorInstance == this) macheMediatorInstance = nullptr;
}

void MacheMediator::onEnter() {
    _touchGate = true;
    childTouchMode = kTrayTouch;
    onRun();
    ButtonMediator::onEnter();
}

void MacheMediator::onExit() {
    if (macheMediatorInstance == this) macheMediatorInstance = nullptr;
    ButtonMediator::onExit();
}

// ---- build -------------------------------------------------------------------------------

void MacheMediator::onRun() {
    for (int t = 0; t < kTypes; ++t) _currentItems[static_cast<size_t>(t)] = storedItem(t);
    Node* bottom = GameReaderManager::getNodeReaderFile("mache_gongjulan.csb", "bottom", 2);
    addChild(bottom);
    setReaderUINode(bottom);
    if (GameMain::gameMainInstance) GameMain::gameMainInstance->uiNodes[0] = bottom;
    macheMediatorInstance = this;

    initAnimation();
    initMache();
    createMacheCell();

    _buttonPanel = GameReaderManager::getNodeReaderFile("mache_ui.csb", "left_center", 2);
    if (GameMain::gameMainInstance) GameMain::gameMainInstance->uiNodes[1] = _buttonPanel;
    addChild(_buttonPanel);
}

void MacheMediator::initAnimation() {
    _mache = SpineNode::createWithFile("mache.json", "mache.atlas", 1);
    if (!_mache) return;
    _mache->setName("mache");
    _mache->setPosition(-290, -303);
    Node* content = GameMain::gameMainInstance ? GameMain::gameMainInstance->contentNode : nullptr;
    if (content)
        content->addChild(_mache);
    else
        addChild(_mache);
    _mache->update(0);
    _mache->setSkin("pifu1");
    _mache->setStartListener([](int) { qe::debug("start kaichang animation"); });
    _mache->setEndListener([](int) { qe::debug("end kaichang animation"); });
    _mache->setCompleteListener([](int) { qe::debug("end kaichang animation"); });
    _mache->addAnimation(0, "donghua3", true);
    qe::debug("go kaichang animation");
}

// Needs the skeleton from initAnimation. A stored item 2 is put on as skin pifu3, and dressUp
// extends it to the companion slots.
void MacheMediator::initMache() {
    for (int t = 0; t < kTypes; ++t)
        if (int item = storedItem(t)) dressUp(nullptr, kParts[t].slots.front(), item, true);
}

void MacheMediator::createMacheCell() {
    Node* area = readerUINode ? readerUINode->getChildByName(kTrayArea) : nullptr;
    if (!area) {
        log("MacheMediator: \"mache_gongjulan.csb\" has no \"%s\"; no tray", kTrayArea);
        return;
    }
    std::vector<ListIconMediator*> items;
    std::vector<size_t> won;  // places in the tray of the parts won since the last visit
    for (int i = 0; i < kTypes * kItemsPerType; ++i) {
        int t = i / kItemsPerType, j = i % kItemsPerType;
        if (j == _currentItems[static_cast<size_t>(t)] || GameOther::macheItems[static_cast<size_t>(i)] == 0) continue;
        std::string file = trayFile(t, j);
        Sprite* picture = Sprite::create(file);
        picture->setName(file);
        GameListIconMediator* icon = GameListIconMediator::initSprite(i, picture, "", "", Size(10, 0));
        if (!icon) continue;
        icon->setTag(cellCode(t, j));
        icon->setparentNode(this);
        // Whatever order the parts were won in: each one in the tray hops once.
        const auto& justWon = GameOther::macheIndexVector;
        if (std::any_of(justWon.begin(), justWon.end(), [t, j](const auto& r) { return r[0] == t && r[1] == j; }))
            won.push_back(items.size());
        items.push_back(icon);
    }

    _list = ListMediator::create();
    _list->setListView(items, false, area->getContentSize(), false, false);
    if (_list->getTableView()) _list->getTableView()->setMoveEnabled(false);
    area->removeChildByTag(kTrayTag);
    area->addChild(_list, 0, kTrayTag);
    // The tray cannot be swiped during its first half second.
    runAction(Sequence::create(DelayTime::create(0.02f), DelayTime::create(0.5f), CallFunc::create([this] {
                                   if (_list && _list->getTableView()) _list->getTableView()->setMoveEnabled(true);
                               })));

    if (GameOther::macheIndexVector.empty()) return;
    if (_list->getTableView()) _list->getTableView()->setContentOffsetInDuration(_list->getListMinContentOffset(), 0.5f);
    runAction(Sequence::create(DelayTime::create(0.8f), CallFunc::create([this, won] { hopWonParts(won); })));
}

void MacheMediator::hopWonParts(const std::vector<size_t>& positions) {
    const auto& items = _list ? _list->getItems() : std::vector<ListIconMediator*>{};
    for (size_t place : positions) {
        if (place >= items.size()) continue;
        Sprite* picture = items[place]->getItemPicture();
        if (!picture) continue;
        picture->runAction(JumpBy::create(kHopSeconds, Vec2(), 10, 1));
        if (readerUINode) {
            Vec2 at = readerUINode->convertToNodeSpace(picture->getParent()->convertToWorldSpace(picture->getPosition()));
            ParticleEffect(readerUINode, at, 1, "flowers");
        }
        GameOther::changeGRAYNodeToWhite(picture);
    }
    // Forgotten once they have hopped: a child who leaves mid-hop sees them hop next time.
    runAction(Sequence::create(DelayTime::create(kHopSeconds), CallFunc::create([] { GameOther::macheIndexVector.clear(); })));
}

// ---- touches -----------------------------------------------------------------------------

bool MacheMediator::onTouchBegan(Touch* touch, Event* event) {
    if (childTouchMode != kTrayTouch || clickTargetNode || dropTargetNode) return ButtonMediator::onTouchBegan(touch, event);
    currentTouch = touch;
    currentEvent = event;
    if (menuFirst(touch)) return true;
    touchStart = lastTouch = touchNow = touch->getLocation();
    // The tray takes its own touches (parts are tapped, not dragged); only the button is ours.
    return touchFinishButton(touch);
}

// The base class is needed here just for a carried icon. The target is cleared either way, because
// one left set would send the next touch to the base class in onTouchBegan.
void MacheMediator::onTouchEnded(Touch* touch, Event* event) {
    if (dropIcon) ButtonMediator::onTouchEnded(touch, event);
    clickTargetNode = nullptr;
}

void MacheMediator::onTouchCancelled(Touch* touch, Event* event) {
    if (dropIcon) ButtonMediator::onTouchCancelled(touch, event);
    clickTargetNode = nullptr;
}

bool MacheMediator::touchFinishButton(Touch* touch) {
    Node* button = _buttonPanel ? _buttonPanel->getChildByName(kFinishButton) : nullptr;
    if (!button || !GameOther::getIsClickNode(button, touch->getLocation())) return false;
    if (button->getNumberOfRunningActions() != 0) return true;
    GameSoundManager::getInstance()->playEffect("buttonup.mp3");
    _finished = true;
    button->setScale(1.1f);
    button->runAction(Sequence::create(ScaleTo::create(0.4f, 1.0f), CallFunc::create([this] { finishButton(); })));
    return true;
}

void MacheMediator::finishButton() {
    if (GameOther::duihua[GameOther::kCarriageClosing] != 0) {
        GameScene::setLoading(GameScene::gameScene, houseFlower, 0);
        return;
    }
    GameOther::duihua[GameOther::kCarriageClosing] = 1;
    // The carriage's one bubble is its part 1, but it closes the visit.
    _dialog.open(BarDialog::create(5, 1), kClosingTouch);
}

bool MacheMediator::onTouchBeganChlid(Touch*) {
    _dialog.tap();
    return true;
}

void MacheMediator::dialogOver(int) {
    if (!_dialog.end()) return;  // the bubble's own end and a tap may both get here
    _touchGate = true;
    GameScene::setLoading(GameScene::gameScene, _finished ? houseFlower : houseSelect, 0);
    childTouchMode = kTrayTouch;
}

// ---- a part onto the carriage ------------------------------------------------------------

void MacheMediator::onListClick(Sprite* picture, int index) {
    if (childTouchMode != kTrayTouch || !_touchGate || !picture) return;
    _touchGate = false;
    GameSoundManager::getInstance()->playEffect("liftbutton.mp3");
    addPeishi(picture, index);
    GameOther::changeGRAYNodeToWhite(picture);
}

void MacheMediator::addPeishi(Sprite* picture, int index) {
    picture->setVisible(false);
    GameSoundManager::getInstance()->playEffect("liftbutton.mp3");
    Node* icon = picture->getParent();
    while (icon && !dynamic_cast<ListIconMediator*>(icon)) icon = icon->getParent();
    _cellCodeApplied = icon ? icon->getTag() : 0;
    if (!readerUINode) return;
    Sprite* copy = GameOther::cloneSprite(picture);
    if (!copy) return;
    Vec2 from = readerUINode->convertToNodeSpace(picture->getParent()->convertToWorldSpace(picture->getPosition()));
    copy->setPosition(from);
    copy->setVisible(true);
    readerUINode->addChild(copy, 10);
    Size ui = readerUINode->getContentSize();
    Vec2 centre(ui.width / 2, ui.height / 2);
    copy->runAction(Sequence::create(
        MoveTo::create(0.5f, centre), CallFunc::create([this] {
            Node* player = getPlayerNode();
            ParticleEffect(this, player ? player->getPosition() : Vec2(), 1, "flowerb");
        }),
        FadeOut::create(0.4f), CallFunc::create([this, picture, index, centre] { toolsFuncMache(picture, index, centre); }),
        RemoveSelf::create(), nullptr));
}

void MacheMediator::toolsFuncMache(Sprite* picture, int, Vec2) {
    int t = _cellCodeApplied / 10, j = _cellCodeApplied % 10;
    if (t < 0 || t >= kTypes || j < 0 || j >= kItemsPerType) return;
    int previous = _currentItems[static_cast<size_t>(t)];
    std::string file = trayFile(t, previous);
    // The tray slot now offers the part that was on the carriage.
    picture->setTexture(file);
    picture->setScale(0);
    picture->setVisible(true);
    Node* icon = picture->getParent();
    while (icon && !dynamic_cast<ListIconMediator*>(icon)) icon = icon->getParent();
    RefPtr<Node> keepIcon(icon);
    picture->runAction(Sequence::create(EaseBackOut::create(ScaleTo::create(1.0f, 1.0f)),
                                        CallFunc::create([picture, file, keepIcon, t, previous] {
                                            picture->setName(file);
                                            if (keepIcon) keepIcon->setTag(cellCode(t, previous));
                                        })));
    // The choice is stored the moment it is on the carriage, so leaving now keeps it.
    (GameData::getInstance()->*kParts[t].set)(j);
    _currentItems[static_cast<size_t>(t)] = j;
    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { _touchGate = true; })));
    dressUp(nullptr, kParts[t].slots.front(), j, true);

    // The new part fades in; parts still fading go on from where they are.
    unschedule(kFadeKey);
    _fadingTypes.erase(std::remove(_fadingTypes.begin(), _fadingTypes.end(), t), _fadingTypes.end());
    _fadingTypes.push_back(t);
    setTypeAlpha(t, 0);
    schedule([this](float dt) { updateGrayToWhite(dt); }, 0, kFadeKey);
}

void MacheMediator::setTypeAlpha(int type, float alpha) {
    if (!_mache || !_mache->getSkeleton()) return;
    for (const std::string& name : kParts[type].slots)
        if (Slot* slot = _mache->findSlot(name)) slot->color.a = alpha;
}

void MacheMediator::updateGrayToWhite(float dt) {
    for (auto it = _fadingTypes.rbegin(); it != _fadingTypes.rend();) {
        int t = *it;
        bool done = true;
        for (const std::string& name : kParts[t].slots) {
            Slot* slot = _mache ? _mache->findSlot(name) : nullptr;
            if (!slot) continue;
            slot->color.a = std::min(1.0f, slot->color.a + kFadePerSecond * dt);
            done = done && slot->color.a >= 1.0f;
        }
        if (done)
            it = std::reverse_iterator(_fadingTypes.erase(std::next(it).base()));
        else
            ++it;
    }
    if (_fadingTypes.empty()) unschedule(kFadeKey);
}

void MacheMediator::dressUp(Sprite* picture, const std::string& slotName, int item, bool withSound) {
    if (withSound) GameSoundManager::getInstance()->playEffect("liftbutton.mp3");
    if (_mache) {
        const std::string skin = SpineNode::choiceSkin(item);
        _mache->replacementParts(skin, slotName);
        for (const Companions& c : kCompanions)
            if (slotName == c.part)
                for (const char* other : c.others) _mache->replacementParts(skin, other);
    }
    if (picture) GameOther::changeGRAYNodeToWhite(picture);
}
