// DressUpMediator: the wardrobe's build, its category buttons and list panel, dressing from the
// catalogue, the grey-to-white fade, the face on the head bone and the two speech bubbles.
#include "rooms/DressUpMediator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "action/Actions.h"
#include "base/Log.h"
#include "base/Random.h"
#include "lists/GameListIconMediator.h"
#include "lists/ListMediator.h"
#include "mediators/GameReaderManager.h"
#include "mediators/GameSoundManager.h"
#include "shell/BarDialog.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "state/GameData.h"
#include "state/SpineNode.h"
#include "utils/GameOther.h"

using namespace qe;

// Set in onRun once the skeletons exist. onExit and the destructor clear it only while it still
// points at this room, so a room that goes late cannot wipe the pointer of its successor.
DressUpMediator* DressUpMediator::dressupMediatorInstance = nullptr;

namespace {

const char* const kFaceKey = "updateFaceToSkeleton";
const char* const kGrayKey = "updateGrayToWhite";
constexpr float kBubbleDrop = 300;
// The captured face is fitted to 89 by 110 whatever the capture's own size. The lift is half that
// height and is added above the head bone's position.
constexpr float kFaceWidth = 89, kFaceHeight = 110, kFaceLift = 55;

// What choosing an item dresses: the name the skeleton is re-skinned by, on which layer, and the
// slots that wear the new skin (they are also what the highlight tints).
struct Dressed {
    const char* name;
    // Chooses the skeleton: true for the upper one, false for the lower one.
    bool upper;
    std::vector<const char*> slots;
};

// One kind of item in a category's list: its places from `first` on, the icon of each, what it
// dresses and where GameData keeps the choice. Items are numbered from 1, or from 0 when the
// first place is "x.png" (taking the item off); the number is the skin ("pifu" + number + 1).
struct Wearable {
    int first, count;
    const char* icon;  // with the item's number
    bool blankFirst;
    std::vector<Dressed> dressed;
    int (GameData::*get)();
    void (GameData::*set)(int);

    int number(int place) const { return place - first + (blankFirst ? 0 : 1); }
    std::string iconFile(int place) const {
        int n = number(place);
        if (blankFirst && n == 0) return "x.png";
        char name[64];
        std::snprintf(name, sizeof name, icon, n);
        return name;
    }
};

// The five categories, in the order of their buttons; the jewel list holds earrings, then
// necklaces. The dress is put on without a sound: fireworks greet it instead.
struct Category {
    int list;
    const char* button;
    bool fireworks;
    std::vector<Wearable> wearables;

