// The game on a damaged copy of its pack: pictures cut short, layouts missing, garbage or of the
// wrong shape, skeletons, atlases and particles that are garbage, deployment settings of the
// wrong types. From the start and in every room a child's fingers play on it: the program plays
// through, says which file is wrong in a log line, and still writes its dump. Also the dump's
// text when a file name it echoes is not UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "E2E.h"
#include "monkey/Fingers.h"

namespace fs = std::filesystem;

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

enum class Damage { Truncated, Missing, Garbage, WrongShape };

std::string garbage(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(random() & 0xFF);
    return out;
}

void damage(const fs::path& file, Damage how, uint32_t seed) {
    std::string ext = file.extension().string();
    switch (how) {
        case Damage::Truncated: fs::resize_file(file, fs::file_size(file) / 2); break;
        case Damage::Missing: fs::remove(file); break;
        case Damage::Garbage: std::ofstream(file, std::ios::binary | std::ios::trunc) << garbage(700, seed); break;
        case Damage::WrongShape:
            if (ext == ".csb")
                std::ofstream(file, std::ios::trunc) << R"({"version": "one", "root": {"name": 5, "size": "big",)"
                                                     << R"( "children": {"kind": [1, 2]}, "position": [null]}})";
            else if (ext == ".plist")
                std::ofstream(file, std::ios::trunc)
                    << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>duration</key><string>long</string>"
                       "<key>maxParticles</key><real>1e30</real><key>textureFileName</key><integer>3</integer>"
                       "<key>emitterType</key><real>-7</real></dict></plist>\n";
            else
                std::ofstream(file, std::ios::trunc) << R"({"skeleton": 3, "bones": {"root": "x"}, "slots": [7]})";
            break;
    }
}

// Files each start is known to read, damaged on purpose, with what its log must name.
struct Known {
    const char* file;
    Damage how;
};
const std::map<int, std::vector<Known>> kKnown = {
    {-1, {{"kaichang_renwu.json", Damage::Garbage}, {"kaichang_beijinghou.atlas", Damage::Garbage}}},
    {0, {{"chahua1.csb", Damage::Missing}, {"chahua_duihua.csb", Damage::Garbage}}},
    {1, {{"bg_makeup.csb", Damage::Missing}, {"makeup.csb", Damage::Garbage}}},
    {2, {{"show.csb", Damage::WrongShape}}},
    {3, {{"bg_mask.csb", Damage::Garbage}, {"mask.csb", Damage::Missing}}},
    {4, {{"bg_dressup.csb", Damage::WrongShape}}},
    {5, {}},  // the map: its carriage's atlas names a page that is not UTF-8 (below)
    {6, {{"bg_diy.csb", Damage::Missing}}},
    {7, {{"bg_huaduo.csb", Damage::Garbage}, {"huaduo.csb", Damage::WrongShape}}},
    {8, {{"bg_mache.csb", Damage::Missing}}},
};

