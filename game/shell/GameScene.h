// The hub: one layer in a scene that builds one room at a time for GameScene::_houseIndex and
// switches rooms behind a short loading picture; also its background layer and content holder.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/Events.h"
#include "scene/Scene.h"

class ButtonMediator;
class MenuLayer;

enum houseType {
    houseAnimation = 0,
    houseMakeUp = 1,
    houseShow = 2,
    houseMask = 3,
    houseDressUp = 4,
    houseSelect = 5,
    houseDIY = 6,
    houseFlower = 7,
    houseMache = 8,
};

// One row of the room table.
struct RoomInfo {
    const char* music;
    int pages;
    const char* background;  // null: none
    const char* content;     // null: an empty holder node (or, in the map, no content node)
    bool interstitial;
};
const RoomInfo& roomInfo(int house);

class GameBGLayer : public qe::Layer {
public:
    static GameBGLayer* create(int houseType) { return qe::createObject<GameBGLayer>(houseType); }
    using qe::Layer::init;
    bool init(int houseType);
    ~GameBGLayer() override;
    void onEnter() override;

    static GameBGLayer* gameBGLayer;
    static int _houseIndex;
};

class GameMain : public qe::Layer {
public:
    static GameMain* create() { return qe::createObject<GameMain>(); }
    bool init() override;
    ~GameMain() override;
    void Renwuzhengyan() {}
    void RenwuBiyan() {}

    int houseType = 0;
    qe::Node* contentNode = nullptr;
    // Panels the rooms register so that the photo frame can hide and restore them.
    std::array<qe::Node*, 4> uiNodes{};

    static GameMain* gameMainInstance;
};

class GameScene : public qe::Layer {
public:
    static qe::Scene* createScene(int houseType, bool refresh);
    static GameScene* create() { return qe::createObject<GameScene>(); }
    bool init() override;
    ~GameScene() override;
    void onEnter() override;
    void onExit() override;

    void initRoomContent();
    void createMenuLayer(bool a, bool b);
    // The only way to change room.
    static void setLoading(qe::Node* parent, int next, float delay);
    // Starts decoding the pictures the room's build and its first seconds will ask for, off the
    // frame, so that the frames that build it do not decode them; the build's purge keeps those
    // of them already cached.
    static void prefetchRoom(int house);
    // Those pictures, in the order they are decoded: the loading picture, the menu bar's, the
    // room's layouts' and skeletons' and what its mediator opens by name.
    static std::vector<std::string> roomPictures(int house);
    static void setMenuButtonVisiable(bool visible);
    // Moves the menu bar to the banner offset (the banner callback).
    void applyMenuOffset();

    void delayUpdate(float dt);
    void replaceUpdate(float dt);
    void replaceLayer();

    qe::Node* loadingParent = nullptr;
    GameBGLayer* bgLayer = nullptr;
    int placeIndex = 0;
    std::array<bool, 2> menuFlags{true, true};
    MenuLayer* menuLayer = nullptr;

    static GameScene* gameScene;
    static int _houseIndex;
    static float menuOffY;
    static bool isrefresh;
    // Builds the room mediators instead of the room classes when set (tests use a fixture room).
    static ButtonMediator* (*roomFactory)(int house);

private:
    void onBackKey();
    // The room's mediator by its house; a plain ButtonMediator for a house without a room.
    static ButtonMediator* createMediator(int house);
};
