#include "shell/GameScene.h"

#include <algorithm>

#include "action/Actions.h"
#include "audio/AudioEngine.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "core/Director.h"
#include "image/Texture.h"
#include "layout/LayoutLoader.h"
#include "scene/ParticleSystem.h"
#include "skeleton/Atlas.h"
#include "mediators/ButtonMediator.h"
#include "mediators/DropMediator.h"
#include "mediators/GameEffectLayer.h"
#include "mediators/GameReaderManager.h"
#include "mediators/GameSoundManager.h"
#include "paint/DrawImageManager.h"
#include "rooms/MaskMediator.h"
#include "rooms/DIYMediator.h"
#include "rooms/MakeUpMediator.h"
#include "rooms/DressUpMediator.h"
#include "rooms/FlowerMediator.h"
#include "shell/ADManager.h"
#include "shell/AnimationMediator.h"
#include "shell/MenuLayer.h"
#include "shell/SelectScene.h"
#include "rooms/MacheMediator.h"
#include "rooms/ShowMediator.h"
#include "shell/StartScene.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

// replaceLayer() finds the parts of the old room by these tags, so a layer that should go with its
// room needs a tag in that loop.
constexpr int kTagBackground = 1110, kTagMediator = 1111, kTagMain = 1112, kTagMenu = 1113, kTagEffects = 1114;
const char* const kDelayUpdate = "delayUpdate";
const char* const kReplaceUpdate = "replaceUpdate";
constexpr int kAdRequestTag = 1115;  // the banner request of the room on show

// Rows are indexed by the houseType value, so their order must follow the enum: house 3 reads the
// fourth row, with 5 pages, mask.csb and an interstitial.
const RoomInfo kRooms[] = {
    {"select.mp3", 1, nullptr, nullptr, false},                   // houseAnimation
    {"dressup.mp3", 13, "bg_makeup.csb", "makeup.csb", false},    // houseMakeUp
    {"show.mp3", 1, nullptr, "show.csb", true},                   // houseShow
    {"diy.mp3", 5, "bg_mask.csb", "mask.csb", true},              // houseMask
    {"dressup.mp3", 1, "bg_dressup.csb", nullptr, true},          // houseDressUp
    {"select.mp3", 1, nullptr, nullptr, false},                   // houseSelect
    {"diy.mp3", 1, "bg_diy.csb", nullptr, false},                 // houseDIY
    {"flowerfairy.mp3", 1, "bg_huaduo.csb", "huaduo.csb", false}, // houseFlower
    {"flowerfairy.mp3", 1, "bg_mache.csb", nullptr, false},       // houseMache
};

// What each room's build and its first seconds open by name besides its background and content
// layouts: its mediator's layouts (in the order it opens them), the skeletons it makes, the
// particle descriptions it starts and the pictures it asks for itself. Only for decoding ahead:
// a file missing here is decoded in the frame that asks for it, which the room switch test
// reports by name.
struct RoomFiles {
    std::vector<const char*> layouts;
    std::vector<const char*> skeletons;
    std::vector<const char*> particles;
    std::vector<const char*> pictures;
};
const RoomFiles& roomFiles(int house) {
    static const RoomFiles kFiles[] = {
        {{"chahua3.csb", "chahua2.csb", "chahua1.csb", "chahua_duihua.csb"},
         {"chahua3", "chahua2_chuanglian", "chahua2_renwu"}, {}, {"skip.png"}},                 // houseAnimation
        {{"makeup_ui1.csb", "makeup_ui2.csb", "makeup_duihua.csb"}, {"huazhuang_xiaceng", "huazhuang_shangceng"}, {}, {}},
        {{"show_ui.csb"},
         {"mache", "huanzhuang_xiaceng", "huanzhuang_shangceng", "zhanshiyemian_wangzi"},
         {"xuehua_ios.plist", "dressunlock.plist"},
         {"lizi1_show.png", "lizi2_show.png", "lizi3_show.png", "lizi4_show.png", "lizi5_show.png", "lizi6_show.png"}},
        {{"mask_ui1.csb", "mask_ui2.csb", "mask_duihua.csb"}, {"huazhuang_xiaceng"}, {}, {}},   // houseMask
        {{"dressup_ui2.csb", "dressup_ui1.csb", "dressup_duihua.csb"}, {"huanzhuang_xiaceng", "huanzhuang_shangceng"}, {}, {}},
        {{"jiejing.csb"},
         {"mache", "jiejing_waijing", "jiejing_SPAyemian", "jiejing_huazhuangyemian", "jiejing_huanzhuangyemian",
          "jiejing_zhizuoyemian", "jiejing_huazhuang_huapen"}, {}, {}},                         // houseSelect
        {{"diy.csb", "diy_duihua.csb"}, {"huazhuang_xiaceng", "huazhuang_shangceng"}, {},
         {"lian_diy.png", "mouth1_diy.png", "mouth2_diy.png", "mouth3_diy.png"}},               // houseDIY
        {{"huaduo_gongjulan.csb", "huaduo_ui.csb", "huaduo_duihua.csb"}, {"huajingling"}, {}, {}},  // houseFlower
        {{"mache_gongjulan.csb", "mache_ui.csb", "mache_duihua.csb"}, {"mache"}, {}, {}},       // houseMache
    };
    static const RoomFiles none;
    return house >= 0 && house <= houseMache ? kFiles[house] : none;
}

