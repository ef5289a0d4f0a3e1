// MakeUpMediator: the makeup table's set-up, its two skeleton layers, the item boxes and their
// sliding lists, the eyebrow shapes, the greeting and farewell, the face capture, and the seven
// brushes that paint the face's layers through the paint engine.
#include "rooms/MakeUpMediator.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "action/Actions.h"
#include "base/Log.h"
#include "base/Random.h"
#include "core/TableView.h"
#include "lists/GameListIconMediator.h"
#include "lists/ListMediator.h"
#include "mediators/GameReaderManager.h"
#include "mediators/GameSoundManager.h"
#include "paint/DrawImageManager.h"
#include "shell/ADManager.h"
#include "shell/BarDialog.h"
#include "shell/GameScene.h"
#include "state/GameData.h"
#include "state/SpineNode.h"
#include "utils/GameOther.h"

using namespace qe;

// Runs the makeup table, where boxes open sliding lists of eyes, hair and ornaments and brushes
// paint the layers of the face. onRun builds the tray, the hidden list panel and two skeletons,
// then shows a greeting or starts the pages at once. A tap on a box goes through touchEndFunc to
// initListContent, and the chosen icon returns through onListClick, which takes its meaning from
// the shared list type. A dragged brush is matched by name to a row of kBrushes, which supplies
// layer, pictures, radius and tip method. The closing bubble's end captures the face, and onExit
// later clears the painted layers.
MakeUpMediator* MakeUpMediator::makeupMediatorInstance = nullptr;
// Shared by all instances, so onExit clears it only while its own room is the registered one.
Node* MakeUpMediator::_node = nullptr;

namespace {

constexpr float kBubbleDrop = 300;
constexpr float kTrayDrop = 400;
constexpr float kTapTravel = 50;  // moveJudge: a finger that went this far sideways swiped
// Lets chooseBrow recognise its own hop among other actions a brush may be running.
constexpr int kBrowHopTag = 98;

bool contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// The brushes, in the order their names are tested; the first match wins.
struct Brush {
    const char* key;     // part of the tray node's name
    const char* layer;   // child of "face_kongbai" it paints
    const char* blank;   // the layer's blank picture
    const char* colour;  // printf pattern of the colour picture
    int radius;
    // Called for each move of the brush through decodeGameEffect; it sets where on the brush the
    // paint comes out.
    void (MakeUpMediator::*tool)(Touch*);
};
const Brush kBrushes[] = {
    {"yanxian_brush", "yanxian_kongbai_makeup", "yanxian_kongbai_makeup.png", "yanxian%d_makeup.png", 30,
     &MakeUpMediator::toolsFuncYanxian},
    {"eyebrows_brush", "eyebrows_kongbai", "eyebrows_kongbai.png", "eyebrows%d_%d.png", 10,
     &MakeUpMediator::toolsFuncYanmei},
    {"eyelash_brush", "eyelash_kongbai", "eyelash_kongbai.png", "eyelash%d.png", 15, &MakeUpMediator::toolsFuncJiemao},
    {"eyeshadow_brush", "eyeshadow_kongbai", "eyeshadow_kongbai.png", "eyeshadow%d.png", 15,
     &MakeUpMediator::toolsFuncYanying},
    {"blush_brush", "blush_kongbai", "blush_kongbai.png", "blush%d.png", 30, &MakeUpMediator::toolsFuncSaihong},
    {"lipstick_brush", "mouth_kongbai", "mouth_kongbai.png", "mouth%d.png", 10, &MakeUpMediator::toolsFuncChuncai},
    {"mianzhuang_brush", "mianzhuang_kongbai", "mianzhuang_kongbai.png", "mianzhuang%d.png", 30,
     &MakeUpMediator::toolsFuncMianzhuang},
};
// These are row numbers in kBrushes, counted from 0. A row inserted before one of them means
// changing them too.
constexpr int kEyebrowRow = 1, kBlushRow = 4, kLipstickRow = 5;
// The share of the icon's height that paintAtTip counts as the distance from the finger to the
// painting tip.
constexpr float kTipFactor = 0.85f, kFoundationTipFactor = 0.8f;

// The item lists: type, item count and icon of item i.
struct ItemList {
    int type;
    int count;
    bool noneFirst;      // item 0 is "x.png", the others count from 1
    const char* icon;    // printf pattern
};
// The type numbers tie three places together: touchEndFunc passes them, this table describes them
// and the switch in onListClick acts on them.
const ItemList kLists[] = {
    {0, 12, false, "list_eye%d.png"},
    {2, 12, false, "list_hair%d_makeup.png"},
    {3, 13, true, "list_earring%d_makeup.png"},
    {4, 13, true, "list_necklace%d_makeup.png"},
};
// An unknown type gives null, which initListContent turns into a list without icons.
const ItemList* findList(int type) {
    for (const ItemList& list : kLists)
        if (list.type == type) return &list;
    return nullptr;
}

// Boxes that keep the clip panel in when touched.
const char* const kPanelBoxes[] = {"eyebox_makeup", "yanxian_box", "hairbox_makeup", "earringbox_makeup",
                                   "necklacebox_makeup"};

// The pattern must hold exactly one %d, as it is handed to snprintf unchecked. Text beyond 63
// characters is cut off.
std::string format(const char* pattern, int a) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}
// Serves the eyebrow pictures, whose names carry group and colour: 2 and 3 give eyebrows2_3.png.
std::string format(const char* pattern, int a, int b) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// The number a name ends with (0 when it ends with no digit).
int trailingNumber(const std::string& name) {
    // Walks back over the digits at the end: for yanxian_box12 it stops before the 1, and atoi
    // reads 12.
    size_t i = name.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]))) --i;
    return i == name.size() ? 0 : std::atoi(name.c_str() + i);
}

}  // namespace

