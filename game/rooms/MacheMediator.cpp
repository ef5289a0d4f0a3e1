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
#include "shell/MenuLayer.h"
#include "skeleton/Skeleton.h"
#include "state/GameData.h"
#include "state/SpineNode.h"
#include "utils/GameOther.h"

using namespace qe;

MacheMediator* MacheMediator::macheMediatorInstance = nullptr;

namespace {

const char* const kFadeKey = "updateGrayToWhite";
const char* const kTrayArea = "quyu_gongjulan_mache";
const char* const kFinishButton = "anniu_mache";
constexpr int kTrayTag = 100;
constexpr float kHopSeconds = 0.6f;  // a newly won part's hop in the tray
constexpr int kFirstClosingSlot = 10;  // GameOther::duihua: the carriage's closing bubble
// A fading part gains 4/255 of alpha every 1/60 s frame: the same speed at any frame rate.
constexpr float kFadePerSecond = 4.0f / 255.0f * 60.0f;

// Part types in their order: tray picture, the carriage's slots, the stored choice.
struct PartType {
    const char* picture;  // with the item number from 1
    std::vector<std::string> slots;
    int (GameData::*get)();
    void (GameData::*set)(int);
};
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
const Companions kCompanions[] = {
    {"chejia1_mache", {"_chejia1_mache"}},
    {"cheshen1_mache", {"_cheshen1_mache"}},
    {"chelun1_mache3", {"chelun1_mache4", "chelun1_mache5", "chelun1_mache7"}},
};

std::string trayFile(int type, int item) {
    char name[64];
    std::snprintf(name, sizeof name, kParts[type].picture, item + 1);
    return name;
}

int storedItem(int type) {
    int item = (GameData::getInstance()->*kParts[type].get)();
    return item >= 0 && item < MacheMediator::kItemsPerType ? item : 0;
}

}  // namespace

MacheMediator::~MacheMediator() {
    if (macheMediatorInstance == this) macheMediatorInstance = nullptr;
}

void MacheMediator::onEnter() {
    touchGate = true;
    childTouchMode = 0;
    onRun();
    ButtonMediator::onEnter();
}

void MacheMediator::onExit() {
    if (macheMediatorInstance == this) macheMediatorInstance = nullptr;
    ButtonMediator::onExit();
}

// ---- build -------------------------------------------------------------------------------

void MacheMediator::onRun() {
    for (int t = 0; t < kTypes; ++t) {
        pictureFormats[static_cast<size_t>(t)] = kParts[t].picture;
        currentItems[static_cast<size_t>(t)] = storedItem(t);
    }
    Node* bottom = GameReaderManager::getNodeReaderFile("mache_gongjulan.csb", "bottom", 2);
    addChild(bottom);
    setReaderUINode(bottom);
    if (GameMain::gameMainInstance) GameMain::gameMainInstance->uiNodes[0] = bottom;
    macheMediatorInstance = this;

    initAnimation();
    initMache();
    createMacheCell();

    buttonPanel = GameReaderManager::getNodeReaderFile("mache_ui.csb", "left_center", 2);
    if (GameMain::gameMainInstance) GameMain::gameMainInstance->uiNodes[1] = buttonPanel;
    addChild(buttonPanel);
    initData();
}

void MacheMediator::initAnimation() {
    mache = SpineNode::createWithFile("mache.json", "mache.atlas", 1);
    if (!mache) return;
    mache->setName("mache");
    mache->setPosition(-290, -303);
    Node* content = GameMain::gameMainInstance ? GameMain::gameMainInstance->contentNode : nullptr;
    if (content)
        content->addChild(mache);
    else
        addChild(mache);
    mache->update(0);
    mache->setSkin("pifu1");
    mache->setStartListener([](int) { log("start kaichang animation"); });
    mache->setEndListener([](int) { log("end kaichang animation"); });
    mache->setCompleteListener([](int) { log("end kaichang animation"); });
    mache->addAnimation(0, "donghua3", true);
    log("go kaichang animation");
}

void MacheMediator::initMache() {
    for (int t = 0; t < kTypes; ++t)
        if (int item = storedItem(t)) dressUp(nullptr, kParts[t].slots.front(), item, true);
}

