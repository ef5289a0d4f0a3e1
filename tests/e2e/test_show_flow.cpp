// From the carriage workshop to the show and a photo of it, played through the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>

#include "E2E.h"

using e2e::findNode;
using nlohmann::json;

namespace {

// One scenario is started in room 8 and followed through its dumps: the map, the carriage
// arriving, the show, its effects, the end of the play and the photo. The helpers read the dumped
// node tree, picking out a skeleton's slot, the animation on track 0 and the active flags of
// particle systems. Pointers into a dump come back from the lookups, so that dump has to outlive
// them.
const json* slot(const json& skeleton, const std::string& name) {
    for (const auto& s : skeleton["skeleton"]["slots"])
        if (s["name"] == name) return &s;
    return nullptr;
}

// Gives an empty string when nothing plays on track 0, which then fails the comparison with an
// animation name.
std::string track0(const json& skeleton) {
    for (const auto& t : skeleton["skeleton"]["tracks"])
        if (t["track"] == 0) return t["animation"];
    return "";
}

// Collects the active flags in tree order, parents before children. Particle systems at a position
// other than exactly 384, 1024 are left out.
std::vector<bool> effectsActive(const json& tree) {
    std::vector<bool> out;
    // A std::function, because the lambda needs a name it can call itself by.
    std::function<void(const json&)> walk = [&](const json& n) {
        if (n["type"] == "ParticleSystem" && n["position"] == json({384.0, 1024.0})) out.push_back(n["active"]);
        for (const auto& c : n.value("children", json::array())) walk(c);
    };
    walk(tree);
    return out;
}

}  // namespace

TEST(EndToEnd, TheDecoratedCarriageBringsThePrincessToTheShowAndAPhotoIsKept) {
    e2e::Run run = e2e::play("carriage_to_show.txt", {"--room", "8"});
    ASSERT_EQ(run.status, 0) << run.output;

    EXPECT_EQ(run.dump("map.json")["scene"]["houseIndex"], 5);
    json arriving = run.dump("arriving.json");
    ASSERT_EQ(arriving["scene"]["houseIndex"], 2);
    const json* mache = findNode(arriving["tree"], "macheNode");
    ASSERT_NE(mache, nullptr);
    EXPECT_EQ(track0(*mache), "donghua2");
    EXPECT_EQ((*findNode(arriving["tree"], "girlNode"))["opacity"], 0);

    json show = run.dump("show.json");
    // Looked up again, as the earlier pointer leads into the arriving dump.
    mache = findNode(show["tree"], "macheNode");
    EXPECT_EQ(track0(*mache), "donghua3");
    EXPECT_EQ((*mache)["position"], json({-100.0, 209.0}));
    // The dump names attachments, not the skin they come from: the stored choices say what was put on.
    EXPECT_EQ(show["state"]["GameData"]["ChelunIndex"], 2);
    EXPECT_EQ(show["state"]["GameData"]["DressIndex"], 3);
    const json* girl = findNode(show["tree"], "girlNode");
    EXPECT_EQ((*girl)["opacity"], 255);
    const json* brow = slot(*findNode(show["tree"], "hair"), "meimao1");
    ASSERT_NE(brow, nullptr);
    EXPECT_EQ((*brow)["color"][3], 1);  // no captured face: her own eyebrows
    EXPECT_EQ(effectsActive(show["tree"]), std::vector<bool>(6, false));

    json effects = run.dump("effects.json");
    // Six effects in tree order, with the second one alone running.
    EXPECT_EQ(effectsActive(effects["tree"]), (std::vector<bool>{false, true, false, false, false, false}));

    json played = run.dump("played.json");
    // The boy ends at x = 2 * 768 + 80 = 1616; the scale of -1 below mirrors the girl
    // horizontally.
    EXPECT_EQ((*findNode(played["tree"], "boyNode"))["position"], json({2 * 768.0 + 80, 512.0}));
    EXPECT_EQ((*findNode(played["tree"], "girlNode"))["scale"], json({-1.0, 1.0}));

    json photo = run.dump("photo.json");
    EXPECT_NE(findNode(photo["tree"], "printScreen"), nullptr);
    if (!std::getenv("XDG_PICTURES_DIR")) {  // else the desktop host writes there, not in the run folder
        namespace fs = std::filesystem;
        fs::path album = fs::path(run.folder) / "Pictures" / "Quiltera";
        int pictures = 0;
        for (const auto& entry : fs::directory_iterator(album)) pictures += entry.path().extension() == ".png";
        EXPECT_EQ(pictures, 1);
    }
}
