// The program's start-up, the hub build and the room switch, as a player would see them.
#include <gtest/gtest.h>

#include <functional>

#include "E2E.h"

using e2e::findNode;
using nlohmann::json;

namespace {

// Gives the children of the root's first child as (tag, z) pairs in dump order, so that one vector
// comparison checks which nodes exist, their depth and their sequence. The menu bar, for instance,
// comes out as {1113, 10}.
std::vector<std::pair<int, int>> hubChildren(const json& dump) {
    std::vector<std::pair<int, int>> out;
    const json* hub = &dump["tree"]["children"][0];
    for (const auto& child : (*hub)["children"]) out.emplace_back(child["tag"].get<int>(), child["z"].get<int>());
    return out;
}

}  // namespace

// The two dumps stand on either side of the change from logo to title; the waiting itself is done
// by the script.
TEST(EndToEnd, TheSplashLastsOnePointFiveSeconds) {
    e2e::Run run = e2e::play("splash.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.dump("before.json")["scene"]["kind"], "logo");
    EXPECT_EQ(run.dump("after.json")["scene"]["kind"], "title");
    EXPECT_EQ(run.dump("before.json")["host"][0]["method"], "hideAdmobJNI");  // the splash hides the banner
}

// Follows one switch from room 3 to room 5 through dumps taken before, during and after the
// loading picture.
TEST(EndToEnd, RoomThreeBuildsTheHubAndSwitchesToTheMapBehindTheLoadingPicture) {
    e2e::Run run = e2e::play("room_switch.txt", {"--room", "3"});
    ASSERT_EQ(run.status, 0) << run.output;
    // Listed by rising z, which puts 1112 ahead of 1111. The same list is used before and after
    // the switch, so the new room must have the same five children.
    const std::vector<std::pair<int, int>> five{{1110, 0}, {1112, 1}, {1111, 2}, {1113, 10}, {1114, 11}};

    json built = run.dump("built.json");
    EXPECT_EQ(built["scene"]["kind"], "hub");
    EXPECT_EQ(built["scene"]["houseIndex"], 3);
    EXPECT_EQ(hubChildren(built), five);
    // The whole object is compared, so an extra or missing key fails as well as a wrong file.
    EXPECT_EQ(built["audio"][0], json({{"call", "playBackgroundMusic"}, {"file", "diy.mp3"}, {"loop", true}}));

    json loading = run.dump("loading.json");
    const json* picture = findNode(loading["tree"], "setloading");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ((*picture)["z"], 100);
    EXPECT_EQ((*picture)["globalZ"], 50);
    // The room number has already changed to 5 while the loading picture is still up, so the
    // number alone doesn't show that the switch is over.
    EXPECT_EQ(loading["scene"]["houseIndex"], 5);
    EXPECT_FALSE((*findNode(loading["tree"], "#1113"))["visible"].get<bool>());  // the menu bar is hidden
    EXPECT_NE(findNode(run.dump("still.json")["tree"], "setloading"), nullptr);

    json switched = run.dump("switched.json");
    EXPECT_EQ(findNode(switched["tree"], "setloading"), nullptr);
    EXPECT_EQ(hubChildren(switched), five);
    // Taking the last call also proves that no other sound call followed the map's music before
    // this dump.
    EXPECT_EQ(switched["audio"].back(), json({{"call", "playBackgroundMusic"}, {"file", "select.mp3"}, {"loop", true}}));
    EXPECT_TRUE(run.exists("switched.png"));
}

TEST(EndToEnd, ABadScriptLineStopsTheRunWithItsLineNumber) {
    e2e::Run run = e2e::play("wait 1\ntap 10\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("scenario.txt:2:"), std::string::npos) << run.output;
}

TEST(EndToEnd, ADumpHoldsTheStateTheDesignNames) {
    e2e::Run run = e2e::play("wait 0.5\ndump d.json\n", {"--room", "5"});
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    for (const char* key : {"scene", "tree", "audio", "host", "log", "state"}) EXPECT_TRUE(d.contains(key)) << key;
    // Checked on the root node only.
    for (const char* key : {"name", "tag", "type", "visible", "opacity", "color", "position", "world", "size", "scale",
                            "rotation", "z", "children"})
        EXPECT_TRUE(d["tree"].contains(key)) << key;
    EXPECT_EQ(d["tree"]["children"][0]["type"], "GameScene");
    EXPECT_TRUE(d["state"]["GameOther"]["isMenuTouch"].get<bool>());
    EXPECT_TRUE(d["state"]["StartScene"]["isSound"].get<bool>());
}

TEST(EndToEnd, TheBackgroundStopsTheClockAndPausesTheSound) {
    e2e::Run run = e2e::play("wait 0.5\nbackground\nwait 2\ndump away.json\nforeground\nwait 0.5\ndump back.json\n",
                             {"--room", "6"});
    ASSERT_EQ(run.status, 0) << run.output;
    json away = run.dump("away.json"), back = run.dump("back.json");
    // Half a second gives 30 frames, so 60 run per second. Had the two seconds away counted, this
    // would be 150; the half second after the return brings the total to 60.
    EXPECT_EQ(away["frames"], 30);  // no frame ran while away
    EXPECT_TRUE(away["audioState"]["music"]["paused"].get<bool>());
    EXPECT_EQ(back["frames"], 60);
    EXPECT_FALSE(back["audioState"]["music"]["paused"].get<bool>());
}

TEST(EndToEnd, ADumpShowsPicturesSkeletonSlotsAndTracks) {
    e2e::Run run = e2e::play("wait 1\ndump d.json\n", {"--room", "0"});
    ASSERT_EQ(run.status, 0) << run.output;
    json d = run.dump("d.json");
    // These point into the dump, which must stay alive and unchanged while they are used.
    std::vector<const json*> sprites, skeletons;
    std::function<void(const json&)> walk = [&](const json& n) {
        // A node can carry an empty picture name, as a painted makeup layer does, so having the
        // key is not enough.
        if (n.contains("picture") && !n["picture"].get<std::string>().empty()) sprites.push_back(&n);
        if (n.contains("skeleton")) skeletons.push_back(&n);
        // Relies on every node having a children array, even an empty one, since a lookup on a
        // const object can't add a missing key.
        for (const auto& c : n["children"]) walk(c);
    };
    walk(d["tree"]);
    // The emptiness checks are fatal because the lines after them index the first element.
    ASSERT_FALSE(sprites.empty());
    EXPECT_NE((*sprites[0])["picture"].get<std::string>().find(".png"), std::string::npos);
    ASSERT_FALSE(skeletons.empty());
    const json& sk = (*skeletons[0])["skeleton"];
    EXPECT_TRUE(sk.contains("skin"));
    ASSERT_FALSE(sk["slots"].empty());
    EXPECT_TRUE(sk["slots"][0]["name"].is_string());
    EXPECT_EQ(sk["slots"][0]["color"].size(), 4u);  // with alpha
    // At least one track means the skeleton has an animation set at the moment of the dump.
    ASSERT_FALSE(sk["tracks"].empty());
    EXPECT_TRUE(sk["tracks"][0]["animation"].is_string());
    EXPECT_TRUE(sk["tracks"][0]["track"].is_number_integer());
}
