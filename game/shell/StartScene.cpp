#include "shell/StartScene.h"

#include "action/Actions.h"
#include "core/Director.h"
#include "image/Texture.h"
#include "layout/LayoutLoader.h"
#include "skeleton/Atlas.h"
#include "mediators/DropMediator.h"
#include "mediators/GameReaderManager.h"
#include "mediators/GameSoundManager.h"
#include "shell/ADManager.h"
#include "shell/GameScene.h"
#include "skeleton/SkeletonNode.h"
#include "utils/GameOther.h"

using namespace qe;

bool StartScene::_isNoStart = false;
bool StartScene::isSound = true;

namespace {
constexpr int kStartSequenceTag = 30;

// `name` is the file stem of both the .json and the .atlas, and it also decides in init how the
// skeleton is animated; `parent` is a child of the root layout.
struct TitleSkeleton {
    const char* name;
    const char* parent;
};
const TitleSkeleton kSkeletons[] = {
    {"kaichang_renwu", "renwudonghua_start"},
    {"kaichang_beijinghou", "renwudonghua_start"},
    {"kaichang_beijingqian", "renwudonghua_start"},
    {"kaichang_timu", "biaotidonghua"},
};
}  // namespace

void StartScene::prefetchPictures() {
    std::vector<std::string> pictures;
    for (const char* layout : {"bg_start.csb", "start.csb"}) {
        std::vector<std::string> more = LayoutLoader::pictureFiles(layout);
        pictures.insert(pictures.end(), more.begin(), more.end());
    }
    for (const TitleSkeleton& s : kSkeletons) {
        std::vector<std::string> more = Atlas::pageFiles(std::string(s.name) + ".atlas");
        pictures.insert(pictures.end(), more.begin(), more.end());
    }
    TextureCache::instance().prefetch(pictures);
}

Scene* StartScene::createScene(bool noStart) {
    // Stored before create(), because init already reads it to decide about the banner.
    _isNoStart = noStart;
    Scene* scene = Scene::create();
    if (StartScene* title = create()) scene->addChild(title);
    return scene;
}

bool StartScene::init() {
    Layer::init();
    GameSoundManager::getInstance()->playBgSound("select.mp3");

    addChild(GameReaderManager::getNodeReaderFile("bg_start.csb", "center", 0));
    root = GameReaderManager::getNodeReaderFile("start.csb", "center", 0);
    addChild(root);
    // Scale 0 hides both buttons until buttonIntro grows them.
    for (const char* button : {"button_1_start", "button_2_start"})
        if (Node* b = root->getChildByName(button)) b->setScale(0);

    const Size& rootSize = root->getContentSize();
    for (const TitleSkeleton& s : kSkeletons) {
        std::string name = s.name;
        SkeletonNode* skeleton = SkeletonNode::create(name + ".json", name + ".atlas", 1);
        if (!skeleton) continue;
        if (Node* parent = root->getChildByName(s.parent)) parent->addChild(skeleton);
        skeleton->setPosition(rootSize.width / 2, rootSize.height / 2);
        // kaichang_beijinghou and kaichang_beijingqian loop "daiji" at once. The other two play
        // "donghua" once on track 1, and its end starts the "daiji" loop on track 2; the track
        // test keeps an end on another track from adding the loop again.
        if (name.find("beijing") != std::string::npos) {
            skeleton->setAnimation(0, "daiji", true);
        } else {
            skeleton->setAnimation(1, "donghua", false);
            skeleton->setEndListener([skeleton](int track) {
                if (track == 1) skeleton->addAnimation(2, "daiji", true);
            });
        }
    }
    if (_isNoStart) ADManager::hideBanner();
    return true;
}

void StartScene::onEnter() {
    Layer::onEnter();
    auto* touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(false);
    touches->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touches->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](KeyCode key, Event*) {
        if (key == KeyCode::Back) ADManager::showAlert();
    };
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touches, this);
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
    scheduleOnce([this](float) { buttonIntro(); }, 0.1f, "buttonIntro");
}

void StartScene::buttonIntro() {
    Node* first = root->getChildByName("button_1_start");
    Node* second = root->getChildByName("button_2_start");
    if (!first) return;
    // The second button waits for the first: with the 0.1 s delay from onEnter it starts at about
    // 0.9 s and is full size at about 1.7 s.
    first->runAction(Sequence::create(EaseBackOut::create(ScaleTo::create(0.8f, 1)), CallFunc::create([second] {
        if (second) second->runAction(EaseBackOut::create(ScaleTo::create(0.8f, 1)));
    })));
}

bool StartScene::onTouchBegan(Touch*, Event*) {
    touchBegun = true;
    // Without true here the listener would not get the end of this touch.
    return true;
}

void StartScene::onTouchEnded(Touch* touch, Event*) {
    if (!touchBegun) return;
    Node* button = root->getChildByName("button_2_start");
    if (!button || !GameOther::getIsClickNode(button, touch->getLocation()) || button->getActionByTag(kStartSequenceTag))
        return;
    GameSoundManager::getInstance()->playEffect("buttonup.mp3");
    DropMediator::ParticleEffect(button->getParent(), button->getPosition(), GameOther::getWindowSmallScale(), "click");
    // The intro or the map is built when the turn and the wait are over: decode its pictures now.
    GameScene::prefetchRoom(GameOther::isPlay ? houseSelect : houseAnimation);
    Action* start = button->runAction(Sequence::create(RotateBy::create(0.4f, 360), DelayTime::create(2.0f),
                                                       CallFunc::create([this] { startGame(); })));
    start->setTag(kStartSequenceTag);
}

void StartScene::startGame() {
    touchBegun = false;
    // The first start goes through houseAnimation and sets the flag; while it stays set, later
    // starts go straight to houseSelect.
    if (!GameOther::isPlay) {
        GameOther::isPlay = true;
        Director::getInstance()->replaceScene(GameScene::createScene(houseAnimation, false));
    } else {
        Director::getInstance()->replaceScene(GameScene::createScene(houseSelect, false));
    }
}
