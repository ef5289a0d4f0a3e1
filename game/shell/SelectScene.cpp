// SelectScene: the street's build and restore, its drift and clamps, the place taps and the
// carriage dressed from the stored choices.
#include "shell/SelectScene.h"

#include <cmath>
#include <string>

#include "action/Actions.h"
#include "base/Log.h"
#include "mediators/GameReaderManager.h"
#include "mediators/GameSoundManager.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

using namespace qe;

// Set by onRun, and cleared by onExit and the destructor only while it still points at the scene
// going away, so an old street that leaves late cannot wipe the pointer of a newer one.
SelectScene* SelectScene::selectSceneInstance = nullptr;

namespace {

const char* const kRestoreKey = "updateEffect";
const char* const kMoveKey = "updateMove";
const char* const kLeaveKey = "carMoveLogic";

// Entry i belongs to the child tagged kFirstPlaceTag + i: place 2 is tag 172 and opens
// houseMakeUp. The order must change together with the tags in the layout.
const int kPlaceRooms[] = {houseDIY, houseMask, houseMakeUp, houseDressUp, houseFlower, houseShow};

const char* const kStreetSkeletons[] = {
    "jiejing_huanzhuangyemian", "jiejing_huazhuang_huapen", "jiejing_huazhuangyemian",
    "jiejing_SPAyemian",        "jiejing_waijing",          "jiejing_zhizuoyemian",
};

// Slots that wear the same skin as the part they belong to.
struct Companions {
    const char* part;
    // Unfilled entries are null, and dressUp skips them.
    const char* others[3];
};
const Companions kCompanions[] = {
    {"chejia1_mache", {"_chejia1_mache"}},
    {"cheshen1_mache", {"_cheshen1_mache"}},
    {"chelun1_mache3", {"chelun1_mache4", "chelun1_mache5", "chelun1_mache7"}},
};

}  // namespace

int SelectScene::placeRoom(int index) { return index >= 0 && index < 6 ? kPlaceRooms[index] : -1; }

SelectScene::~SelectScene() {
    if (selectSceneInstance == this) selectSceneInstance = nullptr;
}

void SelectScene::onEnter() {
    // A spa-to-workshop trip that ended here (back key, home) is over: the next visit is new.
    GameOther::isFormSpa = false;
    onRun();
    ButtonMediator::onEnter();
}

void SelectScene::onExit() {
    if (selectSceneInstance == this) selectSceneInstance = nullptr;
    ButtonMediator::onExit();
}

void SelectScene::onRun() {
    selectSceneInstance = this;
    if (readerUINode) return;  // already built: a second entry keeps the street as it is
    canTouch = true;
    readerUINode = GameReaderManager::getNodeReaderFile("jiejing.csb", "center", 1);
    addChild(readerUINode);

    scrollView = dynamic_cast<ui::ScrollView*>(readerUINode->getChildByName("ScrollView"));
    if (!scrollView) qe::log("SelectScene: jiejing.csb has no scroll view \"ScrollView\"");
    if (scrollView) {
        scrollView->setSwallowTouches(false);
        scrollView->setScrollBarEnabled(false);
    }
    autoScroll = true;
    setSwallowTouches(false);
    mapPage = scrollView ? scrollView->getChildByName("page") : nullptr;

    // The scroll restore and the street skeletons are left to the scheduler instead of being done
    // in onRun; updateMove keeps running and holds the position inside the limits.
    scheduleOnce([this](float dt) { updateEffect(dt); }, 0, kRestoreKey);
    schedule([this](float dt) { updateMove(dt); }, kMoveKey);

    // 15 degrees every 0.2 s is 75 degrees a second, a full turn in 4.8 s.
    for (int i = 0; i < 6; ++i)
        if (Node* p = place(i)) p->runAction(RepeatForever::create(RotateBy::create(0.2f, 15)));

    carriage = SpineNode::createWithFile("mache.json", "mache.atlas", 1);
    if (carriage) {
        Node* parkingPlace = mapPage ? mapPage->getChildByName("mache_jiejing") : nullptr;
        (parkingPlace ? parkingPlace : this)->addChild(carriage);
        // The skin has to be set before initMache: replacementParts looks the slot up in the
        // current skin, and a stored index of 0 counts on pifu1 being worn already.
        carriage->setSkin("pifu1");
        carriage->setAnimation(0, "donghua3", true);
        initMache();
    }
}

Node* SelectScene::place(int index) const {
    Node* places = mapPage ? mapPage->getChildByName("mogu") : nullptr;
    return places ? places->getChildByTag(kFirstPlaceTag + index) : nullptr;
}