// onExit normally clears the pointer already; the test keeps a room registered since then from
// losing its entry.
MakeUpMediator::~MakeUpMediator() {
    if (makeupMediatorInstance == this) makeupMediatorInstance = nullptr;
}

// ---- set-up --------------------------------------------------------------------------------

void MakeUpMediator::onEnter() {
    _faceCaptured = false;
    initPageOnEnter = false;
    onRun();
    ButtonMediator::onEnter();
}

void MakeUpMediator::onRun() {
    _uiBottom = GameReaderManager::getNodeReaderFile("makeup_ui1.csb", "bottom", 2);
    addChild(_uiBottom);
    setReaderUINode(_uiBottom);
    _node = _uiBottom->getChildByName("page");
    if (!_node) log("MakeUpMediator: makeup_ui1.csb has no \"page\"");
    if (GameMain::gameMainInstance) GameMain::gameMainInstance->uiNodes[0] = this;

    Node* listPanel = GameReaderManager::getNodeReaderFile("makeup_ui2.csb", "right_center", 2);
    addChild(listPanel);
    Node* listArea = listPanel->getChildByName("quyu_zhuomian2");
    if (!listArea) log("MakeUpMediator: makeup_ui2.csb has no \"quyu_zhuomian2\"");
    _list.attach(listPanel, listArea);

    makeupMediatorInstance = this;
    initAnimation();
    addJewel();

    if (GameOther::duihua[GameOther::kMakeupGreeting] == 0) {
        _uiBottom->setPositionY(_uiBottom->getPositionY() - trayDrop());
        GameOther::duihua[GameOther::kMakeupGreeting] = 1;
        _dialog.open(BarDialog::create(2, 1), kGreetingTouch);
    } else {
        childTouchMode = kTrayTouch;
        onInitPage();
    }
}

void MakeUpMediator::initAnimation() {
    Node* player = getPlayerNode();
    if (!player) {
        log("MakeUpMediator: no player node");
        return;
    }
    Vec2 centre(player->getContentSize().width / 2, player->getContentSize().height / 2);
    // One name gives both files, the .json and the .atlas. Each skeleton starts in pifu1, the skin
    // that dressUp uses for value 0.
    auto build = [&](const char* name, int z) {
        std::string file(name);
        SpineNode* skeleton = SpineNode::createWithFile(file + ".json", file + ".atlas", 1);
        skeleton->setPosition(centre);
        skeleton->update(0);
        skeleton->setSkin("pifu1");
        player->addChild(skeleton, z);
        skeleton->addAnimation(0, "animation", true, 0);
        return skeleton;
    };
    _upperSkeleton = build("huazhuang_shangceng", 0);
    // The lower skeleton lies one step behind the upper one. The necklace and one of the two hair
    // slots are dressed here, which is why dressUp takes a layer.
    _lowerSkeleton = build("huazhuang_xiaceng", -1);
}