void MacheMediator::initData() {
    for (int t = 0; t < kTypes; ++t) slotNames[static_cast<size_t>(t)] = kParts[t].slots;
}

void MacheMediator::createMacheCell() {
    Node* area = readerUINode ? readerUINode->getChildByName(kTrayArea) : nullptr;
    if (!area) {
        log("MacheMediator: \"mache_gongjulan.csb\" has no \"%s\"; no tray", kTrayArea);
        return;
    }
    std::vector<ListIconMediator*> items;
    std::vector<size_t> won;  // places in the tray of the parts won since the last visit
    size_t nextWon = 0;
    for (int i = 0; i < kTypes * kItemsPerType; ++i) {
        int t = i / kItemsPerType, j = i % kItemsPerType;
        if (j == currentItems[static_cast<size_t>(t)] || GameOther::macheItems[static_cast<size_t>(i)] == 0) continue;
        std::string file = trayFile(t, j);
        Sprite* picture = Sprite::create(file);
        picture->setName(file);
        GameListIconMediator* icon = GameListIconMediator::initSprite(i, picture, "", "", Size(10, 0));
        if (!icon) continue;
        icon->setTag(cellCode(t, j));
        icon->setparentNode(this);
        for (size_t k = nextWon; k < GameOther::macheIndexVector.size(); ++k) {
            const auto& record = GameOther::macheIndexVector[k];
            if (record[0] == t && record[1] == j) {
                won.push_back(items.size());
                nextWon = k + 1;
                break;
            }
        }
        items.push_back(icon);
    }

    list = ListMediator::create();
    list->setListView(items, false, area->getContentSize(), false, false);
    if (list->getTableView()) list->getTableView()->setMoveEnabled(false);
    area->removeChildByTag(kTrayTag);
    area->addChild(list, 0, kTrayTag);
    // The tray cannot be swiped during its first half second.
    runAction(Sequence::create(DelayTime::create(0.02f), DelayTime::create(0.5f), CallFunc::create([this] {
                                   if (list && list->getTableView()) list->getTableView()->setMoveEnabled(true);
                               })));

    if (GameOther::macheIndexVector.empty()) return;
    if (list->getTableView()) list->getTableView()->setContentOffsetInDuration(list->getListMinContentOffset(), 0.5f);
    runAction(Sequence::create(DelayTime::create(0.8f), CallFunc::create([this, won] { hopWonParts(won); })));
}

void MacheMediator::hopWonParts(const std::vector<size_t>& positions) {
    const auto& items = list ? list->getItems() : std::vector<ListIconMediator*>{};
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
    if (childTouchMode != 0 || clickTargetNode || dropTargetNode) return ButtonMediator::onTouchBegan(touch, event);
    currentTouch = touch;
    currentEvent = event;
    if (menuTouchHook) {
        if (menuTouchHook(touch, false)) return true;
        menuTouchHook(touch, true);  // folds an open column; the touch goes on
    }
    touchStart = lastTouch = touchNow = touch->getLocation();
    // The tray takes its own touches (parts are tapped, not dragged); only the button is ours.
    return touchFinishButton(touch);
}

void MacheMediator::onTouchEnded(Touch* touch, Event* event) {
    if (dropIcon) ButtonMediator::onTouchEnded(touch, event);
    clickTargetNode = nullptr;
}

void MacheMediator::onTouchCancelled(Touch* touch, Event* event) {
    if (dropIcon) ButtonMediator::onTouchCancelled(touch, event);
    clickTargetNode = nullptr;
}

bool MacheMediator::touchFinishButton(Touch* touch) {
    Node* button = buttonPanel ? buttonPanel->getChildByName(kFinishButton) : nullptr;
    if (!button || !GameOther::getIsClickNode(button, touch->getLocation())) return false;
    if (button->getNumberOfRunningActions() != 0) return true;
    GameSoundManager::getInstance()->playEffect("buttonup.mp3");
    finished = true;
    button->setScale(1.1f);
    button->runAction(Sequence::create(ScaleTo::create(0.4f, 1.0f), CallFunc::create([this] { finishButton(); })));
    return true;
}

