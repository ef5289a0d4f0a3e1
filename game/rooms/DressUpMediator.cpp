// DressUpMediator: the wardrobe's build, its category buttons and list panel, dressing from the
// catalogue, the grey-to-white fade, the face on the head bone and the two speech bubbles.
#include "rooms/DressUpMediator.h"

#include <cctype>
#include <cstdio>

#include "action/Actions.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "base/Random.h"
#include "lists/GameListIconMediator.h"
#include "lists/ListMediator.h"
#include "mediators/GameReaderManager.h"
#include "mediators/GameSoundManager.h"
#include "shell/BarDialog.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "shell/StartScene.h"
#include "state/GameData.h"
#include "state/SpineNode.h"
#include "utils/GameOther.h"

using namespace qe;

DressUpMediator* DressUpMediator::dressupMediatorInstance = nullptr;

namespace {

const char* const kFaceKey = "updateFaceToSkeleton";
const char* const kGrayKey = "updateGrayToWhite";
constexpr size_t kGreetingFlag = 6;
constexpr float kFaceWidth = 89, kFaceHeight = 110, kFaceLift = 55;

// One list per category: how many items and the icon of item i.
struct Catalogue {
    int category;
    const char* button;
    int items;
};
const Catalogue kCatalogue[] = {
    {listHair, "button1_dressup", 12},  {listJewel, "button2_dressup", 26}, {listDress, "button3_dressup", 10},
    {listShoes, "button4_dressup", 10}, {listHandheld, "button5_dressup", 7},
};

std::string iconFile(int category, int i) {
    char name[64];
    switch (category) {
        case listHair: std::snprintf(name, sizeof name, "list_hair%d_dressup.png", i + 1); break;
        case listJewel:
            if (i == 0 || i == 13) return "x.png";
            if (i < 13)
                std::snprintf(name, sizeof name, "list_earring%d_dressup.png", i);
            else
                std::snprintf(name, sizeof name, "list_necklace%d_dressup.png", i - 13);
            break;
        case listDress: std::snprintf(name, sizeof name, "list_dress%d.png", i + 1); break;
        case listShoes: std::snprintf(name, sizeof name, "list_shoes%d.png", i + 1); break;
        case listHandheld:
            if (i == 0) return "x.png";
            std::snprintf(name, sizeof name, "list_shouchi%d.png", i);
            break;
        default: return "";
    }
    return name;
}

int itemCount(int category) {
    for (const Catalogue& c : kCatalogue)
        if (c.category == category) return c.items;
    return 0;
}

// The slots a dressing call re-skins, by the name it is called with; any other name is its own slot.
struct Reskin {
    const char* name;
    bool upper;
    std::vector<const char*> slots;
};
const Reskin kReskins[] = {
    {"chushihair_dressup", true, {"chushihair_dressup"}},
    {"earring1_dressup", true, {"earring1_dressup"}},
    {"_chushihair_dressup", false, {"_chushihair_dressup", "_chushihair_dressup"}},
    {"chushidress_1", false,
     {"chushidress_1", "chushidress_2", "chushidress_3", "chushidress_4", "dress4_5", "dress4_6", "youshou2", "zuoshou"}},
    {"shoes1_1", false, {"shoes1_1", "shoes1_2", "shoes9_1", "shoes9_2"}},
    {"shouchi1", false, {"shouchi1", "shouchi3", "shouchi5"}},
};

void playEffect(const char* file) { GameSoundManager::getInstance()->playEffect(file); }

bool nameHas(Node* node, const char* part) { return node && node->getName().find(part) != std::string::npos; }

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
    _listShown = false;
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
    _listPanel = GameReaderManager::getNodeReaderFile("dressup_ui1.csb", "right_center", 2);
    addChild(_buttonPanel);
    addChild(_listPanel);
    if (GameMain::gameMainInstance) {
        GameMain::gameMainInstance->uiNodes[0] = _buttonPanel;
        GameMain::gameMainInstance->uiNodes[1] = _listPanel;
    }
    _listPanel->setPositionX(_listPanel->getPositionX() + panelShift());
    _listPanel->setVisible(false);