// Index 0 needs no work because the skeletons already wear pifu1. The other values go to dressUp
// as stored, so hair 3 is shown as pifu4.
void MakeUpMediator::addJewel() {
    GameData* data = GameData::getInstance();
    if (int e = data->getEarringIndex()) dressUp(nullptr, "earring1_makeup", e, 0, false);
    if (int n = data->getNecklaceIndex()) dressUp(nullptr, "necklace1_makeup", n, 1, false);
    if (int h = data->getHairIndex()) {
        // Hair has a slot in each skeleton, and both get the same value or the two would show
        // different skins.
        dressUp(nullptr, "chushihair_makeup", h, 0, false);
        dressUp(nullptr, "_chushihair_makeup", h, 1, false);
    }
}

// ---- touches -------------------------------------------------------------------------------

bool MakeUpMediator::onTouchBegan(Touch* touch, Event* event) {
    if (_node && _node->getNumberOfRunningActions() > 0) return false;  // the pages are still rolling
    return ButtonMediator::onTouchBegan(touch, event);
}

bool MakeUpMediator::onTouchBeganChlid(Touch*) {
    _dialog.tap();
    return true;
}

void MakeUpMediator::onVirtualEnd(Touch* touch, const std::string& name) { touchEndFunc(touch, name, -1); }

// Sideways travel alone counts, measured from the start to the present point. A long vertical
// drag, or a finger that swipes out and comes back, is still a tap.
bool MakeUpMediator::moveJudge(Touch* touch) { return std::fabs(touch->getLocation().x - touchStart.x) >= kTapTravel; }

// Sorts the end of a touch by the node's name: brushes finish their stroke, boxes open a list,
// make a pencil hop or choose an eyebrow group. Tests by part of a name are broad, so their order
// matters when a name is added.
void MakeUpMediator::touchEndFunc(Touch* touch, const std::string& name, int) {
    Node* target = getClickTargetNode();
    bool tap = !moveJudge(touch);
    auto openList = [&](int type) {
        if (!tap) return;  // a swipe over a box opens nothing
        initListContent(type);
        GameOther::changeGRAYNodeToWhite(target);
    };
    if (contains(name, "yanxian_brush") || contains(name, "eyebrows_brush")) {
        // Reading the instance pointer directly is enough here: without a paint engine there is no
        // stroke to end.
        if (DrawImageManager::_s_instance) DrawImageManager::_s_instance->onEndTouch();
    } else if (contains(name, "eyebox_makeup")) {
        openList(0);
    } else if (contains(name, "yanxian_box")) {
        if (!tap || !target) return;
        // The box's number is whatever digits its name ends with.
        int k = trailingNumber(target->getName());
        // Box and pencil are siblings matched by number, so yanxian_box3 moves eyeliner_pencil3.
        Node* pencil = target->getParent() ? target->getParent()->getChildByName(format("eyeliner_pencil%d", k)) : nullptr;
        // A pencil still hopping lands first: a jump started in mid-air would end there.
        if (pencil && pencil->getNumberOfRunningActions() == 0) onClickToJump(pencil);
        GameOther::changeGRAYNodeToWhite(target);
    } else if (name == "hairbox_makeup") {
        openList(2);
    } else if (name == "earringbox_makeup") {
        openList(3);
    } else if (name == "necklacebox_makeup") {
        openList(4);
    } else if ((contains(name, "eyelash_brush") && !contains(name, "eyelash_box")) ||
               contains(name, "eyeshadow_brush") || contains(name, "blush_brush") || contains(name, "lipstick_brush")) {
        if (DrawImageManager::_s_instance) DrawImageManager::_s_instance->onEndTouch();
    } else {
        const char* const boxes[] = {"eyebrows_box1", "eyebrows_box2", "eyebrows_box3"};
        for (int g = 0; g < 3; ++g)
            if (contains(name, boxes[g])) {
                // Kept because onVirtualDropBegin needs the group again to name the colour
                // picture. Box eyebrows_box2 is group 1.
                _browGroup = g;
                chooseBrow(_browGroup);
                GameOther::changeGRAYNodeToWhite(target);
                return;
            }
    }
}

