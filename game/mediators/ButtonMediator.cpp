// ButtonMediator: touch routing over the room's trays by node name, the hold timer, tray pages
// and page dots, tap jumps and the shadows ("_" + item name) that follow them.
#include "mediators/ButtonMediator.h"

#include <cmath>

#include "action/Actions.h"
#include "core/Director.h"
#include "mediators/GameSoundManager.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

const char* const kHoldTimerKey = "decodeTouchTimer";

bool contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

bool isDecoration(const std::string& name) { return !name.empty() && name[0] == '_'; }

// A release closer than this to the press on both axes is a tap (the map allows 30).
constexpr float kTapDistance = 20;

// What a tray item does, by its name.
enum ItemRule : unsigned {
    kPageTool = 1u << 0,                   // on a page: the touch takes it at once, no hold timer
    kPageBox = 1u << 1,                    // on a page: a box that opens a list, grey to normal on touch
    kClaimsNothing = 1u << 2,              // on a page: the touch passes it by
    kNeverDrags = 1u << 3,                 // a move never drags it, it scrolls the tray
    kDragsAtOnce = 1u << 4,                // any move at all drags it
    kTapJumpsNeighbour = 1u << 5,          // a tap makes the nearest tool beside it jump
    kNoTapJump = 1u << 6,                  // a tap does not make it jump
    kShadowAtOnce = 1u << 7,               // its shadow comes back at once on release
    kJumpShowsNeighbourShadow = 1u << 8,   // its jump ends by showing the neighbour's shadow (tag one less)
    kNoTrayScroll = 1u << 9,               // a move on it does not scroll the pages
};

enum class Match { Exact, Contains };

struct ItemRules {
    const char* name;
    Match match;
    unsigned rules;
};

// The common sets: the makeup and mask rooms' paged containers, and the list boxes.
constexpr unsigned kContainer = kPageTool | kNeverDrags | kTapJumpsNeighbour | kJumpShowsNeighbourShadow;
constexpr unsigned kListBox = kPageBox | kShadowAtOnce;

// Every rule of a name is the union of the rows it matches: a name containing "bottle1_mask"
// anywhere is a page tool that never drags, whose tap and jump reach its neighbour. The rooms'
// names are matched as the game's design matches them, by containment, so "pan" also takes in
// "pouch_pan4_mask"; only "pingzi" and "zhuomian1_mask" are matched whole.
const ItemRules kItemRules[] = {
    {"mianzhuang_box", Match::Contains, kContainer | kShadowAtOnce},
    {"eyelash_box", Match::Contains, kContainer | kShadowAtOnce},
    {"eyeshadow_box", Match::Contains, kContainer | kShadowAtOnce},
    {"blush_box", Match::Contains, kContainer | kShadowAtOnce},
    {"bottle1_mask", Match::Contains, kContainer},
    {"qiedougao3_mask", Match::Contains, kContainer},
    {"bottle2_mask", Match::Contains, kContainer},
    {"bottle5_mask", Match::Contains, kContainer},
    {"jingyou_spa", Match::Contains, kContainer},
    {"beimo2_spa", Match::Contains, kContainer},
    {"puffbox5_mask", Match::Contains, kContainer},
    {"yinyinggai", Match::Contains, kPageTool | kTapJumpsNeighbour | kJumpShowsNeighbourShadow},
    {"gaoguanggai", Match::Contains, kPageTool | kTapJumpsNeighbour | kJumpShowsNeighbourShadow},
    {"zhexiabipingzi", Match::Contains, kPageTool | kTapJumpsNeighbour | kJumpShowsNeighbourShadow},
    {"eyebrowpencilbox_makeup", Match::Contains, kPageTool},
    {"earringbox_makeup", Match::Contains, kListBox | kNeverDrags},
    {"necklacebox_makeup", Match::Contains, kListBox | kNeverDrags},
    {"eyebox_makeup", Match::Contains, kListBox | kNeverDrags},
    {"wangguanbox_wanghou_dressup", Match::Contains, kListBox},
    {"hairbox_makeup", Match::Contains, kListBox | kNeverDrags},
    {"lazhijuanfa", Match::Contains, kListBox},
    {"dress_chongwu", Match::Contains, kListBox},
    {"shoes_chongwu", Match::Contains, kListBox},
    {"eyebrows_box", Match::Contains, kListBox | kNeverDrags | kJumpShowsNeighbourShadow},
    {"photo", Match::Contains, kListBox},
    {"sponebox1_mask", Match::Contains, kClaimsNothing},
    {"pouch_pan4_mask", Match::Contains, kClaimsNothing},
    {"dish3_mask", Match::Contains, kClaimsNothing},
    {"shizi3_pan_spa", Match::Contains, kClaimsNothing},
    {"yanxian_box", Match::Contains, kNeverDrags | kShadowAtOnce},
    {"eye_box", Match::Contains, kNeverDrags},
    {"pan", Match::Contains, kDragsAtOnce},
    {"shaoping_diy", Match::Contains, kDragsAtOnce},
    {"huaban", Match::Contains, kDragsAtOnce},
    {"bowl", Match::Contains, kDragsAtOnce},
    {"bolibang_diy", Match::Contains, kDragsAtOnce},
    {"bitie3_mask", Match::Contains, kShadowAtOnce},
    {"pingzi", Match::Exact, kTapJumpsNeighbour},
    {"zhuomian1_mask", Match::Exact, kNeverDrags | kNoTapJump},
    {"fangdajing", Match::Contains, kNoTapJump},
    {"kazi1_mask", Match::Contains, kNoTrayScroll},
    {"kazi2_mask", Match::Contains, kNoTrayScroll},
};

