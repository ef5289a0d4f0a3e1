// The spa: set-up, bubbles, the mask list, touch routing and the tool table first; then each
// treatment, one child's step per function.
#include "rooms/MaskMediator.h"

#include <cstdio>

#include "action/Actions.h"
#include "base/Log.h"
#include "base/Random.h"
#include "lists/GameListIconMediator.h"
#include "lists/ListMediator.h"
#include "mediators/GameEffectLayer.h"
#include "mediators/GameReaderManager.h"
#include "mediators/GameSoundManager.h"
#include "paint/DrawImageManager.h"
#include "shell/BarDialog.h"
#include "shell/Dailog.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "shell/MenuRooms.h"
#include "state/GameData.h"
#include "state/SpineNode.h"
#include "utils/GameOther.h"

using namespace qe;

// Runs a room in which tools dragged from a tray treat a character's face. A drag passes through
// onVirtualDropBegin, onVirtualDropMove and onVirtualDropEnd; each asks currentTool for the
// treatment, and most treatments ask workingPoint where the tip is. Painting tools send strokes to
// DrawImageManager, while the others fade or hide children of the face and set flags in GameOther,
// from which restoreFace rebuilds finished work. A nonzero childTouchMode diverts touches to the
// speech bubble, and page set-up after a greeting waits for dialogOver. Clearing order matters on
// exit, because refresh needs the face's nodes.
MaskMediator* MaskMediator::makeupMediatorInstance = nullptr;
// The page holder inside the tray. It is static, so it outlives a room: onRun sets it, pageChild
// searches it, and onExit drops it.
Node* MaskMediator::_node = nullptr;

namespace {

constexpr int kBlinkTag = 98;
constexpr float kBubbleDrop = 300;
constexpr float kTrayDrop = 400;
constexpr int kSpots = 6;
constexpr int kBrowHairs = 6;
// The spray's tan and the comb's tangles fade by this much a move and are gone below their mark:
// from full opacity that is 62 moves for either (255 - 62 * 4 = 7).
constexpr int kFadePerMove = 4;
constexpr int kTanGoneBelow = 10;
constexpr int kTangleGoneBelow = 11;
// Both the blank picture and the key under which the paint engine is told to drop a canvas, so the
// same constant must be used to paint and to clear.
const char* const kMaskCanvas = "mianmo_kongbai.png";
const char* const kHairCanvas = "famo_kongbai.png";

bool contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// The format must take exactly one int. Text beyond 47 characters is cut by snprintf. For example
// "mask%d.png" with 3 gives "mask3.png".
std::string numbered(const char* format, int n) {
    char text[48];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// A sprite's canvas back to its blank file, and its paint dropped, at once.
void resetCanvas(Node* node, const char* canvas) {
    // A null node or one that is not a sprite ends here, so callers can pass the result of a
    // lookup without testing it.
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite) return;
    sprite->setTexture(canvas);
    // Tests the existing instance instead of asking for one: with no paint engine there is only
    // the texture to put back.
    if (DrawImageManager::_s_instance) DrawImageManager::_s_instance->clearDrawImage(canvas);
    // Visibility is restored here but opacity is not. finishFade, whose FadeOut ends at zero, sets
    // the opacity back itself.
    sprite->setVisible(true);
}

// A node's position is given in its parent's space, so the parent does the conversion. Without a
// parent the position is returned as it is, and a null node gives a default Vec2.
Vec2 worldPosition(Node* node) {
    Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToWorldSpace(node->getPosition()) : (node ? node->getPosition() : Vec2());
}

}  // namespace

MaskMediator::~MaskMediator() {
    // Compared first, because another instance may have registered itself by now and must keep its
    // entry.
    if (makeupMediatorInstance == this) makeupMediatorInstance = nullptr;
}

ListMediator* MaskMediator::getList() const { return _list.list(); }

// Looks under the face's "lianbuzawu" node. A missing face, holder or child gives null, so each
// caller has to test the result.
Node* MaskMediator::zawuChild(const char* name) const {
    Node* zawu = playerNode ? playerNode->getChildByName("lianbuzawu") : nullptr;
    return zawu ? zawu->getChildByName(name) : nullptr;
}

// Looks up a tray node by page and name. It depends on _node, so it finds nothing before onRun has
// set that, or after onExit has cleared it.
Node* MaskMediator::pageChild(const char* page, const char* name) const {
    Node* sheet = _node ? _node->getChildByName(page) : nullptr;
    return sheet ? sheet->getChildByName(name) : nullptr;
}

// ---- set-up -----------------------------------------------------------------------------

void MaskMediator::onEnter() {
    _listClickEnabled = true;
    onRun();
    initPageOnEnter = false;  // the spa starts its page roll itself
    ButtonMediator::onEnter();
}

void MaskMediator::onRun() {
    _uiBottom = GameReaderManager::getNodeReaderFile("mask_ui1.csb", "bottom", 2);
    addChild(_uiBottom);
    setReaderUINode(_uiBottom);
    _node = _uiBottom->getChildByName("page");
    if (GameMain::gameMainInstance) GameMain::gameMainInstance->uiNodes[0] = _uiBottom;

    makeupMediatorInstance = this;
    initParticleEffect();
    initAnimation();
    _lastMouth = 1;

    Node* listPanel = GameReaderManager::getNodeReaderFile("mask_ui2.csb", "right_center", 2);
    addChild(listPanel);
    if (GameMain::gameMainInstance) GameMain::gameMainInstance->uiNodes[1] = listPanel;
    _list.attach(listPanel, listPanel->getChildByName("quyu_zhuomian_dressup"));

    if (Node* brush = pageChild("page2", "brush1")) brush->setLocalZOrder(5);

    // Cleared on every entry: a first visit that came from the DIY room must not keep it set.
    bool fromDiy = GameOther::isFormSpa;
    GameOther::isFormSpa = false;
    if (GameOther::duihua[GameOther::kSpaGreeting] == 0) {
        openGreeting();
        return;
    }
    childTouchMode = kTrayTouch;
    if (fromDiy)
        returnFromDiy();
    else
        onInitPage();
}

// The tray is scaled to the screen: dropped by a scaled 400 it is out of view on every screen.
float MaskMediator::trayDrop() const { return kTrayDrop * (_uiBottom ? _uiBottom->getScaleY() : 1.0f); }

void MaskMediator::openGreeting() {
    _uiBottom->setPositionY(_uiBottom->getPositionY() - trayDrop());
    GameOther::duihua[GameOther::kSpaGreeting] = 1;
    _dialog.open(BarDialog::create(1, 1), kGreetingTouch);
}

// Starts the visit with no burst to stop. finishFade stores the one it creates here, and
// clearMianMo tests the pointer before using it.
void MaskMediator::initParticleEffect() { _finishParticle = nullptr; }

