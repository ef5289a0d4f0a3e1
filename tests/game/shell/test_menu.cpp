// The menu bar through real touches on a room: fold and unfold, the column buttons, the next
// button per room, and the bar's silence during a room switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "audio/RecordingAudio.h"
#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "host/RecordingHost.h"
#include "mediators/ButtonMediator.h"
#include "mediators/GameSoundManager.h"
#include "shell/ADManager.h"
#include "shell/AnimationMediator.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "shell/SelectScene.h"
#include "shell/StartScene.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

// Where the bar's buttons must stand at a window size, worked out apart from MenuLayer: s is the
// small window scale, x the width scale, H the window height, (w, h) each button's picture size.
struct Places {
    Places() = default;
    explicit Places(Size win) {
        x = win.width / 768;
        s = std::min(x, win.height / 1024);
        const float H = win.height;
        const Size b = Sprite::create("anniu3.png")->getContentSize();
        const Size n = Sprite::create("anniu11.png")->getContentSize();
        open = Vec2(b.width / 2 * s + 10, H - b.height / 2 * s - H * 10 / 1024);
        next = Vec2(768 * x - 10 - n.width / 2 * x, H - n.height / 2 * s - H * 10 / 1024);
        const float down = b.height * s + 10;
        home = open + Vec2(b.width * s + 10, 0);
        sound = open - Vec2(0, down);
        refresh = open - Vec2(0, 2 * down);
        photo = open - Vec2(0, 3 * down);
    }
    float s = 1, x = 1;
    Vec2 open, home, sound, refresh, photo, next;
};

const Size kWindows[] = {Size(768, 1024), Size(1080, 1920), Size(2048, 1536)};

// The bar is tested on rooms that do nothing by themselves (no greeting takes the screen, no
// room of its own answers "next"): every activity room is a plain ButtonMediator here, whatever
// class the game gives it. The intro and the map keep theirs.
ButtonMediator* plainRoom(int house) {
    if (house == houseAnimation) return AnimationMediator::create();
    if (house == houseSelect) return SelectScene::create();
    return ButtonMediator::create();
}

struct Room {
    Room(int house, Size window, ButtonMediator* (*factory)(int) = plainRoom) : stage(window) {
        GameScene::roomFactory = factory;
        FileUtils::setSearchRoot(QT_PACK_DIR);
        AudioEngine::destroyInstance();
        RecordingHost& h = Host::install<RecordingHost>();
        h.answerVoid("showAdmobInterstitialAdJNI");
        host = &h;
        ADManager::registerCallbacks();
        Director::getInstance()->replaceScene(GameScene::createScene(house, false));
        stage.frames(1);
        at = Places(window);
    }
    ~Room() { GameScene::roomFactory = nullptr; }
    MenuLayer* menu() const { return GameScene::gameScene->menuLayer; }
    ButtonMediator* mediator() const {
        return static_cast<ButtonMediator*>(GameScene::gameScene->getChildByTag(1111));
    }
    int sounds(const std::string& file) const {
        int n = 0;
        for (const auto& c : RecordingAudioEngine::current()->calls())
            n += c.kind == AudioCall::Kind::PlayEffect && c.file == file;
        return n;
    }
    void unfold() {
        stage.tap(at.open);
        stage.advance(1.1);
    }
    // Lets a pending switch finish.
    void settle() { stage.frames(14); }
    test::Stage stage;
    RecordingHost* host = nullptr;
    Places at;
};

// Every case runs at a 3:4, a 9:16 and a 4:3 window: at 768 x 1024 every scale factor is 1.
class Menu : public ::testing::TestWithParam<Size> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Windows, Menu, ::testing::ValuesIn(kWindows), [](const auto& info) {
    return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
});