// With no touch to test, jiaziMoveOut skips its search for a box and goes straight to sliding the
// panel away.
void MakeUpMediator::onVirtualPage() { jiaziMoveOut(nullptr); }

// ---- eyebrow shapes ------------------------------------------------------------------------

void MakeUpMediator::chooseBrow(int group) {
    GameSoundManager::getInstance()->playEffect("jump.mp3");
    Node* page = _node ? _node->getChildByName("page2") : nullptr;
    if (!page) {
        log("MakeUpMediator: no tray page \"page2\"");
        return;
    }
    auto setShown = [page](int k, bool shown) {
        if (Node* brush = page->getChildByName(format("eyebrows_brush%d", k))) brush->setVisible(shown);
        if (Node* shadow = page->getChildByName(format("_eyebrows_brush%d", k))) shadow->setVisible(shown);
    };
    for (int k = 1; k <= 12; ++k) setShown(k, false);
    for (int k = 4 * group + 1; k <= 4 * group + 4; ++k) setShown(k, true);
    Node* first = page->getChildByName(format("eyebrows_brush%d", 4 * group + 1));
    Node* shadow = page->getChildByName(format("_eyebrows_brush%d", 4 * group + 1));
    if (!first) return;
    if (shadow) shadow->setVisible(false);
    // A hop still in the air lands by itself (and shows the shadow): a second one started from
    // mid-air would leave the brush hanging there.
    if (first->getActionByTag(kBrowHopTag)) return;
    // The shadow comes back only with its brush: another box may have hidden the group meanwhile.
    Action* hop = Sequence::create(JumpTo::create(0.6f, first->getPosition(), 10, 1), CallFunc::create([first, shadow] {
                                       if (shadow) shadow->setVisible(first->isVisible());
                                   }));
    hop->setTag(kBrowHopTag);
    first->runAction(hop);
}

// ---- lists ---------------------------------------------------------------------------------

void MakeUpMediator::initListContent(int type) {
    if (!_list.area || _list.isSliding()) return;
    GameSoundManager::getInstance()->playEffect("jump.mp3");
    DropMediator::_curListType = type;
    const ItemList* spec = findList(type);
    int count = spec ? spec->count : 0;

    std::vector<ListIconMediator*> icons;
    for (int i = 0; i < count; ++i) {
        std::string file = spec->noneFirst ? (i == 0 ? "x.png" : format(spec->icon, i)) : format(spec->icon, i + 1);
        Sprite* sprite = Sprite::create(file);
        sprite->setName(file);
        GameListIconMediator* icon = GameListIconMediator::initSprite(i, sprite, "", "", Size(0, 0));
        icon->setparentNode(this);
        icons.push_back(icon);
    }
    ListMediator* list = ListMediator::create();
    list->setListView(icons, true, _list.area->getContentSize(), false, false);
    // A short list never scrolls; a long one takes finger moves after its peek.
    if (TableView* table = list->getTableView()) table->setMoveEnabled(false);
    _list.show(list, count > 5);
}

void MakeUpMediator::onListClick(Sprite* icon, int index) {
    GameSoundManager::getInstance()->playEffect("liftbutton.mp3");
    GameOther::changeGRAYNodeToWhite(icon);
    GameData* data = GameData::getInstance();
    // The same index means different things in each list, so the type stored by initListContent
    // decides.
    switch (DropMediator::_curListType) {
        case 0:
            if (Node* f = face())
                if (auto* pupils = dynamic_cast<Sprite*>(f->getChildByName("meitong"))) {
                    // Eyes are changed on a child of the face itself, so the new texture becomes
                    // part of the captured picture. Index 4 loads eye5.png.
                    pupils->setTexture(format("eye%d.png", index + 1));
                    GameOther::changeGRAYNodeToWhite(pupils);
                }
            break;
        case 2:
            // The value is the index plus one, because this list has no "none" item. The first
            // icon is stored as 1 and worn as pifu2, and addJewel restores it from the same
            // number.
            dressUp(icon, "chushihair_makeup", index + 1, 0, false);
            dressUp(icon, "_chushihair_makeup", index + 1, 1, false);
            data->setHairIndex(index + 1);
            break;
        case 3:
            // For index 0 the name built here is not loaded: addPeishi treats 0 as "none" and
            // returns before it creates a sprite.
            addPeishi(format("earring%d_makeup.png", index), icon, "earring", index);
            data->setEarringIndex(index);
            break;
        case 4:
            addPeishi(format("necklace%d_makeup.png", index), icon, "necklace", index);
            data->setNecklaceIndex(index);
            break;
        default: break;
    }
}