void MaskMediator::initAnimation() {
    // The skeleton hangs under this node, so without it the set-up is logged and skipped while the
    // rest of the room still works.
    Node* body = playerNode ? playerNode->getChildByName("shenti") : nullptr;
    if (!body) {
        log("MaskMediator: the face has no \"shenti\"");
        return;
    }
    SpineNode* princess = SpineNode::createWithFile("huazhuang_xiaceng.json", "huazhuang_xiaceng.atlas", 1);
    if (!princess) return;
    const Size& size = playerNode->getContentSize();
    princess->setPosition(size.width / 2, size.height / 2);
    body->addChild(princess);
    princess->update(0);
    princess->setSkin("pifu1");
    princess->addAnimation(0, "animation", true, 0);
    if (Slot* hair = princess->findSlot("_chushihair_makeup")) hair->color.a = 0;  // the layout's hair shows instead
}

// Skips the normal page start. The holder stands one page width to the left and currentPage is -1
// to match; the two have to be set together before decodePage reads them. The mask list then opens
// and the finished treatments are shown again.
void MaskMediator::returnFromDiy() {
    pageDots = nullptr;
    if (_node) _node->setPosition(-kPageWidth, _node->getPositionY());
    currentPage = -1;
    decodePage(false);
    initListContent(0);
    restoreFace();
}

// Puts finished treatments back in their end state at once, without playing their animations. Each
// part is steered by the flag its tool set, so a new treatment needs both its flag and a line here
// to survive the round trip.
void MaskMediator::restoreFace() {
    if (GameOther::spaToufa) {
        // Combing counts as finished at exactly zero, so starting from -1 keeps toolsFuncShuzi
        // from celebrating a second time.
        _combCount = -1;
        for (const char* holder : {"_hair", "hair"})
            if (Node* hair = playerNode ? playerNode->getChildByName(holder) : nullptr) {
                const auto& pieces = hair->getChildren();
                // Piece 0 keeps its opacity, as it does under the comb, which also starts at index
                // 1.
                for (size_t i = 1; i < pieces.size(); ++i) pieces[i]->setOpacity(0);
            }
    }
    // Acts just when the node exists and the treatment is done; otherwise the node keeps the
    // visibility the layout gave it.
    auto hideIf = [this](bool done, const char* name) {
        if (Node* node = zawuChild(name); node && done) node->setVisible(false);
    };
    hideIf(GameOther::spaMianmo, "shaihei");
    hideIf(GameOther::spaYandai, "pouch");
    hideIf(GameOther::spaHaitou, "heitou_mask");
    hideIf(GameOther::spaQueban, "freckles");
    if (Node* acne = zawuChild("acne"))
        for (int k = 0; k < kSpots; ++k)
            if (Node* spot = acne->getChildByName(numbered("acne%d", k + 1))) {
                // The two parts of a spot have separate flags because the needle treats one and
                // the swab the other, so a spot can come back half treated. Opacity 0 is also
                // where their FadeOut ends.
                if (Node* part = spot->getChildByName("acne"); part && GameOther::spaFengci[k]) part->setOpacity(0);
                if (Node* part = spot->getChildByName("_acne"); part && GameOther::spaFengci2[k]) part->setOpacity(0);
            }
    for (auto [name, first] : {std::pair{"brow", 0}, {"brow_Copy", kBrowHairs}})
        if (Node* brow = zawuChild(name)) {
            const auto& hairs = brow->getChildren();
            // Bounded both by the children present and by the six flags a brow owns, so a brow
            // with extra hairs does not read into the other brow's flags.
            for (size_t k = 0; k < hairs.size() && k < static_cast<size_t>(kBrowHairs); ++k)
                if (GameOther::spaZamei[first + k]) hairs[k]->setVisible(false);
        }
}

// ---- bubbles ----------------------------------------------------------------------------

bool MaskMediator::onTouchBeganChlid(Touch*) {
    _dialog.tap();
    return true;
}

void MaskMediator::closingDialogueOpened(BarDialog* bubble) { _dialog.adopt(bubble); }

void MaskMediator::dialogOver(int closing) {
    BarDialog* bubble = _dialog.end();
    if (!bubble) return;
    if (closing) {
        _listClickEnabled = true;
        GameScene::setLoading(GameScene::gameScene, houseSelect, 0);
        childTouchMode = kTrayTouch;
        return;
    }
    _listClickEnabled = false;
    BubbleSession::leave(bubble, kBubbleDrop, [this] {
        childTouchMode = kTrayTouch;
        BubbleSession::showArrow();
        _uiBottom->runAction(Sequence::create(MoveBy::create(0.4f, Vec2(0, trayDrop())), CallFunc::create([this] {
            onInitPage();
            BubbleSession::musicBack();
            _listClickEnabled = true;
        })));
    });
}

// The resting face: hides each shape, then shows "chushimouth_mask". The overload taking a float
// picks one of the talking shapes instead.
void MaskMediator::changeMouth() {
    Node* mouth = playerNode ? playerNode->getChildByName("mouth") : nullptr;
    if (!mouth) return;
    for (Node* shape : mouth->getChildren()) shape->setVisible(false);
    if (Node* rest = mouth->getChildByName("chushimouth_mask")) rest->setVisible(true);
}

// Draws again until the shape differs from the last one, so two calls in a row do not show the
// same mouth. After shape 2, for example, another 2 is thrown away. The shape is remembered even
// if the face has no mouth node.
void MaskMediator::changeMouth(float) {
    int shape = Random::intIn(1, 3);
    while (shape == _lastMouth) shape = Random::intIn(1, 3);
    _lastMouth = shape;
    Node* mouth = playerNode ? playerNode->getChildByName("mouth") : nullptr;
    if (!mouth) return;
    for (Node* child : mouth->getChildren()) child->setVisible(false);
    if (Node* open = mouth->getChildByName(numbered("mouth%d_mask", shape))) open->setVisible(true);
}

// ---- leaving ----------------------------------------------------------------------------

void MaskMediator::onExit() {
    // onRun cleared the flag on entry, so if it is set now, it was set during this visit. In that
    // case the mask data is left alone, since returnFromDiy rebuilds the face from the treatment
    // flags.
    if (!GameOther::isFormSpa) GameData::getInstance()->initMaskData();
    // Has to come before the pointers are dropped and the base class exits, because it looks up
    // canvases through playerNode.
    refresh();
    if (makeupMediatorInstance == this) makeupMediatorInstance = nullptr;
    // The parent is compared first: if _node has since been pointed at another tray, that pointer
    // must stay.
    if (_node && _uiBottom && _node->getParent() == _uiBottom) _node = nullptr;  // the tray goes with the room
    ButtonMediator::onExit();
}

void MaskMediator::refresh() {
    clearMianMo();
    // Off the stage no fade ends, and the scene's paint engine keeps its canvases by file name:
    // reset them now, or the next visit shows this visit's paint.
    resetCanvas(zawuChild("mianmo_kongbai"), kMaskCanvas);
    // Two sprites are called "mianmo_kongbai". The one under "lianbuzawu" carries the masks on
    // kMaskCanvas, and this one, directly on the face, carries the gem's paint on kGemCanvas.
    // Swapping them would clear the wrong canvas.
    resetCanvas(playerNode ? playerNode->getChildByName("mianmo_kongbai") : nullptr, kGemCanvas);
    resetCanvas(playerNode ? playerNode->getChildByName("famo_kongbai") : nullptr, kHairCanvas);
}