    int items() const { return wearables.back().first + wearables.back().count; }
    const Wearable* at(int place) const {
        const Wearable* found = nullptr;
        for (const Wearable& w : wearables)
            if (place >= w.first && place < w.first + w.count) found = &w;
        return found;
    }
};

const Dressed kHair{"chushihair_dressup", true, {"chushihair_dressup"}};
const Dressed kHairBack{"_chushihair_dressup", false, {"_chushihair_dressup"}};
const Dressed kDress{"chushidress_1", false,
                     {"chushidress_1", "chushidress_2", "chushidress_3", "chushidress_4", "dress4_5", "dress4_6",
                      "youshou2", "zuoshou"}};

const Category kCategories[] = {
    {listHair, "button1_dressup", false,
     {{0, 12, "list_hair%d_dressup.png", false, {kHair, kHairBack}, &GameData::getHairIndex, &GameData::setHairIndex}}},
    {listJewel, "button2_dressup", false,
     {{0, 13, "list_earring%d_dressup.png", true, {{"earring1_dressup", true, {"earring1_dressup"}}},
       &GameData::getEarringIndex, &GameData::setEarringIndex},
      {13, 13, "list_necklace%d_dressup.png", true, {{"necklace1_dressup", false, {"necklace1_dressup"}}},
       &GameData::getNecklaceIndex, &GameData::setNecklaceIndex}}},
    // A dress re-skins its third part once more by that part's own name.
    {listDress, "button3_dressup", true,
     {{0, 10, "list_dress%d.png", false, {kDress, {"chushidress_3", false, {"chushidress_3"}}},
       &GameData::getDressIndex, &GameData::setDressIndex}}},
    {listShoes, "button4_dressup", false,
     {{0, 10, "list_shoes%d.png", false, {{"shoes1_1", false, {"shoes1_1", "shoes1_2", "shoes9_1", "shoes9_2"}}},
       &GameData::getXiegengIndex, &GameData::setXiegengIndex}}},
    {listHandheld, "button5_dressup", false,
     {{0, 7, "list_shouchi%d.png", true, {{"shouchi1", false, {"shouchi1", "shouchi3", "shouchi5"}}},
       &GameData::getZhuangshiIndex, &GameData::setZhuangshiIndex}}},
};

const Category* categoryOf(int list) {
    for (const Category& c : kCategories)
        if (c.list == list) return &c;
    return nullptr;
}

const Dressed* dressedBy(const std::string& name) {
    for (const Category& c : kCategories)
        for (const Wearable& w : c.wearables)
            for (const Dressed& d : w.dressed)
                if (name == d.name) return &d;
    return nullptr;
}

void playEffect(const char* file) { GameSoundManager::getInstance()->playEffect(file); }

bool nameHas(Node* node, const char* part) { return node && node->getName().find(part) != std::string::npos; }

// The three channels are kept equal and alpha is left alone, which is why the fade can read the
// red channel as the slot's whole brightness.
void setSlotGray(Slot* slot, float value) {
    slot->color.r = slot->color.g = slot->color.b = value;
}

MenuLayer* menuLayer() { return GameScene::gameScene ? GameScene::gameScene->menuLayer : nullptr; }

}  // namespace

DressUpMediator::~DressUpMediator() {
    stopListeners();
    if (dressupMediatorInstance == this) dressupMediatorInstance = nullptr;
}

void DressUpMediator::onEnter() {
    _touchEnabled = true;
    onRun();
    ButtonMediator::onEnter();
}

void DressUpMediator::onExit() {
    if (dressupMediatorInstance == this) dressupMediatorInstance = nullptr;
    stopListeners();
    ButtonMediator::onExit();
}

// The skeletons may outlive the room by a moment (they hang under the stage node): their
// listeners must not call back into a room that has gone.
void DressUpMediator::stopListeners() {
    for (SpineNode* skeleton : {_lowerSkeleton.get(), _upperSkeleton.get()})
        if (skeleton) skeleton->setEndListener(nullptr), skeleton->setStartListener(nullptr);
}

// ---- the build ---------------------------------------------------------------------------

void DressUpMediator::onRun() {
    _buttonPanel = GameReaderManager::getNodeReaderFile("dressup_ui2.csb", "left_center", 2);
    Node* listPanel = GameReaderManager::getNodeReaderFile("dressup_ui1.csb", "right_center", 2);
    addChild(_buttonPanel);
    addChild(listPanel);
    if (GameMain::gameMainInstance) {
        GameMain::gameMainInstance->uiNodes[0] = _buttonPanel;
        GameMain::gameMainInstance->uiNodes[1] = listPanel;
    }
    Node* listArea = listPanel->getChildByName("quyu_zhuomian_dressup");
    if (!listArea) qe::log("DressUpMediator: no \"quyu_zhuomian_dressup\" in the list panel");
    _list.attach(listPanel, listArea);

    initAnimation();
    dressupMediatorInstance = this;
    addFace();
    funcButtonShow();
    addJewel();
    greet();
}

void DressUpMediator::greet() {
    if (GameOther::duihua[GameOther::kDressUpGreeting] == 0) {
        GameOther::duihua[GameOther::kDressUpGreeting] = 1;
        _dialog.open(BarDialog::create(3, 1), kGreetingTouch);
    } else {
        childTouchMode = kTrayTouch;
        onInitPage();
    }
}

