// What the shell asks of the room it hosts reaches the room's own class: the closing bubble
// handed over, the DIY room's first "next", the fold notice, the face capture, the flower's
// done flag, the yes/no box's "yes" and the fairy's next line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "host/RecordingHost.h"
#include "mediators/ButtonMediator.h"
#include "shell/ADManager.h"
#include "shell/BarDialog.h"
#include "shell/Dailog.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

const Vec2 kOpen(53, 971), kNext(710, 971);

// A room that records what the shell asked of it.
class RecordingRoom : public ButtonMediator {
public:
    static RecordingRoom* create() { return createObject<RecordingRoom>(); }
    void closingDialogueOpened(BarDialog* bubble) override {
        heard.push_back("closing");
        dialog = bubble;
    }
    bool nextFirstPress() override {
        heard.push_back("first next");
        return true;
    }
    void menuFolded() override { heard.push_back("folded"); }
    void captureFace() override { heard.push_back("capture"); }
    bool isFlowerDone() override { return flowerDone; }
    void answeredYes() override { answers.push_back(house); }
    void speakerNextLine() override { heard.push_back("next line"); }

    std::vector<std::string> heard;
    BarDialog* dialog = nullptr;
    bool flowerDone = false;
    int house = GameScene::_houseIndex;
    static std::vector<int> answers;  // rooms that heard "yes" (the spa's is left right after)
};
std::vector<int> RecordingRoom::answers;

RecordingRoom* lastRoom = nullptr;

struct Hub {
    explicit Hub(int house) {
        FileUtils::setSearchRoot(QT_PACK_DIR);
        Host::install<RecordingHost>().answerVoid("showAdmobInterstitialAdJNI");
        ADManager::registerCallbacks();
        GameOther::duihua.fill(0);
        GameOther::isFormSpa = false;
        GameScene::roomFactory = [](int) -> ButtonMediator* { return lastRoom = RecordingRoom::create(); };
        Director::getInstance()->replaceScene(GameScene::createScene(house, false));
        stage.frames(1);
    }
    ~Hub() { GameScene::roomFactory = nullptr; }
    RecordingRoom* room() const { return static_cast<RecordingRoom*>(GameScene::gameScene->getChildByTag(1111)); }
    test::Stage stage;
};

}  // namespace

TEST(RoomHooks, TheClosingBubbleIsHandedToTheRoomThatHoldsIt) {
    for (int house : {houseMask, houseMakeUp, houseDressUp, houseMache}) {
        SCOPED_TRACE(house);
        Hub hub(house);
        ASSERT_EQ(hub.room(), lastRoom);
        hub.stage.tap(kNext);
        hub.stage.advance(0.25);  // "next" acts once its button has shrunk
        ASSERT_NE(hub.room()->dialog, nullptr);
        EXPECT_EQ(hub.room()->dialog->getParent(), hub.room());
        EXPECT_EQ(hub.room()->childTouchMode, ButtonMediator::kClosingTouch);
        EXPECT_EQ(hub.room()->heard, std::vector<std::string>{"closing"});
        EXPECT_FALSE(MenuLayer::rightMenuSprite->isVisible());
    }
}

TEST(RoomHooks, TheDiyRoomsFirstNextStartsItsSecondBatchAndHidesNext) {
    Hub hub(houseDIY);
    hub.stage.tap(kNext);
    hub.stage.advance(0.25);  // "next" acts once its button has shrunk
    EXPECT_EQ(hub.room()->heard, std::vector<std::string>{"first next"});
    EXPECT_EQ(GameOther::duihua[GameOther::kDiyClosing], 1);
    EXPECT_FALSE(MenuLayer::rightMenuSprite->isVisible());
}

TEST(RoomHooks, FoldingTheColumnByItsButtonTellsTheRoom) {
    Hub hub(houseDressUp);
    hub.stage.tap(kOpen);
    hub.stage.advance(1.1);
    EXPECT_TRUE(hub.room()->heard.empty());
    hub.stage.tap(kOpen);
    EXPECT_EQ(hub.room()->heard, std::vector<std::string>{"folded"});
}

TEST(RoomHooks, TheMakeupRoomsLaterNextCapturesTheFace) {
    Hub hub(houseMakeUp);
    GameOther::duihua[GameOther::kMakeupClosing] = 1;
    hub.stage.tap(kNext);
    hub.stage.advance(0.25);  // "next" acts once its button has shrunk
    EXPECT_EQ(hub.room()->heard, std::vector<std::string>{"capture"});
}

TEST(RoomHooks, TheFlowerRoomOpensItsBubbleOnlyWhenTheFlowerIsDone) {
    {
        Hub hub(houseFlower);
        hub.stage.tap(kNext);
        hub.stage.advance(0.25);  // "next" acts once its button has shrunk
        EXPECT_TRUE(hub.room()->heard.empty());
        EXPECT_EQ(GameOther::duihua[GameOther::kFlowerClosing], 0);
    }
    Hub hub(houseFlower);
    hub.room()->flowerDone = true;
    hub.stage.tap(kNext);
    hub.stage.advance(0.25);  // "next" acts once its button has shrunk
    EXPECT_EQ(hub.room()->heard, std::vector<std::string>{"closing"});
    EXPECT_EQ(GameOther::duihua[GameOther::kFlowerClosing], 1);
}

TEST(RoomHooks, YesInTheBoxReachesTheRoomUnderIt) {
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        Hub hub(kind == 0 ? houseMask : houseDIY);
        Dailog* box = Dailog::create(kind);
        GameScene::gameScene->addChild(box, 20);
        hub.stage.advance(1.1);
        Vec2 yes = box->yesButton->convertToWorldSpace(
            Vec2(box->yesButton->getContentSize().width / 2, box->yesButton->getContentSize().height / 2));
        RecordingRoom::answers.clear();
        hub.stage.tap(yes);
        hub.stage.advance(1.5);
        EXPECT_EQ(RecordingRoom::answers, std::vector<int>{kind == 0 ? houseMask : houseDIY});
    }
}

TEST(RoomHooks, TheFairysBubbleTellsTheRoomOfEachLine) {
    Hub hub(houseFlower);
    hub.room()->addChild(BarDialog::create(4, 1));
    hub.stage.advance(3);
    EXPECT_FALSE(hub.room()->heard.empty());
    for (const auto& h : hub.room()->heard) EXPECT_EQ(h, "next line");
}

TEST(RoomHooks, NextActsOnceItsButtonHasShrunkAndOnlyOnceForAPressDuringTheShrink) {
    Hub hub(houseMask);
    hub.stage.tap(kNext);
    hub.stage.advance(0.1);
    EXPECT_TRUE(hub.room()->heard.empty()) << "next acted before its button shrank";
    hub.stage.tap(kNext);  // pressed again while it shrinks
    hub.stage.advance(0.3);
    EXPECT_EQ(hub.room()->heard, std::vector<std::string>{"closing"});
    EXPECT_EQ(GameScene::_houseIndex, houseMask);  // the second press did not also leave
    hub.stage.advance(0.5);
    EXPECT_EQ(GameScene::_houseIndex, houseMask);
}
