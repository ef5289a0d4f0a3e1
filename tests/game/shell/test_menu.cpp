// The menu bar through real touches on a room: fold and unfold, the column buttons, the next
// button per room, and the bar's silence during a room switch.
#include <gtest/gtest.h>

#include "audio/RecordingAudio.h"
#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "host/RecordingHost.h"
#include "mediators/ButtonMediator.h"
#include "mediators/GameSoundManager.h"
#include "shell/ADManager.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "shell/StartScene.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

// Button centres on a 768 x 1024 window (86-point buttons, 96 x 86 next button).
const Vec2 kOpen(53, 971), kHome(149, 971), kSound(53, 875), kRefresh(53, 779), kNext(710, 971);

struct Room {
    explicit Room(int house) {
        FileUtils::setSearchRoot(QT_PACK_DIR);
        AudioEngine::destroyInstance();
        RecordingHost& h = Host::install<RecordingHost>();
        h.answerVoid("showAdmobInterstitialAdJNI");
        host = &h;
        ADManager::registerCallbacks();
        GameOther::duihua[4] = 1;  // the makeup greeting was heard: its bubble would take the touches
        Director::getInstance()->replaceScene(GameScene::createScene(house, false));
        stage.frames(1);
        if (house == houseMakeUp) stage.advance(3.1);  // its tray pages roll in, touches ignored
    }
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
        stage.tap(kOpen);
        stage.advance(1.1);
    }
    // Lets a pending switch finish.
    void settle() { stage.frames(14); }
    test::Stage stage;
    RecordingHost* host = nullptr;
};

}  // namespace

TEST(Menu, OpenButtonUnfoldsTheColumnAndFoldsItAgain) {
    Room r(houseDIY);
    EXPECT_FALSE(r.menu()->isColumnOpen());
    r.unfold();
    EXPECT_TRUE(r.menu()->isColumnOpen());
    EXPECT_EQ(r.sounds("buttonup.mp3"), 1);
    ASSERT_NE(MenuLayer::soundMenuSprite, nullptr);
    EXPECT_NEAR(MenuLayer::soundMenuSprite->getPositionY(), kSound.y, 1);
    EXPECT_NEAR(MenuLayer::homeMenuSprite->getPositionX(), kHome.x, 1);
    r.stage.tap(kOpen);  // the close button sits on the open button's place
    EXPECT_FALSE(r.menu()->isColumnOpen());
    r.stage.advance(0.3);
    EXPECT_EQ(MenuLayer::homeMenuSprite, nullptr);
    EXPECT_EQ(r.menu()->getChildrenCount(), 3u);  // open, close and next buttons remain
}