// Mask paint and petals do not survive a page change, and _isMaskPainted falls too, so the spray
// needs fresh paint before it can work on the tan again.
void MaskMediator::onVirtualPage() { clearMianMo(); }

// ---- the mask list ----------------------------------------------------------------------

void MaskMediator::initListContent(int type) {
    if (judgeListMove() || !_list.area) return;
    GameSoundManager::getInstance()->playEffect("jump.mp3");
    std::vector<int> masks;
    for (int k = 1; k <= 6; ++k)
        if (GameOther::mianmos[static_cast<size_t>(k - 1)] == 1) masks.push_back(k);
    const int n = static_cast<int>(masks.size());
    DropMediator::_curListType = type;

    std::vector<ListIconMediator*> icons;
    auto addIcon = [&](const std::string& file, int tag) {
        Sprite* picture = Sprite::create(file);
        picture->setName(file);
        GameListIconMediator* icon =
            GameListIconMediator::initSprite(static_cast<int>(icons.size()), picture, "", "", Size(10, 0));
        if (!icon) return;
        icon->setisvertical(true);
        icon->setparentNode(this);
        icon->setTag(tag);
        icons.push_back(icon);
    };
    if (n < 6) addIcon("jiahao_mask.png", 0);
    for (int k : masks) addIcon(numbered("list_mianmo%d.png", k), k);

    ListMediator* list = ListMediator::create();
    list->setListView(icons, true, _list.area->getContentSize(), false, false);
    _list.show(list, n >= 4);
}

void MaskMediator::jiaziMoveIn() { _list.slideIn(); }

bool MaskMediator::judgeListMove() { return _list.isSliding(); }

bool MaskMediator::jiaziMoveOut(Touch* touch) {
    Node* panel = _list.panel;
    if (!_list.shown || !panel || !panel->isVisible()) return false;
    Vec2 at = touch->getLocation();
    if (GameOther::getIsClickNode(pageChild("page2", "bottle2"), at)) {
        initListContent(0);
        GameOther::changeGRAYNodeToWhite(pageChild("page2", "bottle2"));
        return true;
    }
    Node* body = panel->getChildByName("1houceng_dressup");
    Node* arrow = panel->getChildByName("5jiantou_dressup");
    if (GameOther::getIsClickNode(body, at) && !GameOther::getIsClickNode(arrow, at)) return false;
    _list.slideOut([this] { _listClickEnabled = true; });
    return true;
}

void MaskMediator::onListClick(Sprite* sprite, int) {
    if (!_listClickEnabled || !sprite) return;
    // initListContent names each picture after its file, which is what makes this test possible.
    if (sprite->getName() == "jiahao_mask.png") {
        Node* hubScene = GameScene::gameScene ? GameScene::gameScene->getParent() : nullptr;
        if (Dailog* ask = hubScene ? Dailog::create(0) : nullptr) hubScene->addChild(ask, 20);
    } else if (Node* icon = sprite->getParent()) {
        // The sprite is the picture, and its parent is the list icon that carries the mask number
        // as its tag.
        changeMianmo(icon->getTag());
    }
    GameOther::changeGRAYNodeToWhite(sprite);
    GameSoundManager::getInstance()->playEffect("liftbutton.mp3");
}

void MaskMediator::changeMianmo(int k) {
    // Keeps _maskIndex within the numbers used in file and node names. The plus tile's tag 0 would
    // be turned away here too.
    if (k < 1 || k > 6) {
        log("MaskMediator: no mask %d", k);
        return;
    }
    // Picks both the bottle on the shelf and the paint of the next drag: 4 shows "bottle2_4", and
    // onVirtualDropBegin then paints with "mask4.png".
    _maskIndex = k;
    if (Node* shelf = pageChild("page2", "gaoti")) {
        for (Node* bottle : shelf->getChildren()) bottle->setVisible(false);
        if (Node* chosen = shelf->getChildByName(numbered("bottle2_%d", k))) chosen->setVisible(true);
        // The offset is zero, so the shelf hops 10 units up and lands where it stood.
        shelf->runAction(JumpBy::create(0.4f, Vec2(), 10, 1));
    }
    if (Node* bottle = pageChild("page2", "bottle2")) bottle->runAction(JumpBy::create(0.4f, Vec2(), 10, 1));
    // Until this is set, toolsFuncMianmo1 returns before it paints.
    _isMaskChosen = true;
}

// ---- touches ----------------------------------------------------------------------------

bool MaskMediator::onTouchBegan(Touch* touch, Event* event) {
    // A bubble owns the screen: touches only advance it (the base sends them to onTouchBeganChlid).
    if (childTouchMode != kTrayTouch) return ButtonMediator::onTouchBegan(touch, event);
    if (playerNode)
        if (Node* hand = playerNode->getChildByName("xiaoshou")) hand->removeFromParent();
    Vec2 at = touch->getLocation();
    if ((_list.shown && GameOther::getIsClickNode(_list.area, at)) || judgeListMove()) return true;
    Node* brush = pageChild("page2", "brush1");
    if (jiaziMoveOut(touch) && !GameOther::getIsClickNode(brush, at)) return true;
    Node* bottle = pageChild("page2", "bottle2");
    if (GameOther::getIsClickNode(bottle, at) && !GameOther::getIsClickNode(brush, at)) {
        initListContent(0);
        GameOther::changeGRAYNodeToWhite(bottle);
        return false;
    }
    if (_isRoseShow && !clickTargetNode && !dropTargetNode) {
        Node* rose = _uiBottom->getChildByName("meigui");
        for (int i = 1; i <= 9 && rose; ++i) {
            Node* petal = rose->getChildByName(numbered("huaban%d_mask", i));
            if (!GameOther::getIsClickNode(petal, at)) continue;
            currentTouch = touch;
            touchStart = lastTouch = touchNow = at;
            touchActive = true;
            setClickTargetNode(petal);
            decodeTouch();
            return true;
        }
        // No petal under the finger: the touch goes on to the tray like any other.
    }
    return ButtonMediator::onTouchBegan(touch, event);
}

void MaskMediator::onVirtualEnd(Touch* touch, const std::string& name) { touchEndFunc(touch, name, -1); }

void MaskMediator::touchEndFunc(Touch*, const std::string& name, int) {
    if (contains(name, "brush1")) initListContent(0);
    if (contains(name, "photo")) {
        GameScene::setMenuButtonVisiable(false);
        GameSoundManager::getInstance()->playEffect("takephotos.mp3");
        if (!menuRooms::openPhotoFrame()) GameScene::setMenuButtonVisiable(true);  // no frame: keep the bar
    }
}