// The picture a particle description draws with, found as the particle system finds it.
std::string particlePicture(const std::string& plist) {
    std::optional<std::string> xml = FileUtils::readText(plist);
    ParticleDescription description;
    std::string error;
    if (!xml || !ParticleDescription::parse(*xml, description, error) || description.textureFile.empty()) return {};
    const size_t slash = plist.rfind('/');
    if (slash == std::string::npos || description.textureFile.find('/') != std::string::npos)
        return description.textureFile;
    const std::string beside = plist.substr(0, slash + 1) + description.textureFile;
    return FileUtils::exists(beside) ? beside : description.textureFile;
}

// The pictures of the room being built (asked for when its switch began), which the purge of the
// room before keeps: see initRoomContent().
std::vector<std::string>& nextRoomPictures() {
    static std::vector<std::string> pictures;
    return pictures;
}
int nextRoomHouse = -1;

EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

// A single-touch listener that claims every touch and lets it through.
void claimAllTouches(Node* node) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
}

}  // namespace

const RoomInfo& roomInfo(int house) {
    // An index outside the table, such as -1 or 9, gets a row without music, and initRoomContent()
    // then creates no mediator and no banner request.
    static const RoomInfo none{nullptr, 1, nullptr, nullptr, false};
    return house >= 0 && house <= houseMache ? kRooms[house] : none;
}

// ---- background and content holder ------------------------------------------------------

GameBGLayer* GameBGLayer::gameBGLayer = nullptr;
int GameBGLayer::_houseIndex = 0;

bool GameBGLayer::init(int houseType) {
    Layer::init();
    _houseIndex = houseType;
    gameBGLayer = this;
    if (const char* file = roomInfo(houseType).background) {
        Node* background = GameReaderManager::getNodeReaderFile(file, "center", 0);
        background->setGlobalZOrder(-2);
        addChild(background, 0, 1);
    }
    return true;
}

GameBGLayer::~GameBGLayer() {
    // A newer layer may already have registered itself here, so only the current owner clears the
    // pointer.
    if (gameBGLayer == this) gameBGLayer = nullptr;
}

void GameBGLayer::onEnter() {
    Layer::onEnter();
    if (dispatcher()) claimAllTouches(this);
}

GameMain* GameMain::gameMainInstance = nullptr;

bool GameMain::init() {
    Layer::init();
    houseType = GameScene::_houseIndex;
    Size win = Director::getInstance()->getWinSize();
    const RoomInfo& room = roomInfo(houseType);
    if (room.content) {
        contentNode = GameReaderManager::getNodeReaderFile(room.content, "center", 0);
    } else if (houseType != houseSelect) {
        // Rooms without a content file get an empty node centred in the window; the map gets none,
        // so its mediator receives a null player node.
        contentNode = Node::create();
        contentNode->setAnchorPoint(Vec2(0.5f, 0.5f));
        contentNode->setPosition(win.width / 2, win.height / 2);
        contentNode->setScale(houseType == houseDressUp ? GameOther::getWindowBigScale() : GameOther::getWindowSmallScale());
    }
    if (contentNode) addChild(contentNode);
    gameMainInstance = this;
    return true;
}

GameMain::~GameMain() {
    if (gameMainInstance == this) gameMainInstance = nullptr;
}

// ---- the hub ----------------------------------------------------------------------------

GameScene* GameScene::gameScene = nullptr;
int GameScene::_houseIndex = houseSelect;
float GameScene::menuOffY = 0;
bool GameScene::isrefresh = false;
ButtonMediator* (*GameScene::roomFactory)(int) = nullptr;

Scene* GameScene::createScene(int houseType, bool refresh) {
    // Must be set before create(), because init() already builds the first room and GameMain reads
    // the static too.
    _houseIndex = houseType;
    isrefresh = refresh;
    GameScene* hub = create();
    Scene* scene = Scene::createWithPhysics();
    scene->getPhysicsWorld()->setGravity(Vec2(0, 0));
    if (hub) scene->addChild(hub);
    return scene;
}