unsigned rulesOf(const std::string& name) {
    unsigned rules = 0;
    for (const ItemRules& row : kItemRules)
        if (row.match == Match::Exact ? name == row.name : contains(name, row.name)) rules |= row.rules;
    return rules;
}

bool has(const std::string& name, ItemRule rule) { return (rulesOf(name) & rule) != 0; }

}  // namespace

ButtonMediator::~ButtonMediator() = default;

Node* ButtonMediator::pageNode() const { return readerUINode ? readerUINode->getChildByName("page") : nullptr; }

void ButtonMediator::onEnter() {
    pageChanged = false;
    touchActive = true;
    if (initPageOnEnter) onInitPage();
    GameMediator::onEnter();
    GameOther::isMenuTouch = true;  // the menu bar was shut off by the room switch
}

void ButtonMediator::onExit() {
    unschedule(kHoldTimerKey);
    GameMediator::onExit();
}

// ---- touch began ---------------------------------------------------------------------------

bool ButtonMediator::onTouchBegan(Touch* touch, Event* event) {
    currentTouch = touch;
    currentEvent = event;
    if (clickTargetNode || dropTargetNode) return false;
    if (childTouchMode != kTrayTouch) return onTouchBeganChlid(touch);
    if (menuFirst(touch)) return true;
    touchStart = lastTouch = touchNow = touch->getLocation();
    onTrayTouchStart(touch);
    touchActive = true;
    if (dropIcon || !readerUINode) return false;
    Node* page = pageNode();
    return page ? grabFromPages(page, touchStart) : grabFromTrays(touchStart);
}

bool ButtonMediator::grabFromTrays(Vec2 point) {
    for (Node* tray : readerUINode->getChildren()) {
        if (contains(tray->getName(), "tuopan_yueqi")) continue;
        const auto& items = tray->getChildren();
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            Node* item = *it;
            if (!GameOther::getIsClickNode(item, point)) continue;
            const std::string& name = item->getName();
            if (contains(name, "_muchai_xue_dongwu")) {
                clickTargetNode = tray->getChildByName("muchai_dongwu");
            } else if (isDecoration(name)) {
                continue;  // decoration: look at what lies below it
            } else {
                clickTargetNode = item;
            }
            decodeTouch();
            return true;
        }
    }
    return false;
}

