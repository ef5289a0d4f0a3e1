// The hub: room builds, the switch protocol, the banner and interstitial requests, the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "action/Actions.h"
#include "audio/RecordingAudio.h"
#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "host/RecordingHost.h"
#include "image/Texture.h"
#include "shell/ADManager.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "shell/StartScene.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

// The hub calls these by itself while a room runs, so the fixture gives each a void answer.
const char* const kAdMethods[] = {"showAdmobJNI", "hideAdmobJNI", "showChartBoostJNI", "showAdmobInterstitialAdJNI",
                                  "showMessage"};

// A stage running the hub on `house`, with a recording host that knows the ad calls.
struct Hub {
    // Returns with the room already built, as the first frame has run. Tests that count frames
    // must include that one.
    explicit Hub(int house, Size window = Size(768, 1024)) : stage(window) {
        FileUtils::setSearchRoot(QT_PACK_DIR);
        // Drops the engine left by an earlier case, so music and calls read through
        // RecordingAudioEngine::current() belong to this hub.
        AudioEngine::destroyInstance();
        RecordingHost& h = Host::install<RecordingHost>();
        for (const char* m : kAdMethods) h.answerVoid(m);
        host = &h;
        Director::getInstance()->replaceScene(GameScene::createScene(house, false));
        stage.frames(1);
    }
    // Read from the static each time, so it turns null once the hub has been left for the title.
    GameScene* hub() const { return GameScene::gameScene; }
    int count(const std::string& method) const {
        int n = 0;
        for (const auto& m : host->methods()) n += m == method;
        return n;
    }
    test::Stage stage;
    RecordingHost* host = nullptr;
};

// Keeps the order of the child list, so comparing the result with a literal checks the number of
// children, their tags, their depths and their order at once.
std::vector<std::pair<int, int>> tagsAndZ(Node* hub) {
    std::vector<std::pair<int, int>> out;
    for (Node* child : hub->getChildren()) out.emplace_back(child->getTag(), child->getLocalZOrder());
    return out;
}

}  // namespace

// Runs through each room with its music. The map, houseSelect, is the exception in the checks: it
// has no content node, both its menu flags are off and it has no next button.
TEST(Hub, EveryRoomBuildsItsFiveChildrenInDrawingOrder) {
    const std::pair<int, const char*> rooms[] = {
        {houseAnimation, "select.mp3"}, {houseMakeUp, "dressup.mp3"}, {houseShow, "show.mp3"},
        {houseMask, "diy.mp3"},          {houseDressUp, "dressup.mp3"}, {houseSelect, "select.mp3"},
        {houseDIY, "diy.mp3"},           {houseFlower, "flowerfairy.mp3"}, {houseMache, "flowerfairy.mp3"},
    };
    for (auto [house, music] : rooms) {
        SCOPED_TRACE(house);
        Hub h(house);
        ASSERT_NE(h.hub(), nullptr);
        // Pairs of tag and local z. The tags don't rise with the depth: 1112 is drawn below 1111.
        EXPECT_EQ(tagsAndZ(h.hub()),
                  (std::vector<std::pair<int, int>>{{1110, 0}, {1112, 1}, {1111, 2}, {1113, 10}, {1114, 11}}));
        EXPECT_EQ(RecordingAudioEngine::current()->music().file, music);
        EXPECT_TRUE(RecordingAudioEngine::current()->music().loop);
        EXPECT_EQ(GameMain::gameMainInstance->houseType, house);
        EXPECT_EQ(GameMain::gameMainInstance->contentNode == nullptr, house == houseSelect);
        // The hub is the scene's only child after a build; the photo frame and similar overlays
        // are added beside it later.
        EXPECT_EQ(h.hub()->getParent()->getChildrenCount(), 1u);
        EXPECT_EQ(static_cast<Scene*>(h.hub()->getParent())->getPhysicsWorld()->getGravity(), Vec2(0, 0));
        bool menu = house != houseSelect;
        EXPECT_EQ(h.hub()->menuFlags, (std::array<bool, 2>{menu, menu}));
        EXPECT_EQ(MenuLayer::rightMenuSprite != nullptr, menu);
    }
}