bool GameScene::init() {
    Layer::init();
    placeIndex = 1;
    initRoomContent();
    return true;
}

GameScene::~GameScene() {
    // Rooms, dialogs and host callbacks reach the hub through this pointer: never leave it dangling.
    if (gameScene == this) gameScene = nullptr;
}

void GameScene::onEnter() {
    Layer::onEnter();
    claimAllTouches(this);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode key, Event*) {
        if (key == KeyCode::Back) onBackKey();
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}

// The paint engine outlives rooms; a stroke must not outlive the sprite it paints.
static void dropPaintStroke() {
    if (DrawImageManager::_s_instance) DrawImageManager::_s_instance->dropStroke();
}

void GameScene::onExit() {
    dropPaintStroke();
    if (gameScene == this) gameScene = nullptr;  // the hub has left: nothing may switch rooms on it
    Layer::onExit();
}

ButtonMediator* GameScene::createMediator(int house) {
    if (roomFactory) return roomFactory(house);
    // Every room has a mediator of its own (game/rooms/); a house without one gets a plain tray
    // mediator.
    switch (house) {
        case houseAnimation: return AnimationMediator::create();
        case houseMakeUp: return MakeUpMediator::create();
        case houseSelect: return SelectScene::create();
        case houseFlower: return FlowerMediator::create();
        case houseMache: return MacheMediator::create();
        case houseMask: return MaskMediator::create();
        case houseDIY: return DIYMediator::create();
        case houseDressUp: return DressUpMediator::create();
        case houseShow: return ShowMediator::create();
        default: return ButtonMediator::create();
    }
}

void GameScene::initRoomContent() {
    bgLayer = GameBGLayer::create(_houseIndex);
    addChild(bgLayer, 0, kTagBackground);
    addChild(GameMain::create(), 1, kTagMain);
    // The purge is for the room before. The pictures this room's first layouts have just taken,
    // and those of the room before that this one uses as well, stay cached: asked for again by
    // the mediator or when the room leaves, they would be decoded a second time, in the frame.
    std::vector<std::pair<std::string, RefPtr<Texture>>> kept;
    if (nextRoomHouse == _houseIndex)
        for (const std::string& name : nextRoomPictures())
            if (Texture* texture = TextureCache::instance().find(name)) kept.emplace_back(name, texture);
    Director::getInstance()->purgeCachedData();
    for (auto& [name, texture] : kept) TextureCache::instance().putBack(name, texture.get());

    const RoomInfo& room = roomInfo(_houseIndex);
    ButtonMediator* mediator = nullptr;
    if (room.music) {
        GameSoundManager::getInstance()->playBgSound(room.music);
        mediator = createMediator(_houseIndex);
        mediator->setPageMaxNum(room.pages);
        mediator->setTag(kTagMediator);
        mediator->setPlayerNode(GameMain::gameMainInstance ? GameMain::gameMainInstance->contentNode : nullptr);
        // The request belongs to this room: setLoading cancels it when the room is left.
        bool interstitial = room.interstitial;
        Action* request = Sequence::create(DelayTime::create(1.0f), CallFunc::create([interstitial] {
            ADManager::showBanner();
            if (interstitial) ADManager::showCBInterstial();
        }));
        request->setTag(kAdRequestTag);
        runAction(request);
    }

    bool f = _houseIndex != houseSelect;
    createMenuLayer(f, f);

    GameEffectLayer::resetInstance();
    addChild(GameEffectLayer::getInstance(), 11, kTagEffects);
    if (mediator) addChild(mediator, 2, kTagMediator);
    gameScene = this;
}

// Rooms offer every touch to the hub's menu bar first, with the hub's flags.
static bool offerToMenu(Touch* touch, bool collapse) {
    GameScene* hub = GameScene::gameScene;
    if (!hub || !hub->menuLayer) return false;
    return hub->menuLayer->menuButton(touch, collapse, hub->menuFlags[0], hub->menuFlags[1]);
}

void GameScene::createMenuLayer(bool a, bool b) {
    DropMediator::menuTouchHook = offerToMenu;
    menuFlags = {a, b};
    menuLayer = MenuLayer::create();
    addChild(menuLayer, 10, kTagMenu);
    // A null touch makes the new bar lay out its buttons and take the banner offset without
    // treating the call as a press.
    menuLayer->menuButton(nullptr, false, a, b);
}

void GameScene::applyMenuOffset() {
    if (menuLayer) menuLayer->setPositionY(menuOffY);
}

void GameScene::setMenuButtonVisiable(bool visible) {
    if (gameScene && gameScene->menuLayer) gameScene->menuLayer->setVisible(visible);
}

void GameScene::prefetchRoom(int house) {
    nextRoomPictures() = roomPictures(house);
    nextRoomHouse = house;
    TextureCache::instance().prefetch(nextRoomPictures());
}

