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

class RoomPrefetch : public ::testing::TestWithParam<Size> {};

INSTANTIATE_TEST_SUITE_P(Windows, RoomPrefetch, ::testing::Values(Size(2048, 1536), Size(1080, 1920)),
                         [](const auto& info) {
                             return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

}  // namespace

TEST_P(RoomPrefetch, EveryPictureARoomSwitchDecodesWasDecodedAhead) {
    test::Stage stage(GetParam());
    FileUtils::setSearchRoot(QT_PACK_DIR);
    RecordingHost& host = Host::install<RecordingHost>();
    for (const char* m : kAdMethods) host.answerVoid(m);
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
        // Until the build the room being left plays on (a talking mouth may still change): what
        // it decodes is its own, but not the switch's loading picture or the next room's.
        std::vector<std::string> beforeBuild;
        for (int frame = 0; frame < 120 && GameMain::gameMainInstance->houseType != leg.to; ++frame) {
            beforeBuild.insert(beforeBuild.end(), decodedInFrame.begin(), decodedInFrame.end());
            decodedInFrame.clear();
            stage.frames(1);
        }
        ASSERT_EQ(GameMain::gameMainInstance->houseType, leg.to) << "the room was not built";
        EXPECT_GT(cache.takenFromPrefetch(), taken) << "nothing was taken from the prefetch";
        stage.advance(3.0);  // the room's greeting, its first animations

        const std::vector<std::string> listed = GameScene::roomPictures(leg.to);
        auto isListed = [&listed](const std::string& name) {
            return std::find(listed.begin(), listed.end(), name) != listed.end();
        };
        std::string unlisted, listedButDecoded;
        for (const std::string& name : beforeBuild)
            if (isListed(name)) listedButDecoded += " " + name;
        for (const std::string& name : decodedInFrame) (isListed(name) ? listedButDecoded : unlisted) += " " + name;
        EXPECT_TRUE(unlisted.empty()) << "decoded in the frames of the room's build and first seconds, yet not "
                                         "named by its layouts or the hub's list of what it opens:"
                                      << unlisted;
        EXPECT_TRUE(listedButDecoded.empty()) << "listed for the room, yet decoded in the switch's frames:"
                                              << listedButDecoded;
    }
    cache.setDecodeWatch(nullptr);
}
