// A first start played through the program: title, the whole intro, the map, a place, its room.
#include <gtest/gtest.h>

#include "E2E.h"

using e2e::findNode;
using nlohmann::json;

namespace {

// Keeps only the names of playEffect calls, in the order the dump lists them, so background music
// never mixes with the effects a test compares.
std::vector<std::string> effectsOf(const json& dump) {
    std::vector<std::string> out;
    for (const auto& call : dump["audio"])
        if (call["call"] == "playEffect") out.push_back(call["file"].get<std::string>());
    return out;
}

}  // namespace

TEST(EndToEnd, FirstStartTellsTheStoryThenTheStreetLeadsToARoom) {
    e2e::Run run = e2e::play("../intro_to_room.txt");
    // Stops here on a bad exit, since the dumps read below may then never have been written.
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* shot : {"title.png", "intro.png", "intro_line2.png", "map.png", "room.png"})
        EXPECT_TRUE(run.exists(shot)) << shot;

    json intro = run.dump("intro.json");
    EXPECT_EQ(intro["scene"]["kind"], "hub");
    EXPECT_EQ(intro["scene"]["houseIndex"], 0);
    EXPECT_NE(findNode(intro["tree"], "skip"), nullptr);

    json map = run.dump("map.json");
    EXPECT_EQ(map["scene"]["houseIndex"], 5);
    EXPECT_NE(findNode(map["tree"], "#170"), nullptr);
    std::vector<std::string> narration;
    // Finding "chahua" at position 0 is a prefix test, so other effects in the log don't disturb
    // the check.
    for (const auto& file : effectsOf(map))
        if (file.rfind("chahua", 0) == 0) narration.push_back(file);
    // The whole list is compared, so a line that is missing, played twice or out of order fails.
    EXPECT_EQ(narration, (std::vector<std::string>{"chahua1.mp3", "chahua2.mp3", "chahua3.mp3", "chahua4.mp3",
                                                   "chahua5.mp3", "chahua6.mp3"}));

    json room = run.dump("room.json");
    EXPECT_EQ(room["scene"]["houseIndex"], 6);  // the DIY workshop
    EXPECT_EQ(room["scene"]["placeIndex"], 0);
    EXPECT_EQ(findNode(room["tree"], "ScrollView"), nullptr);  // the street is gone
    // The room's music must be the very last audio call; any sound logged after it would fail
    // this.
    EXPECT_EQ(room["audio"].back(), json({{"call", "playBackgroundMusic"}, {"file", "diy.mp3"}, {"loop", true}}));
    EXPECT_LT(room["state"]["GameOther"]["jiejingPosx"].get<double>(), 0);  // the street had drifted
}
