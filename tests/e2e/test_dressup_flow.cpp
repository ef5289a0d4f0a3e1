// The wardrobe played as a child plays it: greeted, dressed in one of each, then off to the map.
#include <gtest/gtest.h>

#include <functional>

#include "E2E.h"

using nlohmann::json;

// Plays one scripted visit from room 4 and checks it through four dumps: dressed, the fade while
// dressing, the goodbye and the map. Each dump is a snapshot of one moment, so a value such as the
// dress index is read again after the room change to show that it was kept.
TEST(EndToEnd, TheWardrobeDressesThePrincessInOneOfEachAndLeaves) {
    e2e::Run run = e2e::play("dressup_one_of_each.txt", {"--room", "4"});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* shot : {"greeting.png", "dressing.png", "hair_list.png", "dressed.png", "list_closed.png"})
        EXPECT_TRUE(run.exists(shot)) << shot;

    json dressed = run.dump("dressed.json");
    // A reference into the dump, so the dump must outlive it.
    const json& data = dressed["state"]["GameData"];
    EXPECT_EQ(data["HairIndex"], 2);
    EXPECT_EQ(data["EarringIndex"], 1);
    EXPECT_EQ(data["DressIndex"], 2);
    EXPECT_EQ(data["XiegengIndex"], 2);
    EXPECT_EQ(data["ZhuangshiIndex"], 1);
    EXPECT_EQ(dressed["state"]["GameOther"]["duihua"][6], 1);
    const json* panel = e2e::findNode(dressed["tree"], "dressup_ui1");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE((*panel)["visible"].get<bool>());

    // The bag's slots are still coming back from grey; the made-up face brings its own eyebrows.
    json fading = run.dump("fading.json");
    const json* upper = e2e::findNode(fading["tree"], "hair");  // the upper layer
    ASSERT_NE(upper, nullptr);
    for (const auto& slot : (*upper)["skeleton"]["slots"]) {
        // Only the two eyebrow slots matter. Their alpha, the fourth colour value, must be 0.
        if (slot["name"] != "meimao1" && slot["name"] != "meimao2") continue;
        EXPECT_EQ(slot["color"][3], 0) << slot["name"];
    }
    bool greyed = false;
    // A std::function, because the walk has to call itself by name.
    std::function<void(const json&)> walk = [&](const json& node) {
        if (node.contains("skeleton"))
            for (const auto& slot : node["skeleton"]["slots"])
                if (slot["name"] == "shouchi1") {
                    float red = slot["color"][0].get<float>();
                    // Both ends are excluded, so the dump must catch the slot partway: a red of
                    // 0.8 passes, while 0.65 or a full 1.0 fails.
                    greyed = red > 0.65f && red < 1.0f;
                }
        // A node without children yields an empty array, which ends the recursion there.
        for (const auto& child : node.value("children", json::array())) walk(child);
    };
    walk(fading["tree"]);
    EXPECT_TRUE(greyed);

    json closing = run.dump("closing.json");
    EXPECT_EQ(closing["state"]["GameOther"]["duihua"][7], 1);
    EXPECT_NE(e2e::findNode(closing["tree"], "dressup_duihua"), nullptr);
    // The list is hidden rather than removed: the node must still be found, with its visible flag
    // off.
    const json* list = e2e::findNode(closing["tree"], "dressup_ui1");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE((*list)["visible"].get<bool>());

    json map = run.dump("map.json");
    EXPECT_EQ(map["scene"]["houseIndex"], 5);
    EXPECT_EQ(map["state"]["GameData"]["DressIndex"], 2);  // the choices outlive the room
}
