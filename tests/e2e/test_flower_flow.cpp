// The flower room played through the program: a first visit that finishes the hibiscus, wins
// the first curtain, spins the flower and takes its button on to the carriage room.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "E2E.h"

using nlohmann::json;

namespace {

const json& node(const json& dump, const std::string& name) {
    const json* found = e2e::findNode(dump["tree"], name);
    static const json none;
    return found ? *found : none;
}

int effects(const json& dump, const std::string& file) {
    int n = 0;
    for (const auto& call : dump["audio"]) n += call.value("call", "") == "playEffect" && call.value("file", "") == file;
    return n;
}

}  // namespace

TEST(EndToEnd, AFinishedFlowerWinsACarriagePartAndLeadsToTheCarriageRoom) {
    e2e::Run run = e2e::play("flower_to_carriage.txt", {"--room", "7", "--seed", "4"});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* shot : {"greeting.png", "outline.png", "half.png", "reward.png", "finished.png", "closing.png",
                             "carriage.png"})
        EXPECT_TRUE(run.exists(shot)) << shot;

    // The fairy talks through "shuohua" while her greeting plays.
    json greeting = run.dump("greeting.json");
    const json* fairy = nullptr;
    std::function<void(const json&)> seek = [&](const json& n) {
        if (n.value("type", "") == "SpineNode") fairy = &n;
        if (n.contains("children"))
            for (const auto& c : n["children"]) seek(c);
    };
    seek(greeting["tree"]);
    ASSERT_NE(fairy, nullptr);
    EXPECT_EQ((*fairy)["skeleton"]["tracks"][0]["animation"], "shuohua");

    json outline = run.dump("outline.json");
    EXPECT_TRUE(node(outline, "sangrancha")["visible"].get<bool>());
    EXPECT_FALSE(node(outline, "sangrancha1")["visible"].get<bool>());
    for (int line = 1; line <= 4; ++line) EXPECT_EQ(effects(outline, "5_1_" + std::to_string(line) + ".mp3"), 1) << line;

    json placed = run.dump("placed.json");
    for (int piece = 1; piece <= 10; ++piece) {
        const json& p = node(placed, "sangrancha" + std::to_string(piece));
        EXPECT_TRUE(p["visible"].get<bool>()) << piece;
        EXPECT_EQ(p["opacity"], 255) << piece;
        EXPECT_EQ(p["picture"], "sangrancha" + std::to_string(piece) + "_pin.png") << piece;
    }
    EXPECT_EQ(effects(placed, "tiedongxi.mp3"), 10);
    EXPECT_EQ(placed["state"]["GameOther"]["macheItems"][1], 1);
    EXPECT_EQ(placed["state"]["GameOther"]["macheIndexVector"], json::parse("[[0, 1]]"));

    // Turned by 5 x 20 / 5 under the finger, then by ten times the last step after it lifted.
    EXPECT_NEAR(node(run.dump("spun.json"), "sangrancha_1")["rotation"].get<float>(), 20, 0.01);
    EXPECT_NEAR(node(run.dump("spun_later.json"), "sangrancha_1")["rotation"].get<float>(), 220, 0.01);

    json carriage = run.dump("carriage.json");
    EXPECT_EQ(carriage["scene"]["houseIndex"], 8);
    EXPECT_EQ(effects(carriage, "getitem.mp3"), 1);
    for (int line = 1; line <= 3; ++line) EXPECT_EQ(effects(carriage, "5_2_" + std::to_string(line) + ".mp3"), 1) << line;
    EXPECT_EQ(carriage["state"]["GameOther"]["duihua"][9], 1);
    EXPECT_EQ(carriage["state"]["GameOther"]["macheItems"][1], 1);  // the carriage room reads the list itself
}