// ---- the tool table ---------------------------------------------------------------------

// The tool table: the lifted tray node's name picks the treatment, first match wins; byPart rows
// match a part of the name.
MaskMediator::Tool MaskMediator::currentTool() {
    // Most rows compare the whole name, so "brush1_mask" and "brush1" stay two different tools.
    // Petals need a partial match because their names carry a number, such as "huaban7_mask".
    static const struct {
        const char* name;
        bool byPart;
        Tool tool;
    } kTools[] = {
        {"brush1_mask", false, Tool::CleansingBrush}, {"brush1", false, Tool::MaskBrush},
        {"baoshi4_mask", false, Tool::Gem},           {"shower", false, Tool::Spray},
        {"lemon1_mask", false, Tool::EyePad},         {"lemon2_mask", false, Tool::EyePad},
        {"pouch4_mask", false, Tool::Patch},          {"pouch_4_mask", false, Tool::Patch},
        {"browclipper1", false, Tool::Tweezers},      {"brush5_mask", false, Tool::Freckle},
        {"puff5_mask", false, Tool::Freckle},         {"bottle1", false, Tool::HairMask},
        {"comb", false, Tool::Comb},                  {"acne_needle3_mask", false, Tool::Needle},
        {"mianqian3_mask", false, Tool::Swab},        {"bitie3_mask", true, Tool::NoseStrip},
        {"spone1_mask", false, Tool::Sponge},         {"huaban", true, Tool::Petal},
    };
    // With nothing lifted the answer is None, which falls to the default branch of the switches
    // that use it.
    Node* lifted = getDropTargetNode();
    if (!lifted) return Tool::None;
    const std::string& name = lifted->getName();
    for (const auto& row : kTools)
        if (row.byPart ? contains(name, row.name) : name == row.name) return row.tool;
    return Tool::None;
}

// Starts what a tool needs for the length of a drag: a paint layer, a looping sound, particles or
// a blinking target. Whatever is started here has to be stopped for the same tool in
// onVirtualDropEnd.
void MaskMediator::onVirtualDropBegin(Touch* touch) {
    if (playerNode)
        if (Node* hand = playerNode->getChildByName("xiaoshou")) hand->removeFromParent();
    switch (currentTool()) {
        case Tool::CleansingBrush:
            // On the face-mask sprite, like the masks: the spray rinses it and a page change clears it.
            initMianmo2("mianmo_kongbai", kMaskCanvas, "mask1.png", DRAWTYPE_COPY, 30, true, "mianmo.mp3", touch);
            break;
        case Tool::MaskBrush:
            // The paint file is fixed as the brush is lifted, so a mask chosen later shows from
            // the next drag on.
            initMianmo2("mianmo_kongbai", kMaskCanvas, numbered("mask%d.png", _maskIndex).c_str(), DRAWTYPE_COPY, 30,
                        true, "mianmo.mp3", touch);
            break;
        case Tool::Gem: gemBegin(touch); break;
        case Tool::Spray: {
            // Rinses by painting in clear mode on the same sprite and canvas the masks use. Its
            // radius is 50 against the brushes' 30, so one stroke of water takes off more than a
            // brush puts on.
            initMianmo2("mianmo_kongbai", kMaskCanvas, kMaskCanvas, DRAWTYPE_CLEAR, 50, false, "shower.mp3", touch);
            GameSoundManager::getInstance()->playLoopEffect("shower.mp3");
            GameEffectLayer::getInstance()->addParticleSystemQuad(GameOther::getPlatformPlist("penshui"), getDropIcon(),
                                                                  workingPoint(touch, Tool::Spray, true), this, false, 0);
            break;
        }
        case Tool::Patch: patchBegin(); break;
        case Tool::Freckle: {
            GameSoundManager::getInstance()->playLoopEffect("fenpu.wav");
            Sprite* icon = getDropIcon();
            // Two tools share this treatment. The brush gives off its powder at the tip, the puff
            // from the position of the icon itself.
            if (getDropTargetNode()->getName() == "brush5_mask")
                GameEffectLayer::getInstance()->addParticleSystemQuad(
                    GameOther::getPlatformPlist("fendi"), icon, workingPoint(touch, Tool::Freckle, true), this, false, 0);
            else
                GameEffectLayer::getInstance()->addParticleSystemQuad(GameOther::getPlatformPlist("fenshua"), icon,
                                                                      worldPosition(icon), this, false, 0);
            break;
        }
        case Tool::HairMask:
            // Keeps the bottle showing in the tray while its icon is dragged.
            getDropTargetNode()->setVisible(true);
            initMianmo("famo_kongbai", kHairCanvas, "famo.png", DRAWTYPE_COPY, 30, false, "mianmo.mp3", touch);
            break;
        case Tool::Comb: GameSoundManager::getInstance()->playLoopEffect("shutou.mp3"); break;
        case Tool::Sponge: GameSoundManager::getInstance()->playLoopEffect("xiangzao.mp3"); break;
        default: break;
    }
}

void MaskMediator::onVirtualDropMove(Touch* touch) { decodeGameEffect(touch); }

// Runs on each move of a drag. The sponge and the petals have no case here: the sponge just plays
// its sound, and a petal takes effect when it is dropped.
void MaskMediator::decodeGameEffect(Touch* touch) {
    switch (currentTool()) {
        case Tool::CleansingBrush: toolsFuncMianmo(touch); break;
        case Tool::MaskBrush: toolsFuncMianmo1(touch); break;
        case Tool::Gem: gemMove(touch); break;
        case Tool::Spray: toolsFuncMianmopentou(touch); break;
        case Tool::EyePad: toolsFuncYanmo(touch, false); break;
        case Tool::Patch: toolsFuncYanmo(touch, true); break;
        case Tool::Tweezers: decodeZaMei(workingPoint(touch, Tool::Tweezers, false), getDropIcon()); break;
        case Tool::Freckle: toolsFuncQuebanFenpu(touch); break;
        case Tool::HairMask: toolsFuncFamo(touch); break;
        case Tool::Comb: toolsFuncShuzi(touch); break;
        case Tool::Needle: toolsFuncAcne(touch, true); break;
        case Tool::Swab: toolsFuncAcne(touch, false); break;
        case Tool::NoseStrip: toolsFuncBitie(touch); break;
        default: break;
    }
}