void MakeUpMediator::dressUp(Sprite* sprite, const char* slot, int value, int layer, bool sound) {
    if (sound) GameSoundManager::getInstance()->playEffect("liftbutton.mp3");
    SpineNode* skeleton = layer == 0 ? _upperSkeleton : _lowerSkeleton;
    const std::string skin = SpineNode::choiceSkin(value);
    if (skeleton && !skeleton->replacementParts(skin, slot))
        log("MakeUpMediator: no skin %s for slot %s", skin.c_str(), slot);
    if (sprite) GameOther::changeGRAYNodeToWhite(sprite);
}

void MakeUpMediator::addPeishi(const std::string& picture, Sprite* listSprite, const std::string& target, int index) {
    GameSoundManager::getInstance()->playEffect("liftbutton.mp3");
    Node* player = getPlayerNode();
    // The holder marks where the flight ends. It must be a direct child of the player node with
    // the target's name.
    Node* holder = player ? player->getChildByName(target) : nullptr;
    if (!holder) {
        log("MakeUpMediator: no attachment point \"%s\"", target.c_str());
        return;
    }
    if (index == 0) {
        // "None" takes the ornament off: the skeleton's slot goes back to its default, for the
        // earring as for the necklace, and anything hung on the point goes.
        if (target == "necklace") {
            dressUp(listSprite, "necklace1_makeup", 0, 1, false);
        } else {
            holder->removeAllChildren();
            if (target == "earring") dressUp(listSprite, "earring1_makeup", 0, 0, false);
        }
        return;
    }
    Sprite* flying = Sprite::create(picture);
    // The flight starts at the tapped icon, converted through world space into the player's
    // coordinates. Without an icon the ornament grows on the spot at its holder.
    Vec2 from = listSprite && listSprite->getParent()
                    ? player->convertToNodeSpace(listSprite->getParent()->convertToWorldSpace(listSprite->getPosition()))
                    : holder->getPosition();
    flying->setPosition(from);
    player->addChild(flying);
    // The natural scale is read before it is set to 0, since it is the size the ornament grows
    // back to.
    float scale = flying->getScale();
    flying->setScale(0);
    flying->runAction(Sequence::create(
        Spawn::create(ScaleTo::create(0.5f, scale), MoveTo::create(0.5f, holder->getPosition())),
        // The icon is kept: its list may be slid away or replaced before the ornament arrives.
        CallFunc::create([this, holder, flying, icon = RefPtr<Sprite>(listSprite), target, index] {
            holder->removeAllChildren();
            if (target == "necklace") {
                // The flying picture has done its work on arrival; from here the skeleton's slot
                // shows the ornament.
                flying->removeFromParent();
                dressUp(icon, "necklace1_makeup", index, 1, false);
            } else if (target == "earring") {
                flying->removeFromParent();
                dressUp(icon, "earring1_makeup", index, 0, false);
            } else {
                // Taking the sprite from its parent could drop the last reference to it, so this
                // one holds it until the holder has it as a child.
                RefPtr<Sprite> keep(flying);
                flying->removeFromParent();
                flying->setPosition(0, 0);
                flying->setTag(index);
                holder->addChild(flying);
            }
        })));
}

// ---- the clip panel ------------------------------------------------------------------------

void MakeUpMediator::jiaziMoveIn() { _list.slideIn(); }

bool MakeUpMediator::decodeJiaziMove(Touch* touch) {
    if (_list.shown && _list.area && GameOther::getIsClickNode(_list.area, touch->getLocation())) return true;
    jiaziMoveOut(touch);
    return false;
}