void DressUpMediator::initAnimation() {
    Node* stage = getPlayerNode();
    if (!stage) {
        qe::log("DressUpMediator: no stage node; the princess stands on the room");
        stage = this;
    }
    auto build = [](const char* base) {
        std::string name = base;
        SpineNode* skeleton = SpineNode::createWithFile(name + ".json", name + ".atlas", 1.0f);
        skeleton->update(0);
        skeleton->setSkin("pifu1");
        skeleton->addAnimation(0, "daiji", true, 0);
        return skeleton;
    };
    _lowerSkeleton = build("huanzhuang_xiaceng");
    _lowerSkeleton->setPosition(stage->getContentSize().width / 2, stage->getContentSize().height / 2);
    stage->addChild(_lowerSkeleton.get());
    _upperSkeleton = build("huanzhuang_shangceng");
    _upperSkeleton->setName("hair");
    _lowerSkeleton->addChild(_upperSkeleton.get(), 2);

    // The made-up face carries its own eyebrows.
    for (const char* brow : {"meimao1", "meimao2"})
        if (Slot* slot = _upperSkeleton->findSlot(brow)) slot->color.a = 0;

    for (SpineNode* skeleton : {_lowerSkeleton.get(), _upperSkeleton.get()}) {
        skeleton->setEndListener([this, skeleton](int) {
            _canPlayAction = true;
            skeleton->addAnimation(0, "daiji", true, 0);
        });
        skeleton->setStartListener([](int track) { qe::debug("DressUpMediator: animation starts on track %d", track); });
    }
}

// ---- the face ----------------------------------------------------------------------------

// How far the head has turned: the local turns of "toubu" (twice), "bone" and "bone2" of the
// upper layer, the same sum the show takes, so a head turned through its neck bones turns the face.
float DressUpMediator::headTurn() const {
    auto local = [this](const char* name) {
        const Bone* bone = _upperSkeleton ? _upperSkeleton->findBone(name) : nullptr;
        return bone ? bone->getRotation() : 0.0f;
    };
    return 2 * local("toubu") + local("bone") + local("bone2");
}

// The captured face stays GameData's: a sprite of our own shows its texture.
void DressUpMediator::addFace() {
    RenderTexture* render = GameData::getInstance()->getMakeUpRender();
    Sprite* picture = render ? render->getSprite() : nullptr;
    if (!picture || !picture->getTexture()) return;
    _face = Sprite::createWithTexture(picture->getTexture());
    _face->setFlippedX(picture->isFlippedX());
    _face->setFlippedY(picture->isFlippedY());
    _face->setName("face");
    Size size = _face->getContentSize();
    if (size.width <= 0 || size.height <= 0) {
        qe::log("DressUpMediator: the captured face is empty");
        _face.reset();
        return;
    }
    _face->setScale(kFaceWidth / size.width, kFaceHeight / size.height);
    _lowerSkeleton->addChild(_face.get());
    _girlFaceRoa = headTurn();
    updateFaceToSkeleton(0);
    schedule([this](float dt) { updateFaceToSkeleton(dt); }, kFaceKey);
}

// The face follows the head bone: its place and how far it has turned from the rest pose.
void DressUpMediator::updateFaceToSkeleton(float) {
    Bone* head = _upperSkeleton ? _upperSkeleton->findBone("toubu") : nullptr;
    if (!_face || !head) return;
    Vec2 world = _upperSkeleton->convertToWorldSpace(Vec2(head->getWorldX(), head->getWorldY()));
    Vec2 at = _lowerSkeleton->convertToNodeSpace(world);
    _face->setPosition(at.x, at.y + kFaceLift);
    _face->setRotation(_girlFaceRoa - headTurn());
}

// ---- dressing ----------------------------------------------------------------------------

void DressUpMediator::dressUp(Sprite* icon, const char* name, int value, bool sound) {
    if (sound) playEffect("liftbutton.mp3");
    const std::string skin = SpineNode::choiceSkin(value);
    // A name the table does not know is its own slot on the lower layer.
    const Dressed* dressed = dressedBy(name);
    SpineNode* skeleton = dressed && dressed->upper ? _upperSkeleton.get() : _lowerSkeleton.get();
    if (skeleton) {
        if (dressed) {
            for (const char* slot : dressed->slots) skeleton->replacementParts(skin, slot);
        } else {
            skeleton->replacementParts(skin, name);
        }
    }
    if (icon) GameOther::changeGRAYNodeToWhite(icon);
}