void MaskMediator::onVirtualDropEnd(Touch*) {
    GameOther::removeArrow();
    GameSoundManager* sound = GameSoundManager::getInstance();
    Tool tool = currentTool();
    switch (tool) {
        case Tool::CleansingBrush:
            sound->stopLoopEffect("mianmo.mp3");
            GameEffectLayer::getInstance()->removeParticleSystemQuad(getDropIcon());
            break;
        case Tool::MaskBrush:
            sound->stopLoopEffect("mianmo.mp3");
            if (_isMaskPainted && !_isRoseShow) roseEnter();
            break;
        case Tool::Gem: gemEnd(); break;
        case Tool::Spray:
            sound->stopLoopEffect("shower.mp3");
            GameEffectLayer::getInstance()->removeParticleSystemQuad(getDropIcon());
            break;
        case Tool::Patch: patchEnd(); break;
        case Tool::Freckle:
            GameEffectLayer::getInstance()->removeParticleSystemQuad(getDropIcon());
            sound->stopLoopEffect("fenpu.wav");
            break;
        case Tool::HairMask:
            sound->stopLoopEffect("mianmo.mp3");
            finishFade(dynamic_cast<Sprite*>(playerNode ? playerNode->getChildByName("famo_kongbai") : nullptr),
                       kHairCanvas, "hairfinish.plist");
            break;
        case Tool::Comb: sound->stopLoopEffect("shutou.mp3"); break;
        case Tool::Sponge: sound->stopLoopEffect("xiangzao.mp3"); break;
        case Tool::Petal:
            if (!isDropCancelled()) petalEnd();  // a cancelled petal goes back to the rose unplaced
            break;
        default: break;
    }
    Node* blackheads = zawuChild("heitou_mask");
    if (tool == Tool::NoseStrip && blackheads && !blackheads->isVisible()) return;
    if (DrawImageManager::_s_instance) DrawImageManager::_s_instance->onEndTouch();
}

// ---- treatments: where a tool acts ------------------------------------------------------

Vec2 MaskMediator::workingPoint(Touch* touch, Tool tool, bool begin) {
    // Finds the tool's tip from the finger's position. The icon is drawn leaning, so the tip lies
    // up and to the left by a share of the picture's length. The result is in the same space as
    // the touch, and paintAt converts it. Without an icon the finger itself is the point.
    const Vec2 t = touch->getLocation();
    Sprite* icon = getDropIcon();
    if (!icon) return t;
    const float w = icon->getContentSize().width, h = icon->getContentSize().height;
    const Vec2 s = GameOther::getNodeToParentScale(icon);
    const float k = icon->getScaleX();
    // The single-precision constants, widened: the double rows are formed with them.
    const double r2 = 0.70710677f, r3 = 0.8660254f;
    auto point = [](double x, double y) { return Vec2(static_cast<float>(x), static_cast<float>(y)); };
    switch (tool) {
        case Tool::CleansingBrush:
        case Tool::Comb:
        // For a picture 200 high at scale 1 the offset is 200 * 0.7 * 0.7071, about 99 to the left
        // and 99 up.
        case Tool::HairMask: return point(t.x - h * 0.7 * r2 * s.x, t.y + h * 0.7 * r2 * s.y);
        case Tool::MaskBrush:
        case Tool::Gem:
            // At the start of a drag the point is measured from the picture's edges. With width
            // 100, height 200, anchor y 0.5 and scale 1 it lies 35 to the left and 90 up.
            if (begin) return Vec2(t.x - (w * 0.5f * s.x - k * 15), t.y + (h * (1 - icon->getAnchorPoint().y) * s.y - k * 10));
            // While moving, a height of 200 at scale 1 gives 85 to the left and about 147 up.
            return point(t.x - h * 0.85 * 0.5 * s.x, t.y + h * 0.85 * r3 * s.y);
        case Tool::Freckle: return point(t.x - h * 0.8 * 0.5 * s.y, t.y + h * 0.8 * r3 * s.y);
        // The tweezers and the needle are measured along the picture's width, the brushes along
        // its height. A picture turned the other way would need its row changed.
        case Tool::Tweezers: return point(t.x - w * 0.8 * r2 * s.x, t.y + w * 0.8 * r2 * s.y);
        case Tool::Needle: return Vec2(t.x - w * 0.95f * 0.70710677f * s.x, t.y + w * 0.95f * 0.70710677f * s.y);
        case Tool::Swab: return Vec2(t.x - h * 0.95f * 0.70710677f * s.x, t.y + h * 0.95f * 0.70710677f * s.y);
        // The height share drops from 0.8 at the start to 0.6 on moves, so the first emission
        // point lies above the later ones.
        case Tool::Spray: return Vec2(t.x - (w * 0.3f * s.x + k * 20), t.y + h * (begin ? 0.8f : 0.6f) * s.y);
        default: return t;
    }
}

void MaskMediator::initMianmo(const char* spriteName, const char* initName, const char* paintName, DRAWTYPE type,
                              int radius, bool isAuto, const char* loopSound, Touch* touch) {
    // For canvases directly on the face; initMianmo2 does the same for those under "lianbuzawu".
    // Since both places have a "mianmo_kongbai", the choice of method decides which one is
    // painted.
    Sprite* sprite = GameReaderManager::getSpriteFromParent(playerNode, spriteName);
    if (!sprite) {
        log("MaskMediator: the face has no sprite \"%s\"", spriteName);
        return;
    }
    DrawImageManager* paint = DrawImageManager::getInstance();
    // The sprite, its canvas and the brush must be registered before the stroke begins on the next
    // line.
    paint->addDrawImage(sprite, initName, paintName, "", type, radius, isAuto);
    paint->onBeganTouch(sprite->convertToNodeSpace(touch->getLocation()));
    if (loopSound && *loopSound) GameSoundManager::getInstance()->playLoopEffect(loopSound);
}

void MaskMediator::initMianmo2(const char* spriteName, const char* initName, const char* paintName, DRAWTYPE type,
                               int radius, bool isAuto, const char* loopSound, Touch* touch) {
    // zawuChild returns a plain node while the paint engine needs a sprite, so a node of another
    // kind is treated like a missing one.
    Sprite* sprite = dynamic_cast<Sprite*>(zawuChild(spriteName));
    if (!sprite) {
        log("MaskMediator: \"lianbuzawu\" has no sprite \"%s\"", spriteName);
        return;
    }
    DrawImageManager* paint = DrawImageManager::getInstance();
    paint->addDrawImage(sprite, initName, paintName, "", type, radius, isAuto);
    paint->onBeganTouch(sprite->convertToNodeSpace(touch->getLocation()));
    if (loopSound && *loopSound) GameSoundManager::getInstance()->playLoopEffect(loopSound);
}

void MaskMediator::paintAt(Node* sprite, const Vec2& point) {
    // The engine takes points in the sprite's own space, so the shared point is converted for each
    // sprite.
    if (sprite && DrawImageManager::_s_instance)
        DrawImageManager::_s_instance->onMovedTouch(sprite->convertToNodeSpace(point), true);
}

// ---- face masks, the gem and the spray --------------------------------------------------

void MaskMediator::toolsFuncMianmo(Touch* touch) {
    Vec2 p = workingPoint(touch, Tool::CleansingBrush, false);
    Node* sprite = zawuChild("mianmo_kongbai");
    paintAt(sprite, p);
    // Set when the tip is really on the canvas, not just when the brush moves. The spray fades the
    // tan only after this.
    if (GameOther::getIsClickNode(sprite, p)) _isMaskPainted = true;
}