// At 768 x 1024 every scale factor is 1: the window-size cases run at 9:16 and 4:3 as well.
// The smaller and larger of the two fit factors (width / 768, height / 1024) are written out.
struct HubWindow {
    Size win;
    // For 1080 x 1920 the factors are 1080 / 768 = 1.40625 and 1920 / 1024 = 1.875; for 2048 x
    // 1536 they are 2.667 and 1.5. The larger comes from the height in the first and from the
    // width in the second, so mixed-up axes show.
    float small, big;
    Vec2 centre;
};

class HubWindows : public ::testing::TestWithParam<HubWindow> {};

INSTANTIATE_TEST_SUITE_P(Windows, HubWindows,
                         ::testing::Values(HubWindow{Size(768, 1024), 1.0f, 1.0f, Vec2(384, 512)},
                                           HubWindow{Size(1080, 1920), 1.40625f, 1.875f, Vec2(540, 960)},
                                           HubWindow{Size(2048, 1536), 1.5f, 2.6666667f, Vec2(1024, 768)}),
                         [](const auto& info) {
                             // Gives names such as 1080x1920; the \"x\" keeps to the letters and
                             // digits that gtest accepts in a parameter's name.
                             return std::to_string(int(info.param.win.width)) + "x" +
                                    std::to_string(int(info.param.win.height));
                         });

// Checks the scale and centre of the content node in each room that has one, then of the
// background where there is one. The map is left out because its content node is null.
TEST_P(HubWindows, RoomsAreFittedToTheWindow) {
    const Size win = GetParam().win;
    const float small = GetParam().small, big = GetParam().big;
    const Vec2 centre = GetParam().centre;
    struct Case {
        int house;
        bool background;  // a background layout, centred at the small scale
        float content;    // the content node's scale: an empty holder's, or a layout's (small)
    };
    // houseDressUp is the one room whose content is fitted by the larger factor, while its
    // background still uses the smaller.
    const Case cases[] = {
        {houseAnimation, false, small}, {houseMakeUp, true, small}, {houseShow, false, small},
        {houseMask, true, small},       {houseDressUp, true, big},  {houseDIY, true, small},
        {houseFlower, true, small},     {houseMache, true, small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.house);
        Hub h(c.house, win);
        Node* content = GameMain::gameMainInstance->contentNode;
        ASSERT_NE(content, nullptr);
        EXPECT_FLOAT_EQ(content->getScale(), c.content);
        EXPECT_EQ(content->getAnchorPoint(), Vec2(0.5f, 0.5f));
        // Converts the anchor's own position, which is the node's middle here because the anchor
        // was just checked to be (0.5, 0.5).
        EXPECT_EQ(content->convertToWorldSpaceAR(Vec2()), centre);
        Node* background = h.hub()->bgLayer->getChildByTag(1);
        // Fails both for a missing background and for one in a room that should have none; the
        // rooms without one then skip the remaining checks.
        ASSERT_EQ(background != nullptr, c.background);
        if (!background) continue;
        EXPECT_FLOAT_EQ(background->getScale(), small);
        EXPECT_EQ(background->convertToWorldSpaceAR(Vec2()), centre);
    }
}

TEST_P(HubWindows, TheLoadingPictureCoversTheWindowFromItsCentre) {
    Hub h(houseDIY, GetParam().win);
    GameScene::setLoading(h.hub(), houseMask, 0);
    h.stage.frames(1);
    Node* loading = h.hub()->getChildByName("setloading");
    ASSERT_NE(loading, nullptr);
    // The larger factor leaves no bare strip: at 1080 x 1920 a 768 x 1024 area scaled by 1.40625
    // would be only 1440 high, and by 1.875 it fills all 1920.
    EXPECT_FLOAT_EQ(loading->getScale(), GetParam().big);
    EXPECT_EQ(loading->convertToWorldSpaceAR(Vec2()), GetParam().centre);
}

// Checking one frame before and on the due frame pins the delay exactly. The interstitial is
// expected together with the banner, and only in the first three rooms.
TEST(Hub, BannerOneSecondAfterEveryBuildAndInterstitialInItsRooms) {
    struct Case { int house; bool interstitial; };
    for (Case c : {Case{houseShow, true}, Case{houseMask, true}, Case{houseDressUp, true}, Case{houseMakeUp, false},
                   Case{houseFlower, false}}) {
        SCOPED_TRACE(c.house);
        Hub h(c.house);
        h.stage.frames(59);  // the build ran in frame 1: the delay counts from frame 2
        EXPECT_EQ(h.count("showAdmobJNI"), 0);
        h.stage.frames(1);  // frame 61, a second after the build
        EXPECT_EQ(h.count("showAdmobJNI"), 1);
        EXPECT_EQ(h.count("showChartBoostJNI"), c.interstitial ? 1 : 0);
    }
}