// The stored look, put back without sound or icon.
void DressUpMediator::addJewel() {
    GameData* data = GameData::getInstance();
    for (const Category& c : kCategories)
        for (const Wearable& w : c.wearables)
            if (int v = (data->*w.get)())
                for (const Dressed& d : w.dressed) dressUp(nullptr, d.name, v, false);
}

void DressUpMediator::onListClick(Sprite* icon, int i) {
    // Under a bubble the items are only pictures.
    if (!_touchEnabled || childTouchMode != kTrayTouch) return;
    const Category* category = categoryOf(DropMediator::_curListType);
    const Wearable* item = category ? category->at(i) : nullptr;
    if (!item) return;
    int n = item->number(i);
    for (const Dressed& d : item->dressed) dressUp(icon, d.name, n, !category->fireworks);
    (GameData::getInstance()->*item->set)(n);
    if (category->fireworks) {
        if (Node* stage = getPlayerNode()) DropMediator::yanhuaParticleEffect(this, stage->getPosition(), true);
    } else {
        GameOther::changeGRAYNodeToWhite(icon);
        playEffect("liftbutton.mp3");
    }

    if (Random::intIn(0, 2) == 0 && _canPlayAction) {
        _canPlayAction = false;
        _upperSkeleton->addAnimation(1, "donghua1", false, 0);
        _lowerSkeleton->addAnimation(1, "donghua1", false, 0);
    }

    if (!_highlightQueue.empty()) {
        _highlightIndex = 0;
        _highlightQueue.clear();
        unschedule(kGrayKey);
    }
    _highlightIndex = i;
    _highlightQueue.push_back(DropMediator::_curListType);
    for (const std::string& name : slotsOf(_highlightQueue.front()))
        if (Slot* slot = findSlot(name)) setSlotGray(slot, kGray);
    schedule([this](float dt) { updateGrayToWhite(dt); }, kGrayKey);
}

std::vector<std::string> DressUpMediator::slotsOf(int list) const {
    const Category* category = categoryOf(list);
    const Wearable* item = category ? category->at(_highlightIndex) : nullptr;
    std::vector<std::string> slots;
    if (!item) return slots;
    for (const Dressed& d : item->dressed)
        for (const char* slot : d.slots)
            if (std::find(slots.begin(), slots.end(), slot) == slots.end()) slots.emplace_back(slot);
    return slots;
}

// The upper skeleton is asked first, so a name present in both resolves to the upper slot. Callers
// skip a null result.
Slot* DressUpMediator::findSlot(const std::string& name) const {
    Slot* slot = _upperSkeleton ? _upperSkeleton->findSlot(name) : nullptr;
    if (!slot && _lowerSkeleton) slot = _lowerSkeleton->findSlot(name);
    return slot;
}

void DressUpMediator::updateGrayToWhite(float) {
    int finished = -1;
    for (int k = static_cast<int>(_highlightQueue.size()) - 1; k >= 0; --k) {
        const std::vector<std::string> names = slotsOf(_highlightQueue[static_cast<size_t>(k)]);
        for (const std::string& name : names) {
            Slot* slot = findSlot(name);
            if (!slot) continue;
            if (slot->color.r < 1.0f) {
                float value = slot->color.r + kWhiteStep;
                setSlotGray(slot, value >= 1.0f ? 1.0f : value);
                continue;
            }
            bool anyGray = false;
            for (const std::string& other : names)
                if (Slot* s = findSlot(other); s && s->color.r < 1.0f) anyGray = true;
            if (!anyGray) {
                finished = k;
                break;
            }
        }
    }
    if (finished >= 0) _highlightQueue.erase(_highlightQueue.begin() + finished);
    if (_highlightQueue.empty()) unschedule(kGrayKey);
}

// ---- category buttons --------------------------------------------------------------------

Node* DressUpMediator::weidianji() const { return _buttonPanel ? GameOther::seekNodeByName(_buttonPanel, "weidianji") : nullptr; }
Node* DressUpMediator::dianji() const { return _buttonPanel ? GameOther::seekNodeByName(_buttonPanel, "dianji") : nullptr; }