TEST_P(Menu, ButtonsStandAtTheirPlacesAtEveryWindowSize) {
    Room r(houseDIY, GetParam());
    struct Case {
        const char* what;
        Sprite* const* button;
        Vec2 at;
        float scale;
    };
    auto check = [](const Case& c) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(*c.button, nullptr);
        const Vec2 centre = (*c.button)->convertToWorldSpaceAR(Vec2());
        EXPECT_NEAR(centre.x, c.at.x, 0.01);
        EXPECT_NEAR(centre.y, c.at.y, 0.01);
        EXPECT_FLOAT_EQ((*c.button)->getScale(), c.scale);
    };
    // The corner buttons by the small scale; the next button's x by the width scale.
    for (const Case& c : {Case{"open", &MenuLayer::XMenuSprite, r.at.open, r.at.s},
                          Case{"close", &MenuLayer::_XMenuSprite, r.at.open, r.at.s},
                          Case{"next", &MenuLayer::rightMenuSprite, r.at.next, r.at.s}})
        check(c);
    r.unfold();
    // The column: scaled by the width scale, spaced by the small scale.
    for (const Case& c : {Case{"home", &MenuLayer::homeMenuSprite, r.at.home, r.at.x},
                          Case{"sound", &MenuLayer::soundMenuSprite, r.at.sound, r.at.x},
                          Case{"refresh", &MenuLayer::refreshMenuSprite, r.at.refresh, r.at.x},
                          Case{"photo", &MenuLayer::photoMenuSprite, r.at.photo, r.at.x}})
        check(c);
}

TEST_P(Menu, OpenButtonUnfoldsTheColumnAndFoldsItAgain) {
    Room r(houseDIY, GetParam());
    EXPECT_FALSE(r.menu()->isColumnOpen());
    r.unfold();
    EXPECT_TRUE(r.menu()->isColumnOpen());
    EXPECT_EQ(r.sounds("buttonup.mp3"), 1);
    ASSERT_NE(MenuLayer::soundMenuSprite, nullptr);
    EXPECT_NEAR(MenuLayer::soundMenuSprite->getPositionY(), r.at.sound.y, 1);
    EXPECT_NEAR(MenuLayer::homeMenuSprite->getPositionX(), r.at.home.x, 1);
    r.stage.tap(r.at.open);  // the close button sits on the open button's place
    EXPECT_FALSE(r.menu()->isColumnOpen());
    r.stage.advance(0.3);
    EXPECT_EQ(MenuLayer::homeMenuSprite, nullptr);
    EXPECT_EQ(r.menu()->getChildrenCount(), 3u);  // open, close and next buttons remain
}

TEST_P(Menu, ATouchOnTheRoomFoldsTheColumnSilentlyAndTheRoomStillGetsIt) {
    Room r(houseDIY, GetParam());
    Node* tray = Node::create();
    Node* item = Node::create();
    item->setName("comb");
    item->setContentSize(Size(80, 80));
    item->setPosition(400, 400);
    tray->addChild(item);
    Node* ui = Node::create();
    ui->addChild(tray);
    r.mediator()->addChild(ui);
    r.mediator()->setReaderUINode(ui);
    r.unfold();
    r.stage.tap(Vec2(440, 440));
    EXPECT_FALSE(r.menu()->isColumnOpen());
    EXPECT_EQ(r.sounds("buttonup.mp3"), 1);  // only the unfold's
    EXPECT_EQ(r.sounds("jump.mp3"), 1);      // the tapped tool jumped
}

TEST_P(Menu, DuringARoomSwitchTheBarSwallowsEveryTouch) {
    Room r(houseDIY, GetParam());
    GameScene::setLoading(GameScene::gameScene, houseMask, 0);
    r.stage.tap(r.at.open);
    EXPECT_FALSE(r.menu()->isColumnOpen());
    EXPECT_EQ(r.sounds("buttonup.mp3"), 0);
}