bool ButtonMediator::grabFromPages(Node* page, Vec2 point) {
    for (Node* sheet : page->getChildren()) {
        const auto& items = sheet->getChildren();
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if ((*it)->getName() != "yingzi" && GameOther::getIsClickNode(*it, point)) return grabPageItem(*it);
    }
    Node* table = readerUINode->getChildByName("zhuomian1_mask");
    if (table && GameOther::getIsClickNode(table, point)) {
        clickTargetNode = table;
        return true;
    }
    return false;
}

bool ButtonMediator::grabPageItem(Node* item) {
    const std::string& name = item->getName();
    if (name == "pingzi") {
        GameOther::changeGRAYNodeToWhite(item);
        return true;
    }
    if (!onVirtualAutoDrop()) {
        GameOther::changeGRAYNodeToWhite(item);
        if (name == "eyebox_makeup") clickTargetNode = item;
        return true;
    }
    if (has(name, kPageTool)) {
        clickTargetNode = item;
        return true;
    }
    if (has(name, kPageBox)) {
        GameOther::changeGRAYNodeToWhite(item);
        clickTargetNode = item;
        return true;
    }
    if (isDecoration(name) || has(name, kClaimsNothing)) return false;
    clickTargetNode = contains(name, "baoshi4_1_mask") ? item->getParent()->getChildByName("baoshi4_mask") : item;
    decodeTouch();
    return true;
}

// ---- hold timer ----------------------------------------------------------------------------

void ButtonMediator::decodeTouch() {
    moved = false;
    unschedule(kHoldTimerKey);
    scheduleOnce([this](float dt) { decodeTouchTimer(dt); }, gesture.holdSeconds, kHoldTimerKey);
}

void ButtonMediator::decodeTouchTimer(float) {
    unschedule(kHoldTimerKey);
    if (moved || dropIcon || !clickTargetNode || !currentTouch) return;
    pickUp(currentTouch, true);
}

void ButtonMediator::pickUp(Touch* touch, bool held) {
    if (held) touchActive = false;
    dropTargetNode = clickTargetNode;
    decodeYingZi(dropTargetNode, false);
    onDropBegin(touch);
    decodePage((held ? touchNow : touch->getLocation()).x > touchStart.x);
    if (!held) dropReady = false;  // for the rest of this drag
}

bool ButtonMediator::menuFirst(Touch* touch) {
    if (!menuTouchHook) return false;
    if (menuTouchHook(touch, false)) return true;
    menuTouchHook(touch, true);  // folds an open column; the touch goes on
    return false;
}

// ---- touch moved ---------------------------------------------------------------------------

void ButtonMediator::onTouchMoved(Touch* touch, Event*) {
    Vec2 at = touch->getLocation();
    if (at.x != touchStart.x && at.y != touchStart.y) moved = true;
    if (dropTargetNode) {
        onDropMove(touch);
        return;
    }
    if (!clickTargetNode) return;
    const std::string& name = clickTargetNode->getName();
    if (!has(name, kNeverDrags)) {
        if (pulledUp(at) || has(name, kDragsAtOnce)) {
            if (onVirtualDrop()) pickUp(touch, false);
            return;
        }
    }
    scrollTray(touch);
}

bool ButtonMediator::pulledUp(Vec2 at) const {
    Vec2 d = at - touchStart;
    return std::fabs(d.x) < gesture.pullSideways && d.y > gesture.pullUp;
}

void ButtonMediator::scrollTray(Touch* touch) {
    touchNow = touch->getLocation();
    if (has(clickTargetNode->getName(), kNoTrayScroll) || pageMaxNum <= 1) return;
    Node* page = pageNode();
    float scale = readerUINode->getScale();
    if (!page || scale == 0) return;
    page->stopActionByTag(kPageMoveTag);  // the finger takes over from a running snap or intro roll
    page->setPositionX(page->getPositionX() + (touchNow.x - lastTouch.x) / scale);
    lastTouch = touchNow;
}

// ---- touch ended ---------------------------------------------------------------------------

