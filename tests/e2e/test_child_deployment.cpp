// The child-directed deployment ("ads": false, "parentalGate": true, "keepProgress": true)
// played through the program: a finished flower, the program ended, a new start in the carriage
// room showing the part won; then the photo's share waiting for a grown-up, refused and passed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "E2E.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name) {
    fs::path folder = fs::temp_directory_path() / ("quiltera-child-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The pack as it is, but for its deployment settings.
fs::path childPack() {
    fs::path folder = scratch("pack");
    for (const auto& entry : fs::directory_iterator(QT_PACK_DIR))
        if (entry.path().filename() != "deployment.json") fs::create_symlink(entry.path(), folder / entry.path().filename());
    std::ifstream in(fs::path(QT_PACK_DIR) / "deployment.json");
    std::string settings((std::istreambuf_iterator<char>(in)), {});
    settings = settings.substr(0, settings.rfind('}')) + R"(, "ads": false, "parentalGate": true, "keepProgress": true})";
    std::ofstream(folder / "deployment.json") << settings;
    return folder;
}

int calls(const json& dump, const std::string& method) {
    int n = 0;
    for (const auto& call : dump["host"]) n += call["method"] == method;
    return n;
}

// The carriage workshop opened, then the photo frame and its share button.
const std::string kCarriageThenShare =
    "wait 3\n"
    "dump kept.json\n"
    "tap 53 971\nwait 1.2\ntap 53 683\nwait 0.6\n"
    "tap 164 76\nwait 0.5\n"
    "dump gated.json\n";

}  // namespace

TEST(EndToEnd, AChildDirectedDeploymentKeepsThePartWonAndGatesTheShare) {
    fs::path pack = childPack();
    fs::path kept = scratch("data");
    e2e::Run flower = e2e::play("flower_to_carriage.txt",
                                {"--room", "7", "--seed", "4", "--assets", pack.string(), "--data", kept.string()});
    ASSERT_EQ(flower.status, 0) << flower.output;
    EXPECT_EQ(flower.dump("carriage.json")["state"]["GameOther"]["macheItems"][1], 1);
    ASSERT_TRUE(fs::exists(kept / "progress.json")) << flower.output;
    // Every later start begins from what the flower room left.
    for (const char* copy : {"again", "passed"}) fs::copy(kept, scratch(copy), fs::copy_options::recursive);
    fs::path again = fs::temp_directory_path() / ("quiltera-child-again-" + std::to_string(::getpid()));
    fs::path passed = fs::temp_directory_path() / ("quiltera-child-passed-" + std::to_string(::getpid()));
    fs::path empty = scratch("empty");

    const std::vector<std::string> carriage = {"--room", "8", "--seed", "4", "--assets", pack.string(), "--data"};
    auto with = [&carriage](const fs::path& data) {
        std::vector<std::string> args = carriage;
        args.push_back(data.string());
        return args;
    };
    e2e::Run fresh = e2e::play(kCarriageThenShare, with(empty));
    e2e::Run restarted = e2e::play(kCarriageThenShare + "tap 20 20\nwait 0.5\ndump refused.json\n", with(again));
    ASSERT_EQ(fresh.status, 0) << fresh.output;
    ASSERT_EQ(restarted.status, 0) << restarted.output;

    // The part won shows in the workshop's tray after the restart, and not on a fresh start.
    const char* wonPart = "chuanglian2_gongjulan.png";
    EXPECT_EQ(e2e::findNode(fresh.dump("kept.json")["tree"], wonPart), nullptr);
    json afterRestart = restarted.dump("kept.json");
    EXPECT_NE(e2e::findNode(afterRestart["tree"], wonPart), nullptr);
    EXPECT_EQ(afterRestart["state"]["GameOther"]["macheItems"][1], 1);
    EXPECT_NE(restarted.output.find("Progress: the kept progress in"), std::string::npos) << restarted.output;

    // Share waits for the gate; a tap beside it closes it with nothing handed over.
    json gated = restarted.dump("gated.json");
    const json* gate = e2e::findNode(gated["tree"], "parentalGate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(calls(gated, "sharePrintScreen"), 0);
    json refused = restarted.dump("refused.json");
    EXPECT_EQ(e2e::findNode(refused["tree"], "parentalGate"), nullptr);
    EXPECT_EQ(calls(refused, "sharePrintScreen"), 0);
    EXPECT_EQ(calls(refused, "showAdmobJNI") + calls(refused, "showChartBoostJNI"), 0);

    // The same start (same seed, same taps, same kept state) asks for the same words: a grown-up
    // reads them and taps their keys.
    std::string keys;
    for (int i = 1; i <= 3; ++i) {
        const json* word = e2e::findNode(gated["tree"], "gateWord" + std::to_string(i));
        ASSERT_NE(word, nullptr);
        std::string picture = (*word)["picture"];  // "gate_word_N.png"
        keys += "tapnode gateKey" + picture.substr(10, 1) + "\nwait 0.2\n";
    }
    e2e::Run grownUp = e2e::play(kCarriageThenShare + keys + "wait 0.5\ndump passed.json\n", with(passed));
    ASSERT_EQ(grownUp.status, 0) << grownUp.output;
    json done = grownUp.dump("passed.json");
    EXPECT_EQ(e2e::findNode(done["tree"], "parentalGate"), nullptr);
    EXPECT_EQ(calls(done, "sharePrintScreen"), 1) << done["host"].dump();

    for (const fs::path& p : {pack, kept, again, passed, empty}) fs::remove_all(p);
}

TEST(EndToEnd, ADataFolderThatIsMissingPlaysOnInMemoryWithOneLine) {
    fs::path pack = childPack();
    fs::path missing = scratch("gone") / "nothing-here";
    e2e::Run run = e2e::play("wait 1\ndump end.json\n", {"--room", "8", "--assets", pack.string(), "--data", missing.string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("progress is kept in memory only"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(missing));
    fs::remove_all(pack);
    fs::remove_all(missing.parent_path());
}
