// The DIY workshop played as a child plays it: greeted, one mask made from two petals, "yes" to
// the question, the princess's goodbye, then the spa.
#include <gtest/gtest.h>

#include "E2E.h"

using nlohmann::json;

namespace {
int childCount(const json& tree, const std::string& name) {
    const json* node = e2e::findNode(tree, name);
    return node ? static_cast<int>((*node)["children"].size()) : -1;
}
}  // namespace

TEST(EndToEnd, AChildMakesAMaskInTheWorkshopAndCarriesItToTheSpa) {
    e2e::Run run = e2e::play("diy_one_mask.txt", {"--room", "6"});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* shot : {"greeting.png", "petals.png", "pouring.png", "jar.png", "asked.png", "spa.png"})
        EXPECT_TRUE(run.exists(shot)) << shot;

    json table = run.dump("table.json");
    EXPECT_EQ(table["state"]["GameOther"]["duihua"][0], 1);
    EXPECT_EQ(childCount(table["tree"], "girl"), 0);  // she has walked out

    json crushed = run.dump("crushed.json");
    EXPECT_EQ(childCount(crushed["tree"], "huabanda"), 0);
    EXPECT_EQ(childCount(crushed["tree"], "huabansuipian_bowl"), 10);

    json paste = run.dump("paste.json");
    EXPECT_EQ(childCount(paste["tree"], "huabansuipian_bowl"), 0);
    const json* mint = e2e::findNode(paste["tree"], "gaoti5_bowl_diy");
    ASSERT_NE(mint, nullptr);
    EXPECT_EQ((*mint)["opacity"], 255);
    EXPECT_EQ(paste["state"]["GameOther"]["mianmos"], json::array({0, 0, 0, 0, 0, 0}));  // not in the jar yet

    json asked = run.dump("asked.json");
    EXPECT_EQ(asked["state"]["GameOther"]["mianmos"], json::array({0, 0, 0, 0, 1, 0}));
    EXPECT_NE(e2e::findNode(asked["tree"], "noclick"), nullptr);  // the question's shade

    json closing = run.dump("closing.json");
    EXPECT_EQ(closing["state"]["GameOther"]["duihua"][1], 1);
    EXPECT_NE(e2e::findNode(closing["tree"], "diy_duihua"), nullptr);

    json spa = run.dump("spa.json");
    EXPECT_EQ(spa["scene"]["houseIndex"], 3);
    EXPECT_EQ(spa["state"]["GameOther"]["mianmos"], json::array({0, 0, 0, 0, 1, 0}));
    EXPECT_FALSE(spa["state"]["GameOther"]["isFormSpa"].get<bool>());
}
