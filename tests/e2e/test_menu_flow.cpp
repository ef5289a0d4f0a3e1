// The menu bar as a player uses it: sound off, then a refresh of the room.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "E2E.h"

using nlohmann::json;

TEST(EndToEnd, SoundOffThenRefreshRebuildsTheRoomWithTheSoundStillOff) {
    // On the map: no greeting takes the screen there, whatever the activity rooms say.
    e2e::Run run = e2e::play("menu_sound_refresh.txt", {"--room", "5"});
    ASSERT_EQ(run.status, 0) << run.output;
    json unfolded = run.dump("unfolded.json");
    json refreshed = run.dump("refreshed.json");
    EXPECT_FALSE(refreshed["state"]["StartScene"]["isSound"].get<bool>());
    EXPECT_EQ(refreshed["state"]["volumes"]["music"], 0);
    EXPECT_EQ(refreshed["state"]["volumes"]["effects"], 0);
    // The column shows the "sound off" picture when unfolded again, and not the "sound on" one.
    int soundOn = 0, soundOff = 0;
    std::function<void(const json&)> count = [&](const json& node) {
        const std::string picture = node.value("picture", "");
        soundOn += picture.ends_with("anniu5.png");
        soundOff += picture.ends_with("anniu6.png");
        for (const auto& child : node.value("children", json::array())) count(child);
    };
    count(unfolded["tree"]);
    EXPECT_EQ(soundOn, 0);
    EXPECT_EQ(soundOff, 1);
    // Rebuilt: the room started its music a second time, after the loading picture.
    int builds = 0;
    for (const auto& call : refreshed["audio"])
        builds += call.value("call", "") == "playBackgroundMusic" && call.value("file", "") == "select.mp3";
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(refreshed["scene"]["houseIndex"], 5);
    EXPECT_EQ(e2e::findNode(refreshed["tree"], "setloading"), nullptr);
}

TEST(EndToEnd, TheHostsBannerCallbackMovesTheMenuBarDown) {
    e2e::Run run = e2e::play("wait 0.2\nhost banner\nwait 0.05\ndump d.json\n", {"--room", "6", "--size", "1080x1920"});
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    EXPECT_FLOAT_EQ(d["state"]["GameScene"]["menuOffY"].get<float>(), 1920 * -120.0f / 1024);
    const json* bar = e2e::findNode(d["tree"], "#1113");
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ((*bar)["position"][1].get<float>(), 1920 * -120.0f / 1024);
}