TEST(Menu, ATouchOnTheRoomFoldsTheColumnSilentlyAndTheRoomStillGetsIt) {
    Room r(houseDIY);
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

TEST(Menu, DuringARoomSwitchTheBarSwallowsEveryTouch) {
    Room r(houseDIY);
    GameScene::setLoading(GameScene::gameScene, houseMask, 0);
    r.stage.tap(kOpen);
    EXPECT_FALSE(r.menu()->isColumnOpen());
    EXPECT_EQ(r.sounds("buttonup.mp3"), 0);
}

TEST(Menu, SoundButtonTogglesPictureAndVolumesAndTheSettingOutlivesTheRoom) {
    Room r(houseDIY);
    r.unfold();
    r.stage.tap(kSound);
    EXPECT_FALSE(StartScene::isSound);
    EXPECT_EQ(RecordingAudioEngine::current()->getBackgroundMusicVolume(), 0);
    EXPECT_EQ(RecordingAudioEngine::current()->getEffectsVolume(), 0);
    EXPECT_FALSE(r.menu()->isColumnOpen());
    GameScene::setLoading(GameScene::gameScene, houseMask, 0);
    r.settle();
    r.unfold();
    ASSERT_NE(MenuLayer::soundMenuSprite, nullptr);
    EXPECT_EQ(MenuLayer::soundMenuSprite->getTexture()->getPath(), "anniu6.png");
    r.stage.tap(kSound);
    EXPECT_TRUE(StartScene::isSound);
    EXPECT_EQ(RecordingAudioEngine::current()->getEffectsVolume(), 1);
}

TEST(Menu, RefreshRebuildsTheRoomAndResetsItsOwnChoices) {
    struct Case { int house; bool clearsHair, clearsDress, clearsWheels; };
    for (Case c : {Case{houseMakeUp, true, false, false}, Case{houseDressUp, true, true, false},
                   Case{houseMache, false, false, true}, Case{houseDIY, false, false, false}}) {
        SCOPED_TRACE(c.house);
        Room r(c.house);
        GameData* data = GameData::getInstance();
        data->setHairIndex(4);
        data->setDressIndex(5);
        data->setChelunIndex(2);
        GameMain::gameMainInstance->setName("before");  // a freed holder's address may come back
        r.unfold();
        r.stage.tap(kRefresh);
        EXPECT_EQ(data->getHairIndex(), c.clearsHair ? 0 : 4);
        EXPECT_EQ(data->getDressIndex(), c.clearsDress ? 0 : 5);
        EXPECT_EQ(data->getChelunIndex(), c.clearsWheels ? 0 : 2);
        r.settle();
        EXPECT_NE(GameMain::gameMainInstance->getName(), "before");
        EXPECT_EQ(GameMain::gameMainInstance->houseType, c.house);
    }
}

TEST(Menu, HomeGoesToTheTitleWithEveryEffectStopped) {
    Room r(houseDIY);
    GameSoundManager::getInstance()->playLoopEffect("water.mp3");
    r.unfold();
    r.stage.tap(kHome);
    EXPECT_TRUE(GameSoundManager::getInstance()->getLoopNames().empty());  // so the loop can start again
    EXPECT_TRUE(RecordingAudioEngine::current()->effects().empty());
    r.stage.frames(1);
    ASSERT_EQ(r.stage.scene()->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<StartScene*>(r.stage.scene()->getChildren()[0]), nullptr);
}

TEST(Menu, NextButtonFirstPressOpensTheClosingDialogueOnce) {
    for (auto [house, slot] : {std::pair{houseDIY, 1}, {houseMask, 3}, {houseMakeUp, 5}, {houseDressUp, 7},
                               {houseMache, 10}}) {
        SCOPED_TRACE(house);
        GameOther::duihua.fill(0);
        Room r(house);
        r.stage.tap(kNext);
        EXPECT_EQ(GameOther::duihua[static_cast<size_t>(slot)], 1);
        r.settle();
        EXPECT_EQ(GameMain::gameMainInstance->houseType, house);  // the first press stays in the room
    }
}

TEST(Menu, NextButtonLaterPressesLeaveTheRoom) {
    struct Case { int house; int slot; int after; bool fromSpa; };
    const Case cases[] = {
        {houseDIY, 1, houseSelect, false}, {houseDIY, 1, houseMask, true}, {houseMask, 3, houseSelect, false},
        {houseDressUp, 7, houseSelect, false}, {houseMache, 10, houseSelect, false}, {houseShow, 0, houseSelect, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.house);
        GameOther::duihua.fill(0);
        GameOther::duihua[static_cast<size_t>(c.slot)] = 1;
        GameOther::isFormSpa = c.fromSpa;
        Room r(c.house);
        r.stage.tap(kNext);
        r.settle();
        EXPECT_EQ(GameMain::gameMainInstance->houseType, c.after);
    }
    GameOther::isFormSpa = false;
}

TEST(Menu, MakeupNextAsksForTheInterstitialAndLeavesWhenItCloses) {
    GameOther::duihua.fill(0);
    GameOther::duihua[5] = 1;
    Room r(houseMakeUp);
    r.stage.tap(kNext);
    r.settle();
    EXPECT_EQ(GameMain::gameMainInstance->houseType, houseMakeUp);  // no direct switch
    auto methods = r.host->methods();
    EXPECT_NE(std::find(methods.begin(), methods.end(), "showAdmobInterstitialAdJNI"), methods.end());
    r.host->fire(Host::kInterstitialClosed);
    r.settle();
    EXPECT_EQ(GameMain::gameMainInstance->houseType, houseSelect);
}

TEST(Menu, FlowerNextGoesStraightToTheMapWhileTheFlowerIsUnfinished) {
    GameOther::duihua.fill(0);
    Room r(houseFlower);
    r.stage.tap(kNext);
    r.settle();
    EXPECT_EQ(GameOther::duihua[9], 0);
    EXPECT_EQ(GameMain::gameMainInstance->houseType, houseSelect);
}

TEST(Menu, TheMapHasNoNextButtonAndSetButtonShowHidesTheRest) {
    Room r(houseSelect);
    EXPECT_EQ(MenuLayer::rightMenuSprite, nullptr);
    r.menu()->setButtonShow(false);
    EXPECT_FALSE(MenuLayer::XMenuSprite->isVisible());
}

TEST(Menu, AfterTheClosingBubbleARoomWithoutItsOwnClassLeavesAsTheHubTableSays) {
    for (auto [house, after] : {std::pair{houseMask, houseSelect}, {houseDressUp, houseSelect}}) {
        SCOPED_TRACE(house);
        GameOther::duihua.fill(0);
        Room r(house);
        r.stage.tap(kNext);
        EXPECT_EQ(r.mediator()->childTouchMode, 3);
        EXPECT_FALSE(MenuLayer::rightMenuSprite->isVisible());
        r.stage.advance(40);  // the whole bubble, untouched
        EXPECT_EQ(GameMain::gameMainInstance->houseType, after);
    }
}