TEST_P(Menu, SoundButtonTogglesPictureAndVolumesAndTheSettingOutlivesTheRoom) {
    Room r(houseDIY, GetParam());
    r.unfold();
    r.stage.tap(r.at.sound);
    EXPECT_FALSE(StartScene::isSound);
    EXPECT_EQ(RecordingAudioEngine::current()->getBackgroundMusicVolume(), 0);
    EXPECT_EQ(RecordingAudioEngine::current()->getEffectsVolume(), 0);
    EXPECT_FALSE(r.menu()->isColumnOpen());
    GameScene::setLoading(GameScene::gameScene, houseMask, 0);
    r.settle();
    r.unfold();
    ASSERT_NE(MenuLayer::soundMenuSprite, nullptr);
    EXPECT_EQ(MenuLayer::soundMenuSprite->getTexture()->getPath(), "anniu6.png");
    r.stage.tap(r.at.sound);
    EXPECT_TRUE(StartScene::isSound);
    EXPECT_EQ(RecordingAudioEngine::current()->getEffectsVolume(), 1);
}

TEST_P(Menu, RefreshRebuildsTheRoomAndResetsItsOwnChoices) {
    struct Case { int house; bool clearsHair, clearsDress, clearsWheels; };
    for (Case c : {Case{houseMakeUp, true, false, false}, Case{houseDressUp, true, true, false},
                   Case{houseMache, false, false, true}, Case{houseDIY, false, false, false}}) {
        SCOPED_TRACE(c.house);
        Room r(c.house, GetParam());
        GameData* data = GameData::getInstance();
        data->setHairIndex(4);
        data->setDressIndex(5);
        data->setChelunIndex(2);
        GameMain::gameMainInstance->setName("before");  // a freed holder's address may come back
        r.unfold();
        r.stage.tap(r.at.refresh);
        EXPECT_EQ(data->getHairIndex(), c.clearsHair ? 0 : 4);
        EXPECT_EQ(data->getDressIndex(), c.clearsDress ? 0 : 5);
        EXPECT_EQ(data->getChelunIndex(), c.clearsWheels ? 0 : 2);
        r.settle();
        EXPECT_NE(GameMain::gameMainInstance->getName(), "before");
        EXPECT_EQ(GameMain::gameMainInstance->houseType, c.house);
    }
}

TEST_P(Menu, HomeGoesToTheTitleWithEveryEffectStopped) {
    Room r(houseDIY, GetParam());
    GameSoundManager::getInstance()->playLoopEffect("water.mp3");
    r.unfold();
    r.stage.tap(r.at.home);
    EXPECT_TRUE(GameSoundManager::getInstance()->getLoopNames().empty());  // so the loop can start again
    EXPECT_TRUE(RecordingAudioEngine::current()->effects().empty());
    r.stage.frames(1);
    ASSERT_EQ(r.stage.scene()->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<StartScene*>(r.stage.scene()->getChildren()[0]), nullptr);
}

// The first press of next opens the room's closing dialogue (its slot in GameOther::duihua
// becomes 1) and stays; a press once the slot is set leaves for where the hub's table says.
TEST_P(Menu, NextButtonFirstPressOpensTheClosingDialogueLaterPressesLeave) {
    using G = GameOther;
    struct Case { int house; size_t slot; bool pressedBefore; bool fromSpa; int after; };
    const Case cases[] = {
        {houseDIY, G::kDiyClosing, false, false, houseDIY},
        {houseMask, G::kSpaClosing, false, false, houseMask},
        {houseMakeUp, G::kMakeupClosing, false, false, houseMakeUp},
        {houseDressUp, G::kDressUpClosing, false, false, houseDressUp},
        {houseMache, G::kCarriageClosing, false, false, houseMache},
        {houseDIY, G::kDiyClosing, true, false, houseSelect},
        {houseDIY, G::kDiyClosing, true, true, houseMask},
        {houseMask, G::kSpaClosing, true, false, houseSelect},
        {houseDressUp, G::kDressUpClosing, true, false, houseSelect},
        {houseMache, G::kCarriageClosing, true, false, houseSelect},
        {houseShow, 0, true, false, houseSelect},  // the show has no bubble: any slot, already set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.house << (c.pressedBefore ? " later" : " first")
                                        << (c.fromSpa ? " from the spa" : ""));
        GameOther::duihua.fill(0);
        GameOther::duihua[c.slot] = c.pressedBefore ? 1 : 0;
        GameOther::isFormSpa = c.fromSpa;
        Room r(c.house, GetParam());
        r.stage.tap(r.at.next);
        r.stage.advance(0.25);  // "next" acts once its button has shrunk
        EXPECT_EQ(GameOther::duihua[c.slot], 1);
        r.settle();
        EXPECT_EQ(GameMain::gameMainInstance->houseType, c.after);
    }
    GameOther::isFormSpa = false;
}