void MacheMediator::finishButton() {
    if (GameOther::duihua[kFirstClosingSlot] != 0) {
        GameScene::setLoading(GameScene::gameScene, houseFlower, 0);
        return;
    }
    GameOther::duihua[kFirstClosingSlot] = 1;
    _dialog = BarDialog::create(5, 1);
    addChild(_dialog);
    childTouchMode = 3;
    if (MenuLayer::rightMenuSprite) MenuLayer::rightMenuSprite->setVisible(false);
}

bool MacheMediator::onTouchBeganChlid(Touch*) {
    if (childTouchMode != 3 || !_dialog) return true;
    if (_dialog->getNum() == BarDialog::lineCount(_dialog->kind, _dialog->part))
        dialogOver(1);
    else
        _dialog->updateDialog(0);
    return true;
}

void MacheMediator::dialogOver(int) {
    if (leaving) return;  // the bubble's own end and a tap may both get here
    leaving = true;
    if (_dialog) {
        _dialog->updateStop(0);
        _dialog->unscheduleAllCallbacks();
    }
    touchGate = true;
    GameScene::setLoading(GameScene::gameScene, finished ? houseFlower : houseSelect, 0);
    childTouchMode = 0;
}

// ---- a part onto the carriage ------------------------------------------------------------

void MacheMediator::onListClick(Sprite* picture, int index) {
    if (childTouchMode != 0 || !touchGate || !picture) return;
    touchGate = false;
    tappedPicture = picture;
    GameSoundManager::getInstance()->playEffect("liftbutton.mp3");
    addPeishi(picture, index);
    GameOther::changeGRAYNodeToWhite(picture);
}

void MacheMediator::addPeishi(Sprite* picture, int index) {
    picture->setVisible(false);
    GameSoundManager::getInstance()->playEffect("liftbutton.mp3");
    Node* icon = picture->getParent();
    while (icon && !dynamic_cast<ListIconMediator*>(icon)) icon = icon->getParent();
    cellCodeApplied = icon ? icon->getTag() : 0;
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
    int t = cellCodeApplied / 10, j = cellCodeApplied % 10;
    if (t < 0 || t >= kTypes || j < 0 || j >= kItemsPerType) return;
    int previous = currentItems[static_cast<size_t>(t)];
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
    currentItems[static_cast<size_t>(t)] = j;
    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { touchGate = true; })));
    dressUp(nullptr, kParts[t].slots.front(), j, true);

    // The new part fades in; parts still fading go on from where they are.
    unschedule(kFadeKey);
    fadingTypes.erase(std::remove(fadingTypes.begin(), fadingTypes.end(), t), fadingTypes.end());
    fadingTypes.push_back(t);
    setTypeAlpha(t, 0);
    schedule([this](float dt) { updateGrayToWhite(dt); }, 0, kFadeKey);
}

void MacheMediator::setTypeAlpha(int type, float alpha) {
    if (!mache || !mache->getSkeleton()) return;
    for (const std::string& name : kParts[type].slots)
        if (Slot* slot = mache->findSlot(name)) slot->color.a = alpha;
}

void MacheMediator::updateGrayToWhite(float dt) {
    for (auto it = fadingTypes.rbegin(); it != fadingTypes.rend();) {
        int t = *it;
        bool done = true;
        for (const std::string& name : kParts[t].slots) {
            Slot* slot = mache ? mache->findSlot(name) : nullptr;
            if (!slot) continue;
            slot->color.a = std::min(1.0f, slot->color.a + kFadePerSecond * dt);
            done = done && slot->color.a >= 1.0f;
        }
        if (done)
            it = std::reverse_iterator(fadingTypes.erase(std::next(it).base()));
        else
            ++it;
    }
    if (fadingTypes.empty()) unschedule(kFadeKey);
}

void MacheMediator::dressUp(Sprite* picture, const std::string& slotName, int item, bool withSound) {
    if (withSound) GameSoundManager::getInstance()->playEffect("liftbutton.mp3");
    if (mache) {
        const std::string skin = SpineNode::choiceSkin(item);
        mache->replacementParts(skin, slotName);
        for (const Companions& c : kCompanions)
            if (slotName == c.part)
                for (const char* other : c.others) mache->replacementParts(skin, other);
    }
    if (picture) GameOther::changeGRAYNodeToWhite(picture);
}