void MakeUpMediator::jiaziMoveOut(Touch* touch) {
    if (!_list.shown || !_list.panel || !_list.panel->isVisible()) return;
    if (touch && _node) {
        const auto& pages = _node->getChildren();
        for (auto p = pages.rbegin(); p != pages.rend(); ++p) {
            const auto& items = (*p)->getChildren();
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
                Node* item = *it;
                if (item->getName() == "noclick") continue;
                for (const char* box : kPanelBoxes)
                    if (item->getName() == box && GameOther::getIsClickNode(item, touch->getLocation())) {
                        setClickTargetNode(item);
                        return;
                    }
            }
        }
    }
    _list.slideOut();
}

// ---- bubbles -------------------------------------------------------------------------------

void MakeUpMediator::closingDialogueOpened(BarDialog* bubble) { _dialog.adopt(bubble); }

void MakeUpMediator::dialogOver(int closing) {
    BarDialog* bubble = _dialog.end();
    if (!bubble) return;
    if (closing == 1) {
        decodePrintScreenFace();
        ADManager::showAmobInterstial();
        childTouchMode = kTrayTouch;
        return;
    }
    BubbleSession::leave(bubble, kBubbleDrop, [this] {
        childTouchMode = kTrayTouch;
        BubbleSession::showArrow();
        _uiBottom->runAction(
            Sequence::create(MoveBy::create(0.4f, Vec2(0, trayDrop())), CallFunc::create([this] { trayArrived(); })));
    });
}

// The tray is drawn at its layout's scale: it drops by its design distance times that scale, or
// on wide screens part of it stays in view while it waits.
float MakeUpMediator::trayDrop() const { return kTrayDrop * (_uiBottom ? _uiBottom->getScaleY() : 1.0f); }

void MakeUpMediator::trayArrived() {
    onInitPage();
    BubbleSession::musicBack();
}

void MakeUpMediator::changeMouth() {
    Node* f = face();
    if (!f) return;
    // Hiding comes first because the paintable lips, mouth_kongbai, have "mouth" in their name too
    // and would vanish again in the other order.
    for (Node* child : f->getChildren())
        if (contains(child->getName(), "mouth")) child->setVisible(false);
    if (Node* lips = f->getChildByName("mouth_kongbai")) lips->setVisible(true);
}

void MakeUpMediator::changeMouth(float) {
    Node* f = face();
    if (!f) return;
    int mouth;
    // Draws again until the number differs from the last one, so the same mouth is not chosen
    // twice in a row.
    do {
        mouth = Random::intIn(1, 3);
    } while (mouth == _lastMouth);
    _lastMouth = mouth;
    for (Node* child : f->getChildren())
        if (contains(child->getName(), "mouth")) child->setVisible(false);
    if (Node* shown = f->getChildByName(format("mouth%d_makeup", mouth))) shown->setVisible(true);
}

// ---- the face capture ----------------------------------------------------------------------

void MakeUpMediator::decodePrintScreenFace() {
    // Once a visit: after the first capture the face is hidden behind its copy.
    if (_faceCaptured) return;
    Node* player = getPlayerNode();
    auto* faceSprite = dynamic_cast<Sprite*>(face());
    if (!player || !faceSprite) {
        log("MakeUpMediator: no face to capture");
        return;
    }
    const Size& size = faceSprite->getContentSize();
    RenderTexture* render = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!render) {
        log("MakeUpMediator: the face capture could not be made");
        return;
    }
    // Set after the checks above, so an attempt that found no face or got no texture can be
    // repeated.
    _faceCaptured = true;

    // The copy takes the face's place on the screen, because the original is moved to the corner
    // and hidden below.
    Sprite* copy = GameOther::cloneSprite(faceSprite);
    copy->setPosition(faceSprite->getPosition());
    player->addChild(copy, faceSprite->getLocalZOrder());
    if (_upperSkeleton) _upperSkeleton->setGlobalZOrder(2);

    render->begin();
    // With anchor and position at zero the face's lower left corner meets the texture's origin,
    // and the picture fills a texture of its own size.
    faceSprite->setAnchorPoint(Vec2(0, 0));
    faceSprite->setPosition(0, 0);
    faceSprite->visit();
    // Hidden after the visit; an invisible node would leave nothing in the texture.
    faceSprite->setVisible(false);
    render->end();
    render->retain();
    // GameData releases the face it held; the texture retained here is now its own.
    GameData::getInstance()->setMakeUpRender(render);
}