TEST_P(Menu, MakeupNextAsksForTheInterstitialAndLeavesWhenItCloses) {
    GameOther::duihua.fill(0);
    GameOther::duihua[GameOther::kMakeupClosing] = 1;
    Room r(houseMakeUp, GetParam());
    r.stage.tap(r.at.next);
    r.stage.advance(0.25);  // "next" acts once its button has shrunk
    r.settle();
    EXPECT_EQ(GameMain::gameMainInstance->houseType, houseMakeUp);  // no direct switch
    auto methods = r.host->methods();
    EXPECT_NE(std::find(methods.begin(), methods.end(), "showAdmobInterstitialAdJNI"), methods.end());
    r.host->fire(Host::kInterstitialClosed);
    r.settle();
    EXPECT_EQ(GameMain::gameMainInstance->houseType, houseSelect);
}

TEST_P(Menu, FlowerNextGoesStraightToTheMapWhileTheFlowerIsUnfinished) {
    GameOther::duihua.fill(0);
    GameOther::duihua[GameOther::kFlowerGreeting] = 1;  // greeted: no bubble first
    Room r(houseFlower, GetParam());
    r.stage.advance(7.0);  // the room takes touches once its tool bar is up
    r.stage.tap(r.at.next);
    r.stage.advance(0.25);  // "next" acts once its button has shrunk
    r.settle();
    EXPECT_EQ(GameOther::duihua[GameOther::kFlowerClosing], 0);
    EXPECT_EQ(GameMain::gameMainInstance->houseType, houseSelect);
}

TEST_P(Menu, TheMapHasNoNextButtonAndSetButtonShowHidesTheRest) {
    Room r(houseSelect, GetParam());
    EXPECT_EQ(MenuLayer::rightMenuSprite, nullptr);
    r.menu()->setButtonShow(false);
    EXPECT_FALSE(MenuLayer::XMenuSprite->isVisible());
}

// A room that leaves for the map once its closing bubble is over, as the real rooms do.
struct LeavingRoom : ButtonMediator {
    static ButtonMediator* create() { return qe::createObject<LeavingRoom>(); }
    void dialogOver(int over) override {
        ButtonMediator::dialogOver(over);
        if (over == 1) GameScene::setLoading(GameScene::gameScene, houseSelect, 0);
    }
};

// The bubble the bar opens belongs to the room: its end, untouched, reaches the room's dialogOver.
TEST_P(Menu, TheClosingBubbleTheBarOpensEndsInTheRoom) {
    for (auto [house, after] : {std::pair{houseMask, houseSelect}, {houseDressUp, houseSelect}}) {
        SCOPED_TRACE(house);
        GameOther::duihua.fill(0);
        Room r(house, GetParam(), [](int) { return LeavingRoom::create(); });
        r.stage.tap(r.at.next);
        r.stage.advance(0.25);  // "next" acts once its button has shrunk
        EXPECT_EQ(r.mediator()->childTouchMode, ButtonMediator::kClosingTouch);
        EXPECT_FALSE(MenuLayer::rightMenuSprite->isVisible());
        r.stage.advance(40);  // the whole bubble, untouched
        EXPECT_EQ(GameMain::gameMainInstance->houseType, after);
    }
}