TEST(Hub, ARoomLeftBeforeItsBannerRequestTakesTheRequestWithIt) {
    Hub h(houseMask);  // banner and interstitial 1 s after the build
    // The request is due at 1 s, but the key press at 0.85 s starts a switch whose picture stays
    // for 0.2 s. The second is thus up while the old room is still there, so the request must be
    // dropped when the switch starts, not at the rebuild.
    h.stage.advance(0.85);
    h.stage.back();
    h.stage.advance(0.4);  // past the room's second: the map is being built
    EXPECT_EQ(h.count("showAdmobJNI"), 0);
    EXPECT_EQ(h.count("showChartBoostJNI"), 0);
    EXPECT_EQ(GameMain::gameMainInstance->houseType, houseSelect);
    h.stage.advance(1.0);  // the map's own request
    EXPECT_EQ(h.count("showAdmobJNI"), 1);
    EXPECT_EQ(h.count("showChartBoostJNI"), 0);
}

TEST(Hub, SwitchShowsTheLoadingPictureForPointTwoSecondsThenRebuilds) {
    Hub h(houseMask);
    GameMain::gameMainInstance->setName("before");  // a freed holder's address may come back
    // The purge at the build drops the pictures of the room before, but not those the new room
    // uses as well (they would be decoded again): the photo frame's button is the spa's only.
    TextureCache::instance().addImage("anniu8.png");
    TextureCache::instance().addImage("loading.png");
    const std::vector<std::string> diy = GameScene::roomPictures(houseDIY);
    ASSERT_EQ(std::count(diy.begin(), diy.end(), "anniu8.png"), 0);
    ASSERT_EQ(std::count(diy.begin(), diy.end(), "loading.png"), 1);
    GameScene::setLoading(h.hub(), houseDIY, 0);
    GameScene::setLoading(h.hub(), houseFlower, 0);  // same frame: ignored
    EXPECT_EQ(GameScene::_houseIndex, houseDIY);
    EXPECT_FALSE(GameOther::isMenuTouch);
    EXPECT_TRUE(h.hub()->menuLayer->isVisible());

    h.stage.frames(1);  // delayUpdate
    Node* loading = h.hub()->getChildByName("setloading");
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getLocalZOrder(), 100);
    EXPECT_EQ(loading->getGlobalZOrder(), 50);
    EXPECT_FALSE(h.hub()->menuLayer->isVisible());
    EXPECT_EQ(h.count("hideAdmobJNI"), 1);

    h.stage.frames(11);
    EXPECT_EQ(GameMain::gameMainInstance->getName(), "before");
    EXPECT_NE(h.hub()->getChildByName("setloading"), nullptr);
    h.stage.frames(1);  // 0.2 s later: the picture goes and the new room is built in the same frame
    EXPECT_EQ(h.hub()->getChildByName("setloading"), nullptr);
    EXPECT_NE(GameMain::gameMainInstance->getName(), "before");
    EXPECT_EQ(GameMain::gameMainInstance->houseType, houseDIY);
    EXPECT_EQ(RecordingAudioEngine::current()->music().file, "diy.mp3");
    EXPECT_EQ(TextureCache::instance().find("anniu8.png"), nullptr);  // purged at the build
    EXPECT_NE(TextureCache::instance().find("loading.png"), nullptr);
    EXPECT_EQ(tagsAndZ(h.hub()),
              (std::vector<std::pair<int, int>>{{1110, 0}, {1112, 1}, {1111, 2}, {1113, 10}, {1114, 11}}));
}