void ButtonMediator::onTouchEnded(Touch* touch, Event*) { touchEnd(touch); }
// A cancel (the game going away, the host taking the finger) ends the gesture without choosing:
// a drag is closed without applying its tool, the tray settles, but nothing is tapped or jumps.
void ButtonMediator::onTouchCancelled(Touch* touch, Event*) {
    if (dropTargetNode) onDropCancel(touch);
    moved = true;
    if (!clickTargetNode) return;
    decodePage(touch->getLocation().x > touchStart.x);
    restoreShadowOnRelease(clickTargetNode);
    clickTargetNode = nullptr;
}

void ButtonMediator::touchEnd(Touch* touch) {
    if (dropTargetNode) onDropEnd(touch);
    moved = true;
    if (!clickTargetNode) return;
    Vec2 at = touch->getLocation();
    decodePage(at.x > touchStart.x);
    Node* item = clickTargetNode;
    const std::string name = item->getName();  // a copy: room hooks may rename or drop the item
    bool tap = std::fabs(at.x - touchStart.x) < kTapDistance && std::fabs(at.y - touchStart.y) < kTapDistance;
    if (tap) {
        if (has(name, kTapJumpsNeighbour)) {
            GameOther::changeGRAYNodeToWhite(item);
            if (Node* neighbour = decodeClickToJump()) {
                onClickToJump(neighbour);
            } else {
                clickTargetNode = nullptr;  // nothing to jump: the next touch must be accepted
            }
            return;
        }
        if (contains(name, "baoshi4_1_mask")) {
            onClickToJump(item);
            if (item->getParent()) jumpAlong(item->getParent()->getChildByName("baoshi4_mask"));
            return;
        }
        if (!dropTargetNode) onVirtualEnd(touch, name);
        if (!has(name, kNoTapJump) && item->getNumberOfRunningActions() == 0 && !dropTargetNode) {
            onClickToJump(item);
            return;  // the jump's end clears the click target
        }
    }
    restoreShadowOnRelease(item);
    clickTargetNode = nullptr;
}

void ButtonMediator::restoreShadowOnRelease(Node* item) {
    if (has(item->getName(), kShadowAtOnce)) {
        if (Node* shadow = decodeYingZi(item, true)) GameOther::changeGRAYNodeToWhite(shadow);
        return;
    }
    Node* shadow = decodeYingZi(item, false);
    // The shadow comes back with the tool unless the tool is being absorbed (the room took it).
    bool absorbing = dropIcon && !dragActive;
    if (shadow && !absorbing)
        shadow->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this, shadow] { onEndYingzi(shadow); })));
}

// ---- shadows and jumps ---------------------------------------------------------------------

Node* ButtonMediator::decodeYingZi(Node* item, bool visible) {
    if (!item || item->getName() == "zhuomian1_mask" || !item->getParent()) return nullptr;
    Node* shadow = item->getParent()->getChildByName("_" + item->getName());
    if (shadow) shadow->setVisible(visible);
    return shadow;
}

void ButtonMediator::onEndYingzi(Node* node) {
    if (node) node->setVisible(true);
}

void ButtonMediator::onClickToJump(Node* item) {
    if (!item) return;
    decodeYingZi(item, false);
    if (touchActive) GameSoundManager::getInstance()->playEffect("jump.mp3");
    item->runAction(Sequence::create(JumpTo::create(0.6f, item->getPosition(), 10, 1),
                                     CallFunc::create([this] { onClickToJumpCallBack(); })));
}

void ButtonMediator::jumpAlong(Node* item) {
    if (!item) return;
    decodeYingZi(item, false);
    item->runAction(Sequence::create(JumpTo::create(0.6f, item->getPosition(), 10, 1),
                                     CallFunc::create([this, item] { decodeYingZi(item, true); })));
}

void ButtonMediator::onClickToJumpCallBack() {
    Node* item = clickTargetNode;
    if (item && has(item->getName(), kJumpShowsNeighbourShadow)) {
        if (Node* parent = item->getParent())
            for (Node* sibling : parent->getChildren())
                if (sibling->getTag() == item->getTag() - 1) {
                    decodeYingZi(sibling, true);
                    break;
                }
    } else if (item) {
        decodeYingZi(item, true);
    }
    clickTargetNode = nullptr;
}