void MaskMediator::toolsFuncMianmo1(Touch* touch) {
    if (!_isMaskChosen) return;
    Vec2 p = workingPoint(touch, Tool::MaskBrush, false);
    Node* sprite = zawuChild("mianmo_kongbai");
    paintAt(sprite, p);
    if (GameOther::getIsClickNode(sprite, p)) _isMaskPainted = true;
}

void MaskMediator::gemBegin(Touch* touch) {
    // Fades out any face mask and sends the rose away before the gem starts on its own canvas.
    clearMianMo();
    initMianmo("mianmo_kongbai", kGemCanvas, "mask3.png", DRAWTYPE_COPY, 30, true, "mianmo.mp3", touch);
    Sprite* icon = getDropIcon();
    Vec2 at = workingPoint(touch, Tool::Gem, true);
    if (icon && icon->getParent()) at = icon->getParent()->convertToWorldSpace(at);
    GameEffectLayer::getInstance()->addParticleSystemQuad(GameOther::getPlatformPlist("shachong"), icon, at, this, false, 0);
    if (Node* lid = pageChild("page4", "baoshi4_1_mask")) {
        // Ends a return move still running from the last drag, which would otherwise pull the lid
        // against the new one.
        lid->stopAllActions();
        lid->runAction(Spawn::create(MoveTo::create(0.6f, Vec2(700, 120)), RotateTo::create(0.6f, 359)));
    }
}

// The gem paints its own sprite and owes its steam burst once its tip has touched it.
void MaskMediator::gemMove(Touch* touch) {
    Vec2 p = workingPoint(touch, Tool::Gem, false);
    Node* sprite = playerNode ? playerNode->getChildByName("mianmo_kongbai") : nullptr;
    paintAt(sprite, p);
    // This debt is shared with the hair mask and paid by finishFade, so a gem that never reached
    // the canvas earns no burst.
    if (!_isFinishEffect && GameOther::getIsClickNode(sprite, p)) _isFinishEffect = true;
}

void MaskMediator::gemEnd() {
    GameEffectLayer::getInstance()->removeParticleSystemQuad(getDropIcon());
    GameSoundManager::getInstance()->stopLoopEffect("mianmo.mp3");
    finishFade(dynamic_cast<Sprite*>(playerNode ? playerNode->getChildByName("mianmo_kongbai") : nullptr), kGemCanvas,
               GameOther::getPlatformPlist("zhenglianqi").c_str());
    // The target is absolute, so the lid comes back to the same spot even if the outward move was
    // cut short.
    if (Node* lid = pageChild("page4", "baoshi4_1_mask"))
        lid->runAction(Spawn::create(MoveTo::create(0.6f, Vec2(622.5f, 214)), RotateTo::create(0.6f, 0)));
}

// The end of a hair-mask or gem drag: when owed, a burst over the sprite, then the paint fades
// and the canvas is blank again.
void MaskMediator::finishFade(Sprite* sprite, const char* canvas, const char* plist) {
    // A drag that painted nothing owes no fade, and must not stop the one an earlier stroke owes.
    if (!sprite || !_isFinishEffect) return;
    _isFinishEffect = false;
    sprite->stopAllActions();
    sprite->setOpacity(255);  // the new paint shows in full before it fades
    if (ParticleSystem* burst = ParticleSystem::create(plist)) {
        burst->setScale(GameOther::getWindwoWidthScale());
        addChild(burst, 10);
        burst->setAutoRemoveOnFinish(true);
        burst->resetSystem();
        burst->setPosition(worldPosition(sprite));
        _finishParticle = burst;
    }
    std::string file = canvas;
    sprite->runAction(Sequence::create(DelayTime::create(1), FadeOut::create(1), CallFunc::create([sprite, file] {
        resetCanvas(sprite, file.c_str());
        sprite->setOpacity(255);
    })));
}

void MaskMediator::toolsFuncMianmopentou(Touch* touch) {
    Vec2 p = workingPoint(touch, Tool::Spray, false);
    GameEffectLayer::getInstance()->moveParticleSystemQuad(getDropIcon(), p);
    Node* sprite = zawuChild("mianmo_kongbai");
    paintAt(sprite, p);
    if (!GameOther::getIsClickNode(sprite, p)) return;
    Node* tan = zawuChild("shaihei");
    if (_isMaskPainted && !GameOther::spaMianmo && tan) {
        int opacity = tan->getOpacity() - kFadePerMove;
        tan->setOpacity(static_cast<uint8_t>(opacity < 0 ? 0 : opacity));
        if (opacity < kTanGoneBelow) {
            GameOther::spaMianmo = true;
            tan->setOpacity(0);
            _isMaskPainted = false;
            DropMediator::yanhuaParticleEffect(this, _uiBottom->getPosition(), true);
        }
    }
    if (_isRoseShow) {
        washPetals();
        _isRoseShow = false;
    }
    _petalCount = 9;
}

// ---- hair -------------------------------------------------------------------------------

void MaskMediator::toolsFuncFamo(Touch* touch) {
    Vec2 p = workingPoint(touch, Tool::HairMask, false);
    Node* sprite = playerNode ? playerNode->getChildByName("famo_kongbai") : nullptr;
    paintAt(sprite, p);
    if (!_isFinishEffect && GameOther::getIsClickNode(sprite, p)) _isFinishEffect = true;
}

void MaskMediator::toolsFuncShuzi(Touch* touch) {
    Vec2 p = workingPoint(touch, Tool::Comb, false);
    for (const char* holder : {"_hair", "hair"}) {
        Node* hair = playerNode ? playerNode->getChildByName(holder) : nullptr;
        if (!hair) continue;
        const auto& pieces = hair->getChildren();
        for (size_t i = 1; i < pieces.size(); ++i) {
            Node* tangle = pieces[i];
            if (!GameOther::getIsClickNode(tangle, p)) continue;
            int opacity = tangle->getOpacity() - kFadePerMove;
            if (opacity < kTangleGoneBelow) {
                tangle->setOpacity(0);
                --_combCount;
            } else {
                tangle->setOpacity(static_cast<uint8_t>(opacity));
            }
            break;
        }
    }
    if (_combCount == 0) {
        GameOther::spaToufa = true;
        _combCount = -1;
        DropMediator::yanhuaParticleEffect(this, _uiBottom->getPosition(), true);
    }
}

// ---- blemishes --------------------------------------------------------------------------

void MaskMediator::toolsFuncQuebanFenpu(Touch* touch) {
    Vec2 p = workingPoint(touch, Tool::Freckle, false);
    decodeQueBan(p);
    GameEffectLayer::getInstance()->moveParticleSystemQuad(getDropIcon(), p);
}

void MaskMediator::decodeQueBan(const Vec2& point) {
    Node* freckles = zawuChild("freckles");
    // Full opacity means untouched. Once the fade has lowered it, later moves stop here and do not
    // start it again.
    if (!freckles || freckles->getOpacity() != 255 || !GameOther::getIsClickNode(freckles, point)) return;
    // Recorded at the start of the two-second fade, so leaving the room halfway still counts as
    // done.
    GameOther::spaQueban = true;
    freckles->runAction(FadeTo::create(2, 0));
}