TEST(Hub, SwitchStopsEffectsButLeavesMusicToTheNewRoom) {
    Hub h(houseMask);
    RecordingAudioEngine* audio = RecordingAudioEngine::current();
    // Looped, so the effect can't run out by itself before the switch is due to stop it.
    AudioEngine::getInstance()->playEffect("jump.mp3", true);
    // Forgets the first room's music call, so the list below holds only what the switch did.
    audio->clearCalls();
    GameScene::setLoading(h.hub(), houseFlower, 0);
    h.stage.frames(13);
    EXPECT_TRUE(audio->effects().empty());
    // The old room's music is never stopped: the new room's build replaces it.
    std::vector<std::string> music;
    for (const AudioCall& c : audio->calls())
        if (c.kind == AudioCall::Kind::PlayMusic || c.kind == AudioCall::Kind::StopMusic)
            music.push_back(AudioCall::kindName(c.kind) + (" " + c.file));
    EXPECT_EQ(music, (std::vector<std::string>{"playBackgroundMusic flowerfairy.mp3"}));
    EXPECT_EQ(audio->music().file, "flowerfairy.mp3");
    EXPECT_TRUE(audio->music().loop);
}

TEST(Hub, BackKeyGoesToTheMapFromARoomAndToTheTitleFromTheMap) {
    Hub h(houseDIY);
    h.stage.back();
    h.stage.frames(13);
    EXPECT_EQ(GameScene::_houseIndex, houseSelect);
    EXPECT_EQ(GameMain::gameMainInstance->houseType, houseSelect);
    h.stage.back();
    // The way to the title takes a single frame, as it replaces the scene and shows no loading
    // picture.
    h.stage.frames(1);
    ASSERT_EQ(h.stage.scene()->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<StartScene*>(h.stage.scene()->getChildren()[0]), nullptr);
    EXPECT_TRUE(StartScene::_isNoStart);
    EXPECT_EQ(GameScene::gameScene, nullptr);  // the hub is gone and nothing points at it
}

// Sets up the state during a photo by hand: a hidden panel in uiNodes, a hidden bar and a child
// with the frame's name. That child is a plain Node, so whatever comes back is brought back by the
// key's own handling.
TEST(Hub, BackKeyClosesThePhotoFrameFirst) {
    Hub h(houseDressUp);
    Node* panel = Node::create();
    panel->setVisible(false);
    GameMain::gameMainInstance->addChild(panel);
    GameMain::gameMainInstance->uiNodes[2] = panel;
    Node* frame = Node::create();
    frame->setName("printScreen");
    h.hub()->getParent()->addChild(frame);
    GameScene::setMenuButtonVisiable(false);
    h.stage.back();
    EXPECT_EQ(h.hub()->getParent()->getChildByName("printScreen"), nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(h.hub()->menuLayer->isVisible());
    // The same key press also leaves the room; no second one is sent.
    h.stage.frames(13);
    EXPECT_EQ(GameMain::gameMainInstance->houseType, houseSelect);
}

TEST(AdBridge, BannerOffsetBeforeAndAfterTheHubExists) {
    test::Stage stage;
    // The offset is static, so a value from an earlier test is cleared first.
    GameScene::menuOffY = 0;
    ADManager::bannerCallBack();  // no hub yet: only the offset is kept
    EXPECT_FLOAT_EQ(GameScene::menuOffY, -120);
    Hub h(houseDIY, Size(1080, 1920));
    EXPECT_FLOAT_EQ(h.hub()->menuLayer->getPositionY(), -120);  // the new bar takes the stored offset
    ADManager::bannerCallBack();
    // With a hub present the offset is scaled to the window's height: 1920 * -120 / 1024 = -225,
    // where the stored value stays -120 at any size.
    EXPECT_FLOAT_EQ(h.hub()->menuLayer->getPositionY(), 1920 * -120.0f / 1024);
}

// The same event is fired in two rooms: houseMakeUp must end on the map and houseDIY must stay
// where it is.
TEST(AdBridge, InterstitialClosedOnlyLeavesTheMakeupRoom) {
    for (int house : {houseDIY, houseMakeUp}) {
        SCOPED_TRACE(house);
        Hub h(house);
        ADManager::registerCallbacks();
        h.host->fire(Host::kInterstitialClosed);
        // A full switch takes 13 frames, so one that was wrongly started in houseDIY would have
        // finished by now.
        h.stage.frames(14);
        EXPECT_EQ(GameMain::gameMainInstance->houseType, house == houseMakeUp ? houseSelect : house);
    }
}