// The pack copied into `to` and damaged: the known files as the table says, every other file of
// each kind in turn one way or another, so that every room meets every kind of damage.
void damagedPack(const fs::path& to) {
    fs::copy(QT_PACK_DIR, to, fs::copy_options::recursive);
    std::map<std::string, Damage> chosen;
    for (const auto& [start, files] : kKnown)
        for (const Known& k : files) chosen[k.file] = k.how;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(to))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::map<std::string, int> seen;  // files of each kind so far
    uint32_t seed = 1;
    for (const fs::path& file : files) {
        std::string name = file.filename().string(), ext = file.extension().string();
        if (name == "deployment.json" || name == "mache.atlas" || name == "mache.json" || name.front() == '.') continue;
        if (auto it = chosen.find(name); it != chosen.end()) {
            damage(file, it->second, seed++);
            continue;
        }
        bool skeleton = ext == ".json" && fs::exists(fs::path(file).replace_extension(".atlas"));
        int n = seen[skeleton ? "skeleton" : ext]++;
        if (ext == ".png" || ext == ".jpg") {
            // Cutting takes no seed: a picture added to the pack must not change every garbage after it.
            if (n % 2 == 0) damage(file, Damage::Truncated, 0);
        } else if (ext == ".csb") {
            damage(file, n % 3 == 0 ? Damage::Missing : n % 3 == 1 ? Damage::Garbage : Damage::WrongShape, seed++);
        } else if (skeleton) {
            // Half the skeletons are garbage; the other half have a garbage atlas.
            damage(n % 2 == 0 ? file : fs::path(file).replace_extension(".atlas"), Damage::Garbage, seed++);
        } else if (ext == ".plist") {
            damage(file, n % 2 == 0 ? Damage::Garbage : Damage::WrongShape, seed++);
        }
    }
    std::ofstream(to / "deployment.json", std::ios::trunc)
        << R"({"adcolonyid": 5, "appname": ["Quiltera"], "UACode": null, "cbid": {"id": 1}, "ads": "yes"})";
    // One byte that is not UTF-8 in the carriage's page name.
    std::ifstream in(to / "mache.atlas");
    std::string atlas((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    size_t page = atlas.find(".png");
    ASSERT_NE(page, std::string::npos);
    atlas.insert(page, "\xD8");
    std::ofstream(to / "mache.atlas", std::ios::trunc | std::ios::binary) << atlas;
}

bool logHas(const nlohmann::json& dump, const std::string& part) {
    for (const auto& line : dump["log"])
        if (line.get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

class DamagedPack : public ::testing::TestWithParam<int> {};

TEST_P(DamagedPack, EveryDamagedFileMetIsNamedInTheLogAndTheGamePlaysOn) {
    const int start = GetParam();
    fs::path pack = fs::temp_directory_path() / ("qt_damaged_pack_" + std::to_string(getpid()));
    fs::remove_all(pack);
    damagedPack(pack);
    if (HasFatalFailure()) return;
    std::vector<std::string> args = {"--assets", pack.string(), "--size", "1080x1920"};
    if (start >= 0) args.insert(args.end(), {"--room", std::to_string(start)});
    uint32_t seed = 500 + static_cast<uint32_t>(start + 1);
    std::string script = "wait 2\ndump entered.json\n" +
                         monkey::scenarioText(seed, monkey::childGestures(seed, 120, 1080, 1920), "end.json");
    e2e::Run run = e2e::play(script, args);
    fs::remove_all(pack);
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    nlohmann::json entered = run.dump("entered.json"), end = run.dump("end.json");
    ASSERT_TRUE(entered.is_object() && end.is_object()) << "the dumps are not JSON";

    for (const Known& k : kKnown.at(start)) EXPECT_TRUE(logHas(entered, k.file)) << k.file << " is not named in the log";
    if (start == 5) {
        EXPECT_TRUE(logHas(entered, kReplacement + ".png")) << "the page name that is not UTF-8";
    }
    // The settings are read on first use, which may come late: each wrong-typed field by name.
    for (const char* field : {"\"adcolonyid\"", "\"appname\"", "\"UACode\"", "\"cbid\""})
        EXPECT_TRUE(logHas(end, std::string(field) + " in \"deployment.json\" is not text")) << field;
    EXPECT_TRUE(logHas(end, "\"ads\" in \"deployment.json\" is not true or false"));
    EXPECT_GT(end["frames"].get<int>(), entered["frames"].get<int>());
}

INSTANTIATE_TEST_SUITE_P(FromTheStartAndEveryRoom, DamagedPack, ::testing::Range(-1, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param < 0 ? std::string("start") : "room" + std::to_string(info.param);
                         });

TEST(DumpText, AScreenshotNameThatIsNotUtf8IsDumpedCleaned) {
    e2e::Run run = e2e::play("wait 0.1\nshot caf\xD8.png\ndump d.json\n");
    ASSERT_EQ(run.status, 0) << run.output;
    nlohmann::json dump = run.dump("d.json");
    ASSERT_TRUE(dump.is_object()) << "the dump is not JSON";
    EXPECT_TRUE(logHas(dump, "screenshot written to caf" + kReplacement + ".png"));
    EXPECT_TRUE(run.exists("caf\xD8.png"));  // the file itself keeps the name it was given
}

}  // namespace