    initAnimation();
    _listArea = _listPanel->getChildByName("quyu_zhuomian_dressup");
    if (!_listArea) qe::log("DressUpMediator: no \"quyu_zhuomian_dressup\" in the list panel");
    dressupMediatorInstance = this;
    initData();
    addFace();
    funcButtonShow();
    addJewel();
    greet();
}

void DressUpMediator::greet() {
    if (GameOther::duihua[kGreetingFlag] == 0) {
        GameOther::duihua[kGreetingFlag] = 1;
        _dialog = BarDialog::create(3, 1);
        addChild(_dialog);
        childTouchMode = 2;
        if (MenuLayer::rightMenuSprite) MenuLayer::rightMenuSprite->setVisible(false);
    } else {
        childTouchMode = 0;
        onInitPage();
    }
}

void DressUpMediator::initData() {
    _buttonNames.clear();
    for (const Catalogue& c : kCatalogue) _buttonNames.push_back(c.button);
    _hairSlots = {"chushihair_dressup", "_chushihair_dressup"};
    _earringSlots = {"earring1_dressup"};
    _necklaceSlots = {"necklace1_dressup"};
    _dressSlots = {"chushidress_1", "chushidress_2", "chushidress_3", "chushidress_4",
                   "dress4_5",      "dress4_6",      "youshou2",      "zuoshou"};
    _shoesSlots = {"shoes1_1", "shoes1_2", "shoes9_1", "shoes9_2"};
    _handheldSlots = {"shouchi1", "shouchi3", "shouchi5"};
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
        skeleton->setStartListener([](int track) { qe::log("DressUpMediator: animation starts on track %d", track); });
    }
}

// ---- the face ----------------------------------------------------------------------------

float DressUpMediator::headWorldRotation() const {
    Bone* head = _upperSkeleton ? _upperSkeleton->findBone("toubu") : nullptr;
    return head ? head->getWorldRotationX() : 0;
}

// The captured face stays GameData's: a sprite of our own shows its texture.
void DressUpMediator::addFace() {
    RenderTexture* render = GameData::getInstance()->getMakeUpRender();
    Sprite* picture = render ? render->getSprite() : nullptr;
    if (!picture || !picture->getTexture()) return;
    face = Sprite::createWithTexture(picture->getTexture());
    face->setFlippedX(picture->isFlippedX());
    face->setFlippedY(picture->isFlippedY());
    face->setName("face");
    Size size = face->getContentSize();
    if (size.width <= 0 || size.height <= 0) {
        qe::log("DressUpMediator: the captured face is empty");
        face.reset();
        return;
    }
    face->setScale(kFaceWidth / size.width, kFaceHeight / size.height);
    _lowerSkeleton->addChild(face.get());
    _girlFaceRoa = headWorldRotation();
    updateFaceToSkeleton(0);
    schedule([this](float dt) { updateFaceToSkeleton(dt); }, kFaceKey);
}

// The face follows the head bone: its place and how far it has turned from the rest pose.
void DressUpMediator::updateFaceToSkeleton(float) {
    Bone* head = _upperSkeleton ? _upperSkeleton->findBone("toubu") : nullptr;
    if (!face || !head) return;
    Vec2 world = _upperSkeleton->convertToWorldSpace(Vec2(head->getWorldX(), head->getWorldY()));
    Vec2 at = _lowerSkeleton->convertToNodeSpace(world);
    face->setPosition(at.x, at.y + kFaceLift);
    face->setRotation(_girlFaceRoa - headWorldRotation());
}

// ---- dressing ----------------------------------------------------------------------------

