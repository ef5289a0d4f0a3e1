// The makeup table played as a child would, through the program: every brush, every list, then
// "next", the farewell, the captured face and the interstitial back to the map, and that face
// worn in the wardrobe.
#include <gtest/gtest.h>

#include <algorithm>

#include "E2E.h"

using e2e::findNode;
using nlohmann::json;

namespace {

int count(const json& calls, const char* key, const std::string& value) {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const json& c) {
        return c.contains(key) && c[key] == value;
    }));
}

// The paint manager's part of a dump.
const json* findPaint(const json& node) {
    if (!node.is_object()) return nullptr;
    if (auto it = node.find("paint"); it != node.end()) return &*it;
    if (auto it = node.find("children"); it != node.end())
        for (const json& child : *it)
            if (const json* found = findPaint(child)) return found;
    return nullptr;
}

}  // namespace

TEST(EndToEnd, AChildMakesThePrincessUpAndLeavesThroughTheInterstitial) {
    e2e::Run run = e2e::play("makeup_table.txt", {"--room", "1"});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* shot : {"greeting.png", "painted.png", "lists.png", "made_up.png", "left.png"})
        EXPECT_TRUE(run.exists(shot)) << shot;

    json tray = run.dump("tray.json");
    EXPECT_EQ((*findNode(tray["tree"], "page"))["position"], json({0.0, 0.0}));  // the pages rolled in

    // Mid-stroke: the paint manager copies onto the foundation layer, stamps waiting.
    json stroke = run.dump("stroke.json");
    const json* paint = findPaint(stroke["tree"]);
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ((*paint)["mode"], "copy");
    EXPECT_TRUE((*paint)["target"].get<bool>());

    // Every layer was painted: it shows its canvas, no longer its blank picture.
    json painted = run.dump("painted.json");
    for (const char* layer : {"yanxian_kongbai_makeup", "eyebrows_kongbai", "eyelash_kongbai", "eyeshadow_kongbai",
                              "blush_kongbai", "mouth_kongbai", "mianzhuang_kongbai"}) {
        const json* node = findNode(painted["tree"], layer);
        ASSERT_NE(node, nullptr) << layer;
        EXPECT_EQ((*node)["picture"], "") << layer;
    }
    EXPECT_FALSE((*findPaint(painted["tree"]))["target"].get<bool>());  // every stroke ended

    json madeUp = run.dump("made_up.json");
    EXPECT_EQ(madeUp["scene"]["houseIndex"], 1);
    const json& data = madeUp["state"]["GameData"];
    EXPECT_EQ(data["HairIndex"], 2);
    EXPECT_EQ(data["EarringIndex"], 2);
    EXPECT_EQ(data["NecklaceIndex"], 3);
    EXPECT_EQ((*findNode(madeUp["tree"], "meitong"))["picture"], "eye3.png");
    EXPECT_FALSE(data["MakeUpRender"].get<bool>());
    EXPECT_TRUE((*findNode(madeUp["tree"], "#1113"))["visible"].get<bool>());  // the menu bar
    EXPECT_GE(count(madeUp["audio"], "file", "liftbutton.mp3"), 4);

    json farewell = run.dump("farewell.json");
    EXPECT_EQ(farewell["scene"]["houseIndex"], 1);
    EXPECT_EQ(count(farewell["host"], "method", "showAdmobInterstitialAdJNI"), 0);  // not before the bubble ends

    json left = run.dump("left.json");
    EXPECT_EQ(left["scene"]["houseIndex"], 5);
    EXPECT_TRUE(left["state"]["GameData"]["MakeUpRender"].get<bool>());
    EXPECT_EQ(count(left["host"], "method", "showAdmobInterstitialAdJNI"), 1);

    // On the map's wardrobe place: she wears the face made here.
    json dressup = run.dump("dressup.json");
    EXPECT_EQ(dressup["scene"]["houseIndex"], 4);
    const json* face = findNode(dressup["tree"], "face");
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE((*face)["visible"].get<bool>());
    EXPECT_EQ((*face)["size"], json({180.0, 200.0}));  // the captured face's picture
}
