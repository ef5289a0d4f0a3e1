// A child-directed deployment ("ads": false in deployment.json) played through the program: the
// rooms ask the host for no banner and no interstitial; the default pack asks for both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "E2E.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The pack as it is, but for its deployment settings.
fs::path packWithSettings(const std::string& extra) {
    fs::path folder = fs::temp_directory_path() / ("quiltera-deploy-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(QT_PACK_DIR))
        if (entry.path().filename() != "deployment.json") fs::create_symlink(entry.path(), folder / entry.path().filename());
    std::ifstream in(fs::path(QT_PACK_DIR) / "deployment.json");
    std::string settings((std::istreambuf_iterator<char>(in)), {});
    settings = settings.substr(0, settings.rfind('}')) + extra + "}";
    std::ofstream(folder / "deployment.json") << settings;
    return folder;
}

int adCalls(const json& dump) {
    int n = 0;
    for (const auto& call : dump["host"]) {
        std::string m = call["method"];
        n += m == "showAdmobJNI" || m == "hideAdmobJNI" || m == "showChartBoostJNI" || m == "showAdmobInterstitialAdJNI";
    }
    return n;
}

}  // namespace

TEST(EndToEnd, ADeploymentWithoutAdsAsksTheHostForNone) {
    const std::string spaAndBack = "wait 2\nkey back\nwait 2\ndump after.json\n";
    e2e::Run usual = e2e::play(spaAndBack, {"--room", "3"});
    ASSERT_EQ(usual.status, 0) << usual.output;
    EXPECT_GE(adCalls(usual.dump("after.json")), 3);  // banner and interstitial in the spa, the map's banner

    fs::path pack = packWithSettings(", \"ads\": false");
    e2e::Run quiet = e2e::play(spaAndBack, {"--room", "3", "--assets", pack.string()});
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    json after = quiet.dump("after.json");
    EXPECT_EQ(adCalls(after), 0) << after["host"].dump();
    EXPECT_EQ(after["scene"]["houseIndex"], 5);

    fs::path odd = packWithSettings(", \"ads\": \"no\"");
    e2e::Run wrong = e2e::play(spaAndBack, {"--room", "3", "--assets", odd.string()});
    EXPECT_NE(wrong.output.find("\"ads\" in \"deployment.json\" is not true or false"), std::string::npos) << wrong.output;
    EXPECT_GE(adCalls(wrong.dump("after.json")), 3);
    fs::remove_all(pack);
    fs::remove_all(odd);
}
