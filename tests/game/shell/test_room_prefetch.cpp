// A room switch decodes no picture in its frames: whatever a room's build and its first seconds
// ask the texture cache for was decoded ahead, while the loading picture showed. A room that
// starts opening a layout or skeleton the hub's list does not name fails here, by file name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "host/RecordingHost.h"
#include "image/Texture.h"
#include "shell/GameScene.h"
#include "shell/SelectScene.h"
#include "shell/StartScene.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

const char* const kAdMethods[] = {"showAdmobJNI", "hideAdmobJNI", "showChartBoostJNI", "showAdmobInterstitialAdJNI",
                                  "showMessage"};

const char* roomName(int house) {
    static const char* const kNames[] = {"intro", "makeup", "show", "spa", "dressup", "map", "diy", "flower", "carriage"};
    return house >= 0 && house <= houseMache ? kNames[house] : "?";
}

// The prefetch runs on its own low-priority thread: on a loaded machine it may take a while.
// Waited for in frame-long sleeps without moving the game's clock, so the build's frame comes
// after it as it does when the machine keeps up.
bool prefetchFinished(TextureCache& cache) {
    for (int frame = 0; frame < 60 * 120 && cache.prefetching(); ++frame)
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    return !cache.prefetching();
}

// What a switch decoded itself, against the pictures the hub lists for the room: before the
// build only the room being left may decode (its own pictures, a talking mouth that changes),
// not the loading picture or the next room's; from the build on, nothing.
void expectNothingDecodedInFrame(int house, const std::vector<std::string>& beforeBuild,
                                 const std::vector<std::string>& fromBuild) {
    const std::vector<std::string> listed = GameScene::roomPictures(house);
    auto isListed = [&listed](const std::string& name) {
        return std::find(listed.begin(), listed.end(), name) != listed.end();
    };
    std::string unlisted, listedButDecoded;
    for (const std::string& name : beforeBuild)
        if (isListed(name)) listedButDecoded += " " + name;
    for (const std::string& name : fromBuild) (isListed(name) ? listedButDecoded : unlisted) += " " + name;
    EXPECT_TRUE(unlisted.empty()) << "decoded in the frames from the room's build on, yet not in what the hub "
                                     "prefetches for it (its layouts' pictures, its skeletons' pages, the "
                                     "table of what its mediator opens by name), nor kept from the room left:"
                                  << unlisted;
    EXPECT_TRUE(listedButDecoded.empty()) << "listed for the room, yet decoded in the switch's frames:"
                                          << listedButDecoded;
}

// Runs frames until the hub holds `house` (at most 5 s of them), gathering what was decoded in
// the frames before the build's apart from the rest.
bool frameUntilBuilt(test::Stage& stage, int house, std::vector<std::string>& decoded,
                     std::vector<std::string>& beforeBuild) {
    auto built = [house] { return GameScene::gameScene && GameMain::gameMainInstance &&
                                  GameMain::gameMainInstance->houseType == house; };
    for (int frame = 0; frame < 300 && !built(); ++frame) {
        beforeBuild.insert(beforeBuild.end(), decoded.begin(), decoded.end());
        decoded.clear();
        stage.frames(1);
    }
    return built();
}

void installHost() {
    RecordingHost& host = Host::install<RecordingHost>();
    for (const char* m : kAdMethods) host.answerVoid(m);
}

class RoomPrefetch : public ::testing::TestWithParam<Size> {};

INSTANTIATE_TEST_SUITE_P(Windows, RoomPrefetch, ::testing::Values(Size(2048, 1536), Size(1080, 1920)),
                         [](const auto& info) {
                             return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

}  // namespace

TEST_P(RoomPrefetch, EveryPictureARoomSwitchDecodesWasDecodedAhead) {
    test::Stage stage(GetParam());
    FileUtils::setSearchRoot(QT_PACK_DIR);
    installHost();
    Director::getInstance()->replaceScene(GameScene::createScene(houseSelect, false));
    stage.advance(2.0);
    ASSERT_NE(GameScene::gameScene, nullptr);

    TextureCache& cache = TextureCache::instance();
    std::vector<std::string> decodedInFrame;
    cache.setDecodeWatch([&](const std::string& name, bool prefetched) {
        if (!prefetched) decodedInFrame.push_back(name);
    });
    // Every place of the map and back (the back key), and on from the flower room to the
    // carriage, as a player goes.
    struct Leg {
        int place;  // the map's place tapped, or -1: leave the room
        int to;
    };
    std::vector<Leg> legs;
    for (int place = 0; place < 6; ++place) {
        const int room = SelectScene::placeRoom(place);
        legs.push_back({place, room});
        if (room == houseFlower) legs.push_back({-1, houseMache});
        legs.push_back({-1, houseSelect});
    }
    for (const Leg& leg : legs) {
        SCOPED_TRACE(std::string("into the ") + roomName(leg.to));
        GameScene* hub = GameScene::gameScene;
        ASSERT_NE(hub, nullptr);
        decodedInFrame.clear();
        const size_t taken = cache.takenFromPrefetch();
        if (leg.place >= 0) {
            hub->placeIndex = leg.place;
            GameScene::setLoading(hub, leg.to, 0);
        } else if (leg.to == houseSelect) {
            stage.back();
        } else {
            GameScene::setLoading(hub, leg.to, 0);
        }
        ASSERT_EQ(GameScene::_houseIndex, leg.to) << "the switch did not start";
        ASSERT_TRUE(prefetchFinished(cache));
        std::vector<std::string> beforeBuild;
        ASSERT_TRUE(frameUntilBuilt(stage, leg.to, decodedInFrame, beforeBuild)) << "the room was not built";
        EXPECT_GT(cache.takenFromPrefetch(), taken) << "nothing was taken from the prefetch";
        stage.advance(3.0);  // the room's greeting, its first animations
        expectNothingDecodedInFrame(leg.to, beforeBuild, decodedInFrame);
    }
    cache.setDecodeWatch(nullptr);
}

// The title's start button: the intro on the first game, the map after it.
TEST_P(RoomPrefetch, TheRoomTheStartButtonOpensWasDecodedAhead) {
    for (const bool played : {false, true}) {
        const int house = played ? houseSelect : houseAnimation;
        SCOPED_TRACE(roomName(house));
        test::Stage stage(GetParam());
        FileUtils::setSearchRoot(QT_PACK_DIR);
        installHost();
        GameOther::isPlay = played;
        Director::getInstance()->replaceScene(StartScene::createScene(false));
        stage.advance(2.0);
        Node* button = stage.find("button_2_start");
        ASSERT_NE(button, nullptr);
        TextureCache& cache = TextureCache::instance();
        std::vector<std::string> decodedInFrame;
        cache.setDecodeWatch([&](const std::string& name, bool prefetched) {
            if (!prefetched) decodedInFrame.push_back(name);
        });
        const size_t taken = cache.takenFromPrefetch();
        stage.tap(button->convertToWorldSpaceAR(Vec2()));
        ASSERT_TRUE(prefetchFinished(cache));
        std::vector<std::string> beforeBuild;
        ASSERT_TRUE(frameUntilBuilt(stage, house, decodedInFrame, beforeBuild)) << "the start button led nowhere";
        EXPECT_GT(cache.takenFromPrefetch(), taken) << "nothing was taken from the prefetch";
        stage.advance(3.0);
        expectNothingDecodedInFrame(house, beforeBuild, decodedInFrame);
        cache.setDecodeWatch(nullptr);
    }
}