void DressUpMediator::funcButtonShow() {
    Node* column = weidianji();
    if (!column) return;
    column->setVisible(true);
    int k = 0;
    for (Node* child : column->getChildren()) {
        if (nameHas(child, "button")) {
            child->setVisible(true);
            // Each button starts its own width to the left and flies to x 52. The end is a fixed
            // x, so repeated calls do not make the column drift.
            child->setPositionX(child->getPositionX() - child->getContentSize().width);
            child->stopAllActions();
            // The time grows with the child's place in the column, 0.6 seconds for the first and
            // 1.2 for the second, so the buttons arrive one after another.
            child->runAction(EaseBackOut::create(MoveTo::create((k + 1) * 0.6f, Vec2(52, child->getPositionY()))));
        } else if (nameHas(child, "_press")) {
            child->setVisible(false);
        }
        ++k;
    }
}

void DressUpMediator::funcButtonHide() {
    jiaziMoveOut(nullptr);
    // Must come before the hiding loop, because it makes the category buttons visible again.
    refreshButton();
    if (Node* column = weidianji())
        for (Node* child : column->getChildren())
            if (nameHas(child, "button") || nameHas(child, "_press")) child->setVisible(false);
}

void DressUpMediator::refreshButton() {
    Node* column = weidianji();
    Node* pressed = dianji();
    for (const Category& c : kCategories) {
        std::string name = c.button;
        if (Node* button = column ? column->getChildByName(name) : nullptr) button->setVisible(true);
        if (Node* look = pressed ? pressed->getChildByName("_" + name) : nullptr) look->setVisible(false);
    }
}

void DressUpMediator::touchDownButton(Sprite* button) {
    if (!button) return;
    // Only "button" followed by its digit names a pressed look.
    const std::string& name = button->getName();
    size_t at = name.find("button");
    // The digit sits 6 characters after the start of "button", so the length is checked before
    // that character is read. For button3_dressup it is 3, which gives the look _button3_dressup.
    if (at == std::string::npos || at + 6 >= name.size() || !std::isdigit(static_cast<unsigned char>(name[at + 6]))) {
        qe::log("DressUpMediator: \"%s\" has no pressed look", name.c_str());
        return;
    }
    refreshButton();
    char lookName[32];
    std::snprintf(lookName, sizeof lookName, "_button%c_dressup", name[at + 6]);
    if (Node* look = dianji() ? dianji()->getChildByName(lookName) : nullptr) {
        look->setVisible(true);
        look->stopAllActions();
        look->setPositionX(look->getPositionX() - look->getContentSize().width);
        look->runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(66, button->getPositionY()))));
    }
    // Comes after refreshButton, which would otherwise show the button again beneath its pressed
    // look.
    button->setVisible(false);
}

bool DressUpMediator::buttonTouch(Vec2& point, bool fromPanel) {
    Node* column = weidianji();
    if (!column) return false;
    const auto& children = column->getChildren();
    Node* hit = nullptr;
    for (auto it = children.rbegin(); it != children.rend() && !hit; ++it)
        if ((*it)->getName() != "noclick" && GameOther::getIsClickNode(*it, point)) hit = *it;
    if (!hit) return false;
    auto* sprite = dynamic_cast<Sprite*>(hit);
    int category = -1;
    for (const Category& c : kCategories)
        if (hit->getName() == c.button) category = c.list;
    if (category >= 0) {
        initListContent(category);
        GameOther::changeGRAYNodeToWhite(hit);
        touchDownButton(sprite);
    } else if (!fromPanel) {
        touchDownButton(sprite);
    }
    return true;
}

// ---- the list panel ----------------------------------------------------------------------

ListMediator* DressUpMediator::currentList() const { return _list.list(); }

bool DressUpMediator::judgeListMove() { return _list.isSliding(); }