void MaskMediator::decodeZaMei(const Vec2& point, Node* icon) {
    Node* zawu = playerNode ? playerNode->getChildByName("lianbuzawu") : nullptr;
    if (!zawu) return;
    for (Node* brow : zawu->getChildren()) {
        if (!contains(brow->getName(), "brow")) continue;
        // "brow_Copy" also contains "brow", so the longer name decides the half of the flags. Hair
        // 2 of "brow_Copy" gets flag 6 + 2 = 8.
        const int first = contains(brow->getName(), "brow_Copy") ? kBrowHairs : 0;
        const auto& hairs = brow->getChildren();
        for (size_t j = 0; j < hairs.size(); ++j) {
            Node* hair = hairs[j];
            if (hair->getOpacity() != 255 || !contains(hair->getName(), "brow") ||
                !GameOther::getIsClickRectNode(hair, point, 30, false))
                continue;
            if (j >= static_cast<size_t>(kBrowHairs)) {
                log("MaskMediator: \"%s\" has more than six hairs", brow->getName().c_str());
                continue;  // no flag for it: the flags hold six a brow
            }
            GameOther::spaZamei[first + j] = true;
            // One step below full marks the hair as taken at once, so the next move skips it even
            // before the fade has begun to show.
            hair->setOpacity(254);
            // Ends hidden, the same state restoreFace gives a plucked hair.
            hair->runAction(Sequence::create(FadeOut::create(1), Hide::create()));
            if (Node* grand = brow->getParent())
                if (ParticleSystem* puff = ParticleSystem::create(GameOther::getPlatformPlist("eyebrow"))) {
                    puff->setAutoRemoveOnFinish(true);
                    puff->setPosition(hair->getPosition());
                    grand->addChild(puff);
                }
            GameSoundManager::getInstance()->playEffect("jianzi.mp3");
            if (auto* tweezers = dynamic_cast<Sprite*>(icon)) {
                tweezers->setTexture("browclipper_1.png");
                // The timer runs on the sprite it changes, so it ends together with the icon if
                // the drag is over sooner.
                tweezers->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([tweezers] {
                    tweezers->setTexture("browclipper1.png");
                })));
            }
            return;  // one hair a move
        }
    }
}

void MaskMediator::toolsFuncAcne(Touch* touch, bool isNeedle) {
    Node* acne = zawuChild("acne");
    if (!acne) return;
    Vec2 p = workingPoint(touch, isNeedle ? Tool::Needle : Tool::Swab, false);
    // The screen scale sets how near the tip must come, cut to a whole number: at scale 1 the
    // margin is 1 for the needle and 10 for the swab, so the needle has to be aimed much more
    // closely.
    const float small = GameOther::getWindowSmallScale();
    for (int k = 0; k < kSpots; ++k) {
        Node* spot = acne->getChildByName(numbered("acne%d", k + 1));
        Node* head = spot ? spot->getChildByName("acne") : nullptr;
        Node* core = spot ? spot->getChildByName("_acne") : nullptr;
        if (!head) continue;
        if (isNeedle) {
            if (head->getOpacity() != 255 || !GameOther::getIsClickRectNode(head, p, static_cast<int>(small), false))
                continue;
            if (Sprite* needle = getDropIcon()) {
                auto* shake = Sequence::create(MoveBy::create(0.1f, Vec2(10, 10)), DelayTime::create(0.01f),
                                               MoveBy::create(0.1f, Vec2(-10, -10)));
                // Each shake moves out and back by the same amount, so three of them leave the
                // needle where it was.
                needle->runAction(Repeat::create(shake, 3));
            }
            // Marks the spot as treated at once. It also opens the way for the swab, which skips a
            // spot whose head is still at 255.
            head->setOpacity(254);
            head->runAction(FadeOut::create(1));
            GameOther::spaFengci[static_cast<size_t>(k)] = true;
        } else {
            // Keeps the order of treatment: the needle must have started on the head, and the core
            // must still be untouched.
            if (head->getOpacity() == 255 || !core || core->getOpacity() != 255 ||
                !GameOther::getIsClickRectNode(core, p, static_cast<int>(small * 10), false))
                continue;
            core->setOpacity(254);
            core->runAction(FadeOut::create(1));
            GameOther::spaFengci2[static_cast<size_t>(k)] = true;
        }
    }
}

// ---- eye bags and the nose strip --------------------------------------------------------

void MaskMediator::patchBegin() {
    // The patch in the tray and its place on the face carry the same name, so the lifted node's
    // name leads to its target.
    Node* place = zawuChild(getDropTargetNode()->getName().c_str());
    if (!place) return;
    place->setVisible(true);
    place->setOpacity(0);
    // The blink peaks at 180, below the 200 from which toolsFuncYanmo takes a patch as already
    // stuck. Raising the peak past that would make it refuse the drop.
    Action* blink = RepeatForever::create(Sequence::create(FadeTo::create(0.8f, 180), FadeTo::create(0.8f, 0)));
    blink->setTag(kBlinkTag);
    place->runAction(blink);
}

// Undoes patchBegin. The blink is stopped first, as it would go on changing the opacity that is
// set here.
void MaskMediator::patchEnd() {
    Node* place = zawuChild(getDropTargetNode()->getName().c_str());
    if (!place) return;
    place->stopActionByTag(kBlinkTag);
    place->setVisible(false);
    place->setOpacity(255);
}

void MaskMediator::toolsFuncYanmo(Touch*, bool isPouch) {
    if (!isPouch) return;  // the eye pads have no place on the face
    Node* place = zawuChild(getDropTargetNode()->getName().c_str());
    if (!place || !GameOther::getIsClickNodes(getDropIcon(), place, false)) return;
    // Both are tested because patchEnd leaves an empty place hidden but at full opacity; opacity
    // alone would make it look occupied.
    if (place->getOpacity() >= 200 && place->isVisible()) return;
    GameSoundManager::getInstance()->playEffect("tiedongxi.mp3");
    adsorbDropIcon(place, [this, place] {
        // The blink has to stop before the opacity is set, or its next step would fade the patch
        // again. patchesOn comes last because it reads the visibility set here.
        place->stopActionByTag(kBlinkTag);
        place->setVisible(true);
        place->setOpacity(255);
        patchesOn();
    }, false);
}