Node* ButtonMediator::decodeClickToJump() {
    Node* target = clickTargetNode;
    if (!target || !target->getParent() || !target->getParent()->getParent()) return nullptr;
    Node* grand = target->getParent()->getParent();
    Node* container = readerUINode ? readerUINode->getChildByName(grand->getName()) : nullptr;
    if (!container) container = grand;  // the trays hang right under the interface root
    float targetX = target->getParent()->getPositionX() + target->getPositionX();
    Node* best = nullptr;
    float bestDistance = 0;
    for (Node* holder : container->getChildren())
        for (Node* candidate : holder->getChildren()) {
            if (candidate == target || isDecoration(candidate->getName()) ||
                candidate->getPositionX() == target->getPositionX())
                continue;
            float distance = std::fabs(holder->getPositionX() + candidate->getPositionX() - targetX);
            if (!best || distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
    return best;
}

// ---- tray pages ----------------------------------------------------------------------------

void ButtonMediator::onInitPage() {
    Node* page = pageNode();
    if (pageMaxNum <= 1 || !page) return;  // without a "page" node the room has one tray
    page->stopActionByTag(kPageMoveTag);
    page->setPositionX(-(pageMaxNum - 1) * kPageWidth);
    Action* roll = MoveTo::create(3.0f, Vec2(0, page->getPositionY()));
    roll->setTag(kPageMoveTag);
    page->runAction(roll);
    currentPage = 0;
    childTouchMode = kTrayTouch;
    if (pageDots) pageDots->removeFromParent();
    pageDots = nullptr;
    decodePageFlag();
}

void ButtonMediator::decodePage(bool toRight) {
    if (pageMaxNum <= 1) return;
    Node* page = pageNode();
    if (!page) return;
    float x = page->getPositionX();
    float lastX = -(pageMaxNum - 1) * kPageWidth;
    int shown = -currentPage;
    float targetX;
    if (x > 0) {
        targetX = 0;
    } else if (x < lastX) {
        targetX = lastX;
    } else {
        int p = static_cast<int>(-x);
        int k = p / static_cast<int>(kPageWidth), r = p % static_cast<int>(kPageWidth);
        shown = (toRight ? r <= 653 : r <= 109) ? k : k + 1;
        targetX = -shown * kPageWidth;
    }
    page->stopActionByTag(kPageMoveTag);
    Action* snap = MoveTo::create(0.2f, Vec2(targetX, page->getPositionY()));
    snap->setTag(kPageMoveTag);
    page->runAction(snap);
    if (-shown != currentPage) {
        currentPage = -shown;
        pageChanged = true;
        onVirtualPage();
    } else {
        pageChanged = false;
    }
    decodePageFlag();
}

void ButtonMediator::decodePageFlag() {
    if (pageMaxNum <= 1 || !pageNode()) return;
    if (!pageDots) {
        Layer* dots = Layer::create();
        float scale = 0.5f + GameOther::getWindowSmallScale() / 2.5f + GameOther::getWindowSmallScale() / 15;
        float width = 0, height = 0;
        for (int i = 0; i < pageMaxNum; ++i) {
            Sprite* dot = Sprite::create("dotBlue.png");
            dot->setAnchorPoint(Vec2(0.5f, 0.5f));
            dot->setScale(scale);
            float w = dot->getContentSize().width * scale, h = dot->getContentSize().height * scale;
            dot->setPosition(width + w / 2, h / 2);
            dot->setTag(i);
            dots->addChild(dot);
            width += w;
            height = std::max(height, h);
        }
        dots->setContentSize(Size(width, height));
        dots->setPosition((Director::getInstance()->getWinSize().width - width) / 2, 0);
        addChild(dots);
        pageDots = dots;
    }
    for (Node* dot : pageDots->getChildren())
        dot->setColor(dot->getTag() == -currentPage ? Color3B::white() : Color3B::gray());
}