// ---- painting ------------------------------------------------------------------------------

Node* MakeUpMediator::face() const {
    // Without a player node or a face child the result is null, and the callers test for that.
    Node* player = playerNode;
    return player ? player->getChildByName("face_kongbai") : nullptr;
}

// Null covers two cases, a layer that is missing and a node of that name that is no sprite.
Sprite* MakeUpMediator::faceLayer(const char* name) const {
    Node* f = face();
    return f ? dynamic_cast<Sprite*>(f->getChildByName(name)) : nullptr;
}

// Finds the row of the brush being dragged: a node named eyebrows_brush7 gives row 1. The result
// is -1 when nothing is held or the node is no brush, and callers must test it before indexing
// kBrushes.
int MakeUpMediator::brushRow() const {
    Node* brush = dropTargetNode;
    if (!brush) return -1;
    const std::string& name = brush->getName();
    for (int row = 0; row < static_cast<int>(std::size(kBrushes)); ++row)
        if (contains(name, kBrushes[row].key)) return row;
    return -1;
}

void MakeUpMediator::onVirtualDropBegin(Touch* touch) {
    int row = brushRow();
    if (row < 0) return;
    const Brush& brush = kBrushes[row];
    const std::string& name = dropTargetNode->getName();
    int n = GameOther::getStrNumber(name, brush.key);
    // Lipstick nodes may carry their number after a second key, which is tried when the first
    // gives 0.
    if (row == kLipstickRow && n == 0) n = GameOther::getStrNumber(name, "lipstickshua");
    std::string colour;
    if (row == kEyebrowRow) {
        // Twelve eyebrow brushes share four colours per group, and a remainder of 0 stands for the
        // fourth. Brush 8 in group 1 therefore uses eyebrows2_4.png.
        int r = n % 4 == 0 ? 4 : n % 4;
        colour = format(brush.colour, _browGroup + 1, r);
    } else {
        colour = format(brush.colour, n);
    }
    // Opens the stroke with the row's layer, pictures and radius. The empty sound name means no
    // loop is played.
    initMianmo(brush.layer, brush.blank, colour.c_str(), DRAWTYPE_COPY, brush.radius, true, "", touch);
}

void MakeUpMediator::onVirtualDropMove(Touch* touch) { decodeGameEffect(touch); }

void MakeUpMediator::onVirtualDropEnd(Touch*) { DrawImageManager::getInstance()->onEndTouch(); }

void MakeUpMediator::decodeGameEffect(Touch* touch) {
    int row = brushRow();
    // Calls the method named in the brush's row; a dragged node that is no brush paints nothing.
    if (row >= 0) (this->*kBrushes[row].tool)(touch);
}

void MakeUpMediator::initMianmo(const char* layerName, const char* blankPicture, const char* colourPicture,
                                DRAWTYPE type, int radius, bool isAuto, const char* loopSound, Touch* touch) {
    Sprite* layer = faceLayer(layerName);
    if (!layer) {
        log("MakeUpMediator: the face has no layer \"%s\"", layerName);
        return;
    }
    DrawImageManager* paint = DrawImageManager::getInstance();
    // The engine is given its layer and pictures before the first point. That point is converted
    // into the layer's own space, as the later ones are in paintAtTip.
    paint->addDrawImage(layer, blankPicture, colourPicture, "", type, radius, isAuto);
    paint->onBeganTouch(layer->convertToNodeSpace(touch->getLocation()));
    if (loopSound && *loopSound) GameSoundManager::getInstance()->playLoopEffect(loopSound);
}