void SelectScene::updateEffect(float) {
    if (!scrollView || !mapPage) return;
    Node* inner = scrollView->getInnerContainer();
    // carMoveLogic stored this x when the player left for a room, so the street reopens where it
    // was.
    inner->setPositionX(GameOther::jiejingPosx);

    Node* zhizuo = mapPage->getChildByName("zhizuo");
    Node* holder = zhizuo ? zhizuo->getChildByName("huapendonghua") : nullptr;
    if (!holder) {
        qe::log("SelectScene: jiejing.csb has no \"zhizuo/huapendonghua\"");
        return;
    }
    Size page = mapPage->getContentSize();
    for (const char* name : kStreetSkeletons) {
        std::string file = name;
        SpineNode* street = SpineNode::createWithFile(file + ".json", file + ".atlas", 1);
        if (!street) continue;
        street->setPosition(page.width * 0.5f, page.height * 0.5f);
        street->setAnimation(0, "daiji", true);
        holder->addChild(street);
    }
}

// Drifts left by 0.5 a tick while the inner width is greater than 1000 - x: with a width of 6000
// the drift ends at x = -5000. The clamp to -5720..400 still runs after autoScroll goes off, so it
// bounds the player's own dragging too.
void SelectScene::updateMove(float) {
    if (!scrollView) return;
    Node* inner = scrollView->getInnerContainer();
    float x = inner->getPositionX();
    float w = inner->getContentSize().width;
    if (autoScroll && w > 1000 - x) x -= 0.5f;
    if (x < kLeftLimit) x = kLeftLimit;
    if (x > kRightLimit) x = kRightLimit;
    if (x != inner->getPositionX()) inner->setPositionX(x);
}

bool SelectScene::onTouchBegan(Touch* touch, Event* event) {
    currentTouch = touch;
    currentEvent = event;
    if (!canTouch) return false;
    // An accepted touch ends the drift even when the menu bar then takes it.
    autoScroll = false;
    menuTookTouch_ = false;
    GameScene* hub = GameScene::gameScene;
    if (hub && hub->menuLayer) {
        if (hub->menuLayer->menuButton(touch, false, hub->menuFlags[0], hub->menuFlags[1])) {
            // Returning true keeps the touch, so its lift arrives here as well; the flag makes
            // touchEnd ignore that lift.
            menuTookTouch_ = true;
            return true;
        }
        // A touch the bar did not want asks it to fold, then goes on as a possible tap on the
        // street.
        hub->menuLayer->menuButton(touch, true, hub->menuFlags[0], hub->menuFlags[1]);
    }
    touchStart = lastTouch = touchNow = touch->getLocation();
    return true;
}

void SelectScene::onTouchMoved(Touch* touch, Event*) { touchNow = touch->getLocation(); }

void SelectScene::onTouchEnded(Touch* touch, Event*) { touchEnd(touch); }

void SelectScene::onTouchCancelled(Touch*, Event*) {}

void SelectScene::touchEnd(Touch* touch) {
    if (!canTouch || menuTookTouch_) return;
    Vec2 at = touch->getLocation();
    // Only sideways travel counts: from a start at x 500, a lift at 529 is a tap and a lift at 530
    // is a drag.
    if (std::fabs(at.x - touchStart.x) >= kTapDistance) return;  // the street was dragged
    for (int i = 0; i < 6; ++i) {
        if (!GameOther::getIsClickNode(place(i), at)) continue;
        GameSoundManager::getInstance()->playEffect("buttonup.mp3");
        // Shuts out further touches, so a second tap cannot change placeIndex while carMoveLogic
        // waits in the scheduler.
        canTouch = false;
        if (GameScene::gameScene) GameScene::gameScene->placeIndex = i;
        scheduleOnce([this](float dt) { carMoveLogic(dt); }, 0, kLeaveKey);
    }
}

void SelectScene::carMoveLogic(float) {
    if (scrollView) GameOther::jiejingPosx = scrollView->getInnerContainer()->getPositionX();
    if (GameScene* hub = GameScene::gameScene) GameScene::setLoading(hub, placeRoom(hub->placeIndex), 0);
}

void SelectScene::dressUp(Sprite* sprite, const char* part, int index, bool withSound) {
    if (withSound) GameSoundManager::getInstance()->playEffect("liftbutton.mp3");
    if (!carriage || !part) return;
    const std::string skin = SpineNode::choiceSkin(index);
    carriage->replacementParts(skin, part);
    for (const Companions& c : kCompanions) {
        if (std::string(part) != c.part) continue;
        for (const char* other : c.others)
            if (other) carriage->replacementParts(skin, other);
    }
    if (sprite) GameOther::changeGRAYNodeToWhite(sprite);
}

void SelectScene::initMache() {
    GameData* data = GameData::getInstance();
    const std::pair<int, const char*> parts[] = {
        {data->getChuanglianIndex(), "chuanglian1_mache"}, {data->getCheshenIndex(), "cheshen1_mache"},
        {data->getChedingIndex(), "cheding1_mache"},       {data->getChediIndex(), "chejia1_mache"},
        {data->getChelunIndex(), "chelun1_mache3"},
    };
    // Index 0 means pifu1, which onRun has already put on, so only other choices need a swap. The
    // restore passes no sprite and no sound.
    for (auto [index, part] : parts)
        if (index != 0) dressUp(nullptr, part, index, false);
}