void MaskMediator::patchesOn() {
    Node* left = zawuChild("pouch4_mask");
    Node* right = zawuChild("pouch_4_mask");
    // Called after each patch sticks, and goes on when both places are showing.
    if (!left || !right || !left->isVisible() || !right->isVisible()) return;
    GameOther::spaYandai = true;
    Node* bags = zawuChild("pouch");
    // The patches stay for 2 seconds and fade together with the eye bags for 2.5. After that the
    // places are hidden and fresh patches grow back in the tray.
    runAction(Sequence::create(DelayTime::create(2), CallFunc::create([left, right, bags] {
                                   for (Node* n : {left, right, bags})
                                       if (n) n->runAction(FadeOut::create(2.5f));
                               }),
                               DelayTime::create(2.5f), CallFunc::create([this, left, right] {
                                   left->setVisible(false);
                                   right->setVisible(false);
                                   for (const char* name : {"pouch4_mask", "pouch_4_mask"})
                                       if (Node* tray = pageChild("page3", name)) {
                                           tray->setVisible(true);
                                           tray->setScale(0);
                                           tray->runAction(ScaleTo::create(1, 1));
                                       }
                               })));
}

void MaskMediator::toolsFuncBitie(Touch*) {
    Node* blackheads = zawuChild("heitou_mask");
    Node* place = zawuChild("_bitie_mask");
    // The strip is tested against the blackheads but sticks at its own place. Once the blackheads
    // are hidden, another strip does not stick.
    if (!blackheads || !place || !blackheads->isVisible() ||
        !GameOther::getIsClickNodes(getDropIcon(), blackheads, false))
        return;
    GameOther::spaHaitou = true;
    GameSoundManager::getInstance()->playEffect("tiedongxi.mp3");
    // Runs as a chain: the strip fades in for 0.4 seconds, stays for 2, and then goes together
    // with the blackheads in 0.6.
    adsorbDropIcon(place, [place, blackheads] {
        GameOther::toolsFadeIn(place, 0.4f, [place, blackheads] {
            place->runAction(Sequence::create(DelayTime::create(2), CallFunc::create([place, blackheads] {
                GameOther::toolsFadeOut(blackheads, 0.6f, nullptr);
                GameOther::toolsFadeOut(place, 0.6f, nullptr);
            })));
        });
    }, true);
}

// ---- the rose ---------------------------------------------------------------------------

void MaskMediator::roseEnter() {
    Node* rose = _uiBottom->getChildByName("meigui");
    if (!rose) return;
    // Set before the slide, so ending another stroke meanwhile does not bring the rose in a second
    // time.
    _isRoseShow = true;
    float half = _uiBottom->getContentSize().width * 0.5f;
    rose->setVisible(true);
    // Starts half a tray width to the left and slides back by the same amount, ending where the
    // layout put it. For a tray 1000 wide that is 500 each way.
    rose->setPositionX(rose->getPositionX() - half);
    rose->runAction(Sequence::create(EaseBackOut::create(MoveBy::create(1, Vec2(half, 0))), CallFunc::create([this, rose] {
        Node* leaf = rose->getChildByName("zhiye_mask");
        Node* face = playerNode ? playerNode->getChildByName("face_mask") : nullptr;
        if (!leaf || !face) return;
        // The hand is added to the face, so the leaf's position goes through world space into the
        // face's own.
        Vec2 from = playerNode->convertToNodeSpace(worldPosition(leaf));
        GameOther::addHand(from, face->getPosition(), playerNode, 0);
    })));
}

void MaskMediator::petalEnd() {
    Sprite* icon = getDropIcon();
    Node* face = playerNode ? playerNode->getChildByName("face_mask") : nullptr;
    const float height = playerNode ? playerNode->getContentSize().height : 0;
    if (icon) {
        bool onFace = GameOther::getIsClickNodes(icon, face, false);
        // A copy is left in the room, because the icon belongs to the drag that is ending.
        Sprite* copy = GameOther::cloneSprite(icon);
        copy->setPosition(icon->getPosition());
        addChild(copy, 4);
        if (onFace) {
            // The name lets washPetals find the petal later. One dropped off the face floats away
            // and removes itself after two seconds.
            copy->setName("huaban");
        } else {
            copy->runAction(Sequence::create(
                Spawn::create(MoveBy::create(2, Vec2(0, height)), FadeOut::create(2)), RemoveSelf::create()));
        }
    }
    onEndCallBackManural();  // the petal stays missing from the rose
    setClickTargetNode(nullptr);
    // Starting from nine, the ninth petal brings the count to zero and sends the rose off to be
    // filled again.
    if (--_petalCount <= 0) {
        _petalCount = 9;
        roseRefill();
    }
}

void MaskMediator::roseRefill() {
    Node* rose = _uiBottom->getChildByName("meigui");
    if (!rose || !playerNode) return;
    float half = playerNode->getContentSize().width * 0.5f;
    // The petals reappear while the rose is away to the left, and the two moves cancel out, so it
    // returns to the same spot.
    rose->runAction(Sequence::create(EaseBackIn::create(MoveBy::create(1, Vec2(-half, 0))), CallFunc::create([rose] {
                                         for (Node* petal : rose->getChildren()) petal->setVisible(true);
                                     }),
                                     EaseBackOut::create(MoveBy::create(1, Vec2(half, 0)))));
}

void MaskMediator::washPetals() {
    const float height = playerNode ? playerNode->getContentSize().height : 0;
    std::vector<Node*> children = getChildren();
    // Takes just the resting petals. One with an action running is already on its way off and
    // removes itself.
    for (Node* child : children)
        if (contains(child->getName(), "huaban") && child->getNumberOfRunningActions() == 0)
            child->runAction(Sequence::create(Spawn::create(MoveBy::create(2, Vec2(0, -height)), FadeOut::create(2)),
                                              RemoveSelf::create()));
    Node* rose = _uiBottom->getChildByName("meigui");
    if (!rose || !playerNode) return;
    float half = playerNode->getContentSize().width * 0.5f;
    rose->runAction(Sequence::create(EaseBackIn::create(MoveBy::create(1, Vec2(-half, 0))), CallFunc::create([rose, half] {
        for (Node* petal : rose->getChildren()) petal->setVisible(true);
        rose->setVisible(false);
        // Put back while hidden, undoing the slide, because roseEnter measures its start from the
        // current position and would otherwise come in further left each time.
        rose->setPositionX(rose->getPositionX() + half);
    })));
}

// ---- clearing ---------------------------------------------------------------------------

void MaskMediator::clearMianMo() {
    if (_finishParticle) _finishParticle->stopSystem();
    // The paint fades for 0.4 seconds before the canvas is blanked, so the callback needs the room
    // to stay on stage. refresh therefore resets the canvas directly as well.
    if (Node* sprite = zawuChild("mianmo_kongbai"))
        GameOther::toolsFadeOut(sprite, 0.4f, [sprite] { resetCanvas(sprite, kMaskCanvas); });
    if (_isRoseShow) {
        washPetals();
        // Cleared with the wash so that a following page change or exit does not wash the same
        // rose again.
        _isRoseShow = false;
        _petalCount = 9;
    }
    _isMaskPainted = false;
}

// Blanks the mask canvas at once, without a fade. Unlike clearMianMo it leaves the rose, the
// petals and _isMaskPainted as they are.
void MaskMediator::clearMianmo2() { resetCanvas(zawuChild("mianmo_kongbai"), kMaskCanvas); }