void DressUpMediator::initListContent(int category) {
    if (judgeListMove() || !_list.area) return;
    playEffect("jump.mp3");
    DropMediator::_curListType = category;
    std::vector<ListIconMediator*> icons;
    const Category* shown = categoryOf(category);
    int count = shown ? shown->items() : 0;
    for (int i = 0; i < count; ++i) {
        std::string file = shown->at(i)->iconFile(i);
        Sprite* sprite = Sprite::create(file);
        sprite->setName(file);
        GameListIconMediator* icon = GameListIconMediator::initSprite(i, sprite, "", "", Size(10, 0));
        icon->setisvertical(true);
        icon->setparentNode(this);
        icons.push_back(icon);
    }
    ListMediator* list = ListMediator::create();
    list->setListView(icons, true, _list.area->getContentSize(), false, false);
    _list.show(list, count > 3);
}

void DressUpMediator::jiaziMoveIn() { _list.slideIn(); }

bool DressUpMediator::jiaziMoveOut(Touch* touch) {
    Node* panel = _list.panel;
    if (!_list.shown || !panel || !panel->isVisible()) return false;
    if (touch) {
        Vec2 at = touch->getLocation();
        if (buttonTouch(at, true)) return true;
        Node* back = panel->getChildByName("1houceng_dressup");
        Node* arrow = panel->getChildByName("5jiantou_dressup");
        if (GameOther::getIsClickNode(back, at) && !GameOther::getIsClickNode(arrow, at)) return false;
    }
    _list.slideOut([this] { _touchEnabled = true; });
    refreshButton();
    return true;
}

// ---- touches -----------------------------------------------------------------------------

bool DressUpMediator::onTouchBegan(Touch* touch, Event* event) {
    if (!_touchEnabled) return false;
    currentTouch = touch;
    currentEvent = event;
    if (clickTargetNode || dropTargetNode) return false;
    if (childTouchMode != kTrayTouch) return onTouchBeganChlid(touch);

    // Folding the column flies the buttons in again (menuFolded).
    if (menuFirst(touch)) {
        // Unless the touch folded the column or toggled the sound, it opened it: the buttons go.
        MenuLayer* menu = menuLayer();
        if (menu && menu->isColumnOpen()) funcButtonHide();
        return true;
    }

    touchStart = lastTouch = touchNow = touch->getLocation();
    if (_list.shown && GameOther::getIsClickNode(_list.area, touchStart)) return true;
    if (judgeListMove()) return true;
    if (jiaziMoveOut(touch)) return true;
    buttonTouch(touchStart, false);
    return false;
}

void DressUpMediator::onTouchMoved(Touch* touch, Event*) {
    if (dropTargetNode) onDropMove(touch);
}

void DressUpMediator::onTouchEnded(Touch*, Event*) {}
void DressUpMediator::onTouchCancelled(Touch*, Event*) {}

void DressUpMediator::onTouchListBegan(Sprite* icon, Touch*, int) {
    if (icon) icon->setColor(Color3B(166, 166, 166));
}

void DressUpMediator::onBeginTouch(Sprite* icon, Touch*, int) {
    if (!icon) return;
    // While a drop target is set, onTouchBegan refuses new touches and onTouchMoved passes the
    // movement to onDropMove. onEndTouch ends the drag.
    setDropTargetNode(icon);
    icon->setVisible(true);
    icon->setColor(Color3B(166, 166, 166));
}

void DressUpMediator::onMoveTouch(Touch*, Sprite*, int) {}

void DressUpMediator::onEndTouch(Touch*, Sprite*, int) {
    if (dropTargetNode) onEndCallBackManural();
}

// ---- bubbles -----------------------------------------------------------------------------

bool DressUpMediator::onTouchBeganChlid(Touch*) {
    _dialog.tap();
    return true;
}

void DressUpMediator::closingDialogueOpened(BarDialog* bubble) { _dialog.adopt(bubble); }

void DressUpMediator::dialogOver(int closing) {
    BarDialog* bubble = _dialog.end();
    if (!bubble) return;
    if (closing == 0) {
        _touchEnabled = false;
        BubbleSession::leave(bubble, kBubbleDrop, [this] {
            childTouchMode = kTrayTouch;
            BubbleSession::showArrow();
            BubbleSession::musicBack();
            _touchEnabled = true;
        });
        return;
    }
    _touchEnabled = true;
    GameScene::setLoading(GameScene::gameScene, houseSelect, 0);
    childTouchMode = kTrayTouch;
}