std::vector<std::string> GameScene::roomPictures(int house) {
    // The loading picture first: the switch's next frame shows it. Then the menu bar's buttons,
    // which every build makes (the right arrow in the rooms).
    std::vector<std::string> pictures = {"loading.png", "anniu3.png", "anniu4.png"};
    if (house != houseSelect) pictures.push_back(house == houseDIY && GameOther::isFormSpa ? "anniu14.png" : "anniu11.png");
    auto add = [&pictures](std::vector<std::string> more) { pictures.insert(pictures.end(), more.begin(), more.end()); };
    const RoomInfo& room = roomInfo(house);
    for (const char* layout : {room.background, room.content})
        if (layout) add(LayoutLoader::pictureFiles(layout));
    const RoomFiles& files = roomFiles(house);
    for (const char* layout : files.layouts) add(LayoutLoader::pictureFiles(layout));
    for (const char* skeleton : files.skeletons) add(Atlas::pageFiles(std::string(skeleton) + ".atlas"));
    for (const char* plist : files.particles)
        if (std::string picture = particlePicture(plist); !picture.empty()) pictures.push_back(picture);
    pictures.insert(pictures.end(), files.pictures.begin(), files.pictures.end());
    return pictures;
}

void GameScene::setLoading(Node* parent, int next, float delay) {
    if (!gameScene || gameScene->isScheduled(kDelayUpdate)) return;  // a switch is already pending
    // The loading picture shows for a few frames first; the next room's pictures are decoded then.
    prefetchRoom(next);
    GameOther::isMenuTouch = false;
    GameScene* hub = gameScene;
    hub->stopActionByTag(kAdRequestTag);  // no banner or interstitial over the loading picture or the next room
    hub->schedule([hub](float dt) { hub->delayUpdate(dt); }, delay, kDelayUpdate);
    _houseIndex = next;
    hub->loadingParent = parent;
}

void GameScene::delayUpdate(float) {
    setMenuButtonVisiable(false);
    // schedule() repeats, so each step of the switch cancels its own timer first.
    unschedule(kDelayUpdate);
    ADManager::hideBanner();

    Size win = Director::getInstance()->getWinSize();
    Sprite* loading = Sprite::create("loading.png");
    loading->setName("setloading");
    loading->setPosition(win.width / 2, win.height / 2);
    Node* parent = loadingParent ? loadingParent : this;
    parent->addChild(loading, 100);
    loading->setGlobalZOrder(50);
    // The larger ratio makes the picture cover the window: at 1080 x 1920 the ratios are about
    // 1.41 and 1.88, so 1.88 is used and a 768 x 1024 picture overhangs at the sides.
    loading->setScale(std::max(win.width / 768.0f, win.height / 1024.0f));
    loading->runAction(Sequence::create(DelayTime::create(0.2f), RemoveSelf::create()));
    // The rebuild waits 0.2 s so that the picture reaches the screen first; building the room
    // straight away would hold up the frame that shows it.
    schedule([this](float dt) { replaceUpdate(dt); }, 0.2f, kReplaceUpdate);
}

void GameScene::replaceUpdate(float) {
    unschedule(kReplaceUpdate);
    replaceLayer();
}

void GameScene::replaceLayer() {
    GameSoundManager::getInstance()->stopAllEffect();
    // The stroke is dropped while the room's sprites are still there; removing the layers first
    // could leave it pointing at a freed one.
    dropPaintStroke();
    for (int tag : {kTagBackground, kTagMediator, kTagMain, kTagMenu, kTagEffects}) removeChildByTag(tag);
    // Both pointers refer to layers just removed. menuLayer has to be null before the rebuild
    // because offerToMenu() and applyMenuOffset() test it.
    menuLayer = nullptr;
    bgLayer = nullptr;
    initRoomContent();
}

// On the map, back returns to the title screen; in any other room it goes to the map. An open
// photo frame, a sibling of the hub in the scene, is first taken down, with the registered panels,
// menu bar and effects restored, and the switch to the map then follows as well.
void GameScene::onBackKey() {
    if (_houseIndex == houseSelect) {
        Director::getInstance()->replaceScene(StartScene::createScene(true));
        return;
    }
    Node* scene = getParent();
    if (Node* frame = scene ? scene->getChildByName("printScreen") : nullptr) {
        if (GameMain::gameMainInstance)
            for (Node* panel : GameMain::gameMainInstance->uiNodes)
                if (panel) panel->setVisible(true);
        frame->removeFromParent();
        setMenuButtonVisiable(true);
        AudioEngine::getInstance()->resumeAllEffects();
    }
    setLoading(gameScene, houseSelect, 0);
}