void DressUpMediator::dressUp(Sprite* icon, const char* name, int value, bool sound) {
    if (sound) playEffect("liftbutton.mp3");
    const std::string skin = SpineNode::choiceSkin(value);
    const Reskin* reskin = nullptr;
    for (const Reskin& r : kReskins)
        if (std::string(r.name) == name) reskin = &r;
    SpineNode* skeleton = reskin && reskin->upper ? _upperSkeleton.get() : _lowerSkeleton.get();
    if (skeleton) {
        if (reskin) {
            for (const char* slot : reskin->slots) skeleton->replacementParts(skin, slot);
        } else {
            skeleton->replacementParts(skin, name);
        }
    }
    if (icon) GameOther::changeGRAYNodeToWhite(icon);
}

// The stored look, put back without sound or icon.
void DressUpMediator::addJewel() {
    GameData* data = GameData::getInstance();
    if (int v = data->getNecklaceIndex()) dressUp(nullptr, "necklace1_dressup", v, false);
    if (int v = data->getDressIndex()) dressUp(nullptr, "chushidress_1", v, false);
    if (int v = data->getHairIndex()) {
        dressUp(nullptr, "chushihair_dressup", v, false);
        dressUp(nullptr, "_chushihair_dressup", v, false);
    }
    if (int v = data->getEarringIndex()) dressUp(nullptr, "earring1_dressup", v, false);
    if (int v = data->getXiegengIndex()) dressUp(nullptr, "shoes1_1", v, false);
    if (int v = data->getZhuangshiIndex()) dressUp(nullptr, "shouchi1", v, false);
}