// Paints where the brush's tip is, up and to the left of the finger, and not under the finger
// itself. It needs a dragged icon and a known layer, otherwise the move is ignored.
void MakeUpMediator::paintAtTip(Touch* touch, float factor, bool shortTip) {
    int row = brushRow();
    Sprite* icon = getDropIcon();
    Sprite* layer = row >= 0 ? faceLayer(kBrushes[row].layer) : nullptr;
    if (!icon || !layer) return;
    Vec2 t = touch->getLocation();
    double h = icon->getContentSize().height;
    // The icon is drawn scaled by its parents, so its height is multiplied by this scale to get
    // the distance on the screen.
    Vec2 s = GameOther::getNodeToParentScale(icon);
    Vec2 tip;
    if (shortTip) {
        // A quarter of the height to the left and half of it up: an icon 200 high at scale 1
        // paints 50 left of and 100 above the finger.
        tip = Vec2(static_cast<float>(t.x - h * 0.5 * 0.5 * s.x), static_cast<float>(t.y + h * 0.5 * s.y));
    } else {
        // The offset leans 30 degrees from the vertical, with 0.5 and 0.866 as its sine and
        // cosine. A height of 200 at factor 0.85 gives 85 to the left and about 147 up.
        tip = Vec2(static_cast<float>(t.x - h * factor * 0.5 * s.x),
                   static_cast<float>(t.y + h * factor * 0.8660254 * s.y));
    }
    DrawImageManager::getInstance()->onMovedTouch(layer->convertToNodeSpace(tip), true);
}

// These wrappers share one signature so that kBrushes can point to them, which gives each brush
// its own place to change the tip.
void MakeUpMediator::toolsFuncYanxian(Touch* touch) { paintAtTip(touch, kTipFactor, false); }
void MakeUpMediator::toolsFuncYanmei(Touch* touch) { paintAtTip(touch, kTipFactor, false); }
void MakeUpMediator::toolsFuncJiemao(Touch* touch) { paintAtTip(touch, kTipFactor, false); }
void MakeUpMediator::toolsFuncYanying(Touch* touch) { paintAtTip(touch, kTipFactor, false); }
void MakeUpMediator::toolsFuncChuncai(Touch* touch) { paintAtTip(touch, kTipFactor, false); }
void MakeUpMediator::toolsFuncMianzhuang(Touch* touch) { paintAtTip(touch, kFoundationTipFactor, false); }

void MakeUpMediator::toolsFuncSaihong(Touch* touch) {
    // Blush brushes numbered 6 and above use the short tip, the lower ones the slanted one.
    int n = dropTargetNode ? GameOther::getStrNumber(dropTargetNode->getName(), kBrushes[kBlushRow].key) : 0;
    paintAtTip(touch, kTipFactor, n >= 6);
}

// ---- clearing and leaving ------------------------------------------------------------------

void MakeUpMediator::clearLayer(const char* layerName, const char* blankPicture) {
    if (Sprite* layer = faceLayer(layerName)) layer->setTexture(blankPicture);
    if (DrawImageManager* paint = DrawImageManager::_s_instance) paint->clearDrawImage(blankPicture);
}

void MakeUpMediator::clearSaihong() { clearLayer("blush_kongbai", "blush_kongbai.png"); }

// Includes mianzhuang_kongbai beside the eye layers. With the other three clear methods this
// covers the seven layers in kBrushes, so a new brush needs its layer added to one of them.
void MakeUpMediator::clearEye() {
    clearLayer("eyeshadow_kongbai", "eyeshadow_kongbai.png");
    clearLayer("eyelash_kongbai", "eyelash_kongbai.png");
    clearLayer("mianzhuang_kongbai", "mianzhuang_kongbai.png");
    clearLayer("yanxian_kongbai_makeup", "yanxian_kongbai_makeup.png");
}

void MakeUpMediator::clearMeimao() { clearLayer("eyebrows_kongbai", "eyebrows_kongbai.png"); }

void MakeUpMediator::cleaMouth() { clearLayer("mouth_kongbai", "mouth_kongbai.png"); }

// A stroke still running when the room goes is the hub's to drop (it does so for every room
// before the room leaves the stage), so only the canvases are cleared here.
void MakeUpMediator::refresh() {
    clearSaihong();
    clearEye();
    clearMeimao();
    cleaMouth();
}

void MakeUpMediator::onExit() {
    // Runs before the base class leaves, because the layers are found through the player node and
    // have to be there to be blanked.
    refresh();
    if (makeupMediatorInstance == this) {
        makeupMediatorInstance = nullptr;
        _node = nullptr;  // the page strip goes with this room
    }
    ButtonMediator::onExit();
}