void DressUpMediator::onListClick(Sprite* icon, int i) {
    // Under a bubble the items are only pictures.
    if (!_touchEnabled || childTouchMode != 0) return;
    GameData* data = GameData::getInstance();
    auto chosen = [icon] {
        GameOther::changeGRAYNodeToWhite(icon);
        playEffect("liftbutton.mp3");
    };
    switch (DropMediator::_curListType) {
        case listHair:
            dressUp(icon, "chushihair_dressup", i + 1, true);
            dressUp(icon, "_chushihair_dressup", i + 1, true);
            data->setHairIndex(i + 1);
            chosen();
            break;
        case listDress:
            dressUp(icon, "chushidress_1", i + 1, false);
            dressUp(icon, "chushidress_3", i + 1, false);
            data->setDressIndex(i + 1);
            if (Node* stage = getPlayerNode()) DropMediator::yanhuaParticleEffect(this, stage->getPosition(), true);
            break;
        case listJewel:
            if (i < 13) {
                dressUp(icon, "earring1_dressup", i, true);
                data->setEarringIndex(i);
            } else {
                dressUp(icon, "necklace1_dressup", i - 13, true);
                data->setNecklaceIndex(i - 13);
            }
            chosen();
            break;
        case listHandheld:
            dressUp(icon, "shouchi1", i, true);
            data->setZhuangshiIndex(i);
            chosen();
            break;
        case listShoes:
            dressUp(icon, "shoes1_1", i + 1, true);
            data->setXiegengIndex(i + 1);
            chosen();
            break;
        default: return;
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

const std::vector<std::string>& DressUpMediator::slotsOf(int category) const {
    static const std::vector<std::string> none;
    switch (category) {
        case listHair: return _hairSlots;
        case listDress: return _dressSlots;
        case listJewel: return _highlightIndex >= 13 ? _necklaceSlots : _earringSlots;
        case listShoes: return _shoesSlots;
        case listHandheld: return _handheldSlots;
        default: return none;
    }
}

Slot* DressUpMediator::findSlot(const std::string& name) const {
    Slot* slot = _upperSkeleton ? _upperSkeleton->findSlot(name) : nullptr;
    if (!slot && _lowerSkeleton) slot = _lowerSkeleton->findSlot(name);
    return slot;
}

void DressUpMediator::updateGrayToWhite(float) {
    int finished = -1;
    for (int k = static_cast<int>(_highlightQueue.size()) - 1; k >= 0; --k) {
        const std::vector<std::string>& names = slotsOf(_highlightQueue[static_cast<size_t>(k)]);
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
            child->setPositionX(child->getPositionX() - child->getContentSize().width);
            child->stopAllActions();
            child->runAction(EaseBackOut::create(MoveTo::create((k + 1) * 0.6f, Vec2(52, child->getPositionY()))));
        } else if (nameHas(child, "_press")) {
            child->setVisible(false);
        }
        ++k;
    }
}

void DressUpMediator::funcButtonHide() {
    jiaziMoveOut(nullptr);
    refreshButton();
    if (Node* column = weidianji())
        for (Node* child : column->getChildren())
            if (nameHas(child, "button") || nameHas(child, "_press")) child->setVisible(false);
}

void DressUpMediator::refreshButton() {
    Node* column = weidianji();
    Node* pressed = dianji();
    for (const std::string& name : _buttonNames) {
        if (Node* button = column ? column->getChildByName(name) : nullptr) button->setVisible(true);
        if (Node* look = pressed ? pressed->getChildByName("_" + name) : nullptr) look->setVisible(false);
    }
}

void DressUpMediator::touchDownButton(Sprite* button) {
    if (!button) return;
    // Only "button" followed by its digit names a pressed look.
    const std::string& name = button->getName();
    size_t at = name.find("button");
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
    for (size_t k = 0; k < _buttonNames.size() && k < std::size(kCatalogue); ++k)
        if (hit->getName() == _buttonNames[k]) category = kCatalogue[k].category;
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

ListMediator* DressUpMediator::currentList() const {
    return _listArea ? dynamic_cast<ListMediator*>(_listArea->getChildByTag(kListTag)) : nullptr;
}

// Table slides are no actions: ask the table itself.
bool DressUpMediator::judgeListMove() {
    ListMediator* list = currentList();
    TableView* table = list ? list->getTableView() : nullptr;
    if (_listSliding || (table && table->isSliding())) return true;
    return _listPanel && _listPanel->getNumberOfRunningActions() > 0;
}

void DressUpMediator::initListContent(int category) {
    if (judgeListMove() || !_listArea) return;
    playEffect("jump.mp3");
    DropMediator::_curListType = category;
    std::vector<ListIconMediator*> icons;
    int count = itemCount(category);
    for (int i = 0; i < count; ++i) {
        std::string file = iconFile(category, i);
        Sprite* sprite = Sprite::create(file);
        sprite->setName(file);
        GameListIconMediator* icon = GameListIconMediator::initSprite(i, sprite, "", "", Size(10, 0));
        icon->setisvertical(true);
        icon->setparentNode(this);
        icons.push_back(icon);
    }
    ListMediator* list = ListMediator::create();
    list->setListView(icons, true, _listArea->getContentSize(), false, false);
    if (count > 3) {
        RefPtr<ListMediator> built(list);
        list->getTableView()->setMoveEnabled(false);
        _listSliding = true;
        list->runSlideEnd(list->getListMinContentOffset());
        runAction(Sequence::create(DelayTime::create(0.02f), CallFunc::create([this, built] {
                                       if (!_listSliding) return;
                                       _listSliding = false;
                                       if (built.get() == currentList()) built->runEndSlideStart();
                                   }),
                                   DelayTime::create(0.5f),
                                   CallFunc::create([built] { built->getTableView()->setMoveEnabled(true); })));
    }
    _listArea->removeChildByTag(kListTag);
    _listArea->addChild(list, 0, kListTag);
    jiaziMoveIn();
}

// Half the panel's width at its own scale: the window's width scales the panel, and half its
// unscaled width left a wide window's panel half in view.
float DressUpMediator::panelShift() const {
    return _listPanel ? _listPanel->getContentSize().width / 2 * _listPanel->getScaleX() : 0;
}

void DressUpMediator::jiaziMoveIn() {
    if (_listShown || !_listPanel) return;
    _listPanel->setVisible(true);
    _listShown = true;
    Action* slide = Sequence::create(MoveBy::create(0.2f, Vec2(-panelShift(), 0)));
    slide->setTag(kPanelMoveTag);
    _listPanel->runAction(slide);
}

bool DressUpMediator::jiaziMoveOut(Touch* touch) {
    if (!_listShown || !_listPanel || !_listPanel->isVisible()) return false;
    if (touch) {
        Vec2 at = touch->getLocation();
        if (buttonTouch(at, true)) return true;
        Node* back = _listPanel->getChildByName("1houceng_dressup");
        Node* arrow = _listPanel->getChildByName("5jiantou_dressup");
        if (GameOther::getIsClickNode(back, at) && !GameOther::getIsClickNode(arrow, at)) return false;
    }
    if (!_listPanel->getActionByTag(kPanelMoveTag)) {
        _listShown = false;
        Action* slide = Sequence::create(MoveBy::create(0.2f, Vec2(panelShift(), 0)),
                                         CallFunc::create([this] {
                                             if (_listArea) _listArea->removeChildByTag(kListTag);
                                             _listPanel->setVisible(false);
                                             _touchEnabled = true;
                                         }));
        slide->setTag(kPanelMoveTag);
        _listPanel->runAction(slide);
    }
    refreshButton();
    return true;
}

// ---- touches -----------------------------------------------------------------------------

bool DressUpMediator::onTouchBegan(Touch* touch, Event* event) {
    if (!_touchEnabled) return false;
    currentTouch = touch;
    currentEvent = event;
    if (clickTargetNode || dropTargetNode) return false;
    if (childTouchMode != 0) return onTouchBeganChlid(touch);

    MenuLayer* menu = menuLayer();
    if (menuTouchHook && menuTouchHook(touch, false)) {
        // Folding the column or toggling the sound flew the buttons in again: keep them.
        if (menu && menu->isColumnOpen()) funcButtonHide();
        return true;
    }
    // Folding a column that is already folded would restart the fly-in under the finger.
    if (menu && menu->isColumnOpen()) menu->closeMenu();

    touchStart = lastTouch = touchNow = touch->getLocation();
    if (_listShown && GameOther::getIsClickNode(_listArea, touchStart)) return true;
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
    if ((childTouchMode == 2 || childTouchMode == 3) && _dialog) {
        if (_dialog->getNum() == 3)
            dialogOver(childTouchMode == 3 ? 1 : 0);
        else
            _dialog->updateDialog(0);
    }
    return true;
}

void DressUpMediator::closingDialogueOpened(BarDialog* bubble) { _dialog = bubble; }

void DressUpMediator::dialogOver(int closing) {
    // The greeting may end by a tap and then by its own timer: only the first one counts.
    BarDialog* bubble = _dialog;
    if (!bubble) return;
    bubble->updateStop(0);
    if (closing == 0) {
        _dialog = nullptr;
        _touchEnabled = false;
        auto over = [this] {
            childTouchMode = 0;
            if (Sprite* next = MenuLayer::rightMenuSprite) {
                next->setVisible(true);
                next->setScale(0);
                next->runAction(EaseBackOut::create(ScaleTo::create(0.4f, GameOther::getWindowSmallScale())));
            }
            if (StartScene::isSound) AudioEngine::getInstance()->setBackgroundMusicVolume(1.0f);
            GameSoundManager::getInstance()->stopAllEffect();
            _touchEnabled = true;
        };
        bubble->runAction(Sequence::create(MoveBy::create(0.4f, Vec2(0, -300)), CallFunc::create(over), RemoveSelf::create()));
        return;
    }
    _touchEnabled = true;
    GameScene::setLoading(GameScene::gameScene, houseSelect, 0);
    bubble->ready = false;
    childTouchMode = 0;
}
