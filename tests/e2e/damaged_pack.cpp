// The game on a damaged copy of its pack: pictures cut short, claiming 8192 x 8192, of 1 GiB or
// failing to read; layouts missing, garbage, of the wrong shape, of 100 000 sprites or of absurd
// positions; skeletons, atlases and particles that are garbage, skeletons of 200 000 keys; sound
// headers the mixer does not know; deployment settings of the wrong types. From the start and in every room a child's fingers play on it: the program plays
// through, says which file is wrong in a log line, and still writes its dump. Also the dump's
// text when a file name it echoes is not UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "E2E.h"
#include "monkey/Fingers.h"

namespace fs = std::filesystem;

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

enum class Damage { Truncated, Missing, Garbage, WrongShape, HugeClaim, Oversized, Unreadable, ManyNodes, FarPositions, ManyKeys };

// A PNG's size is in its first chunk; the claim is patched in and the chunk's checksum kept.
void claimSize(const fs::path& file, uint32_t w, uint32_t h) {
    std::ifstream in(file, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (b.size() < 33 || b.compare(12, 4, "IHDR") != 0) return;
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
    };
    put32(16, w), put32(20, h);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < 29; ++i) {
        crc ^= static_cast<uint8_t>(b[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    put32(29, ~crc);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << b;
}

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
        case Damage::HugeClaim: claimSize(file, 8192, 8192); break;
        case Damage::Oversized: fs::resize_file(file, 1ull << 30); break;  // sparse: no disk spent
        case Damage::Unreadable:
            // A file that stat calls regular and whose read fails, as on a failing card.
            fs::remove(file);
            fs::create_symlink("/proc/self/mem", file);
            break;
        case Damage::ManyNodes: {
            std::ofstream out(file, std::ios::trunc);
            out << R"({"version": 1, "root": {"name": "center", "children": [)";
            for (int i = 0; i < 100000; ++i) out << (i ? "," : "") << R"({"kind": "sprite", "file": "x.png"})";
            out << "]}}";
            break;
        }
        case Damage::FarPositions:
            std::ofstream(file, std::ios::trunc)
                << R"({"version": 1, "root": {"name": "center", "children": [{"name": "far", "position": [1e308, -1e308]}]}})";
            break;
        case Damage::ManyKeys: {
            // The skeleton as it was, with one more animation of 200 000 keys.
            std::ifstream in(file);
            nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in, nullptr, false);
            in.close();
            if (doc.is_discarded() || !doc.contains("bones") || doc["bones"].empty()) return;
            nlohmann::ordered_json keys = nlohmann::ordered_json::array();
            for (int i = 0; i < 200000; ++i) keys.push_back({{"time", i * 0.01}, {"angle", i % 360}});
            doc["animations"]["endless"]["bones"][doc["bones"][0]["name"].get<std::string>()]["rotate"] = keys;
            std::ofstream(file, std::ios::trunc) << doc.dump();
            break;
        }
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
    {5, {{"jiejing.csb", Damage::ManyNodes}}},  // and its carriage's atlas names a page that is not UTF-8 (below)
    {6, {{"bg_diy.csb", Damage::Missing}, {"diy.csb", Damage::FarPositions}}},
    {7, {{"bg_huaduo.csb", Damage::Garbage}, {"huaduo.csb", Damage::WrongShape}}},
    {8, {{"bg_mache.csb", Damage::Missing}, {"mache_ui.csb", Damage::Unreadable}}},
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
            // A known atlas of garbage starts with a field, so the log names the atlas whatever
            // bytes follow (garbage may otherwise read as a page name).
            if (ext == ".atlas" && it->second == Damage::Garbage) {
                std::ifstream in(file, std::ios::binary);
                std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                in.close();
                std::ofstream(file, std::ios::binary | std::ios::trunc) << "format: none\n" << bytes;
            }
            continue;
        }
        bool skeleton = ext == ".json" && fs::exists(fs::path(file).replace_extension(".atlas"));
        int n = seen[skeleton ? "skeleton" : ext]++;
        if (ext == ".png" || ext == ".jpg") {
            // Half cut short; of the others a few claim 8192 x 8192, are 1 GiB or fail to read. Pictures
            // take no seed from the shared count: one added to the pack must not change every
            // garbage after it.
            static const Damage kinds[] = {Damage::Truncated, Damage::HugeClaim, Damage::Truncated, Damage::Oversized,
                                           Damage::Truncated, Damage::Unreadable};
            if (n % 2 == 0 || n % 10 < 6) damage(file, kinds[n % 6], 1000003u + static_cast<unsigned>(n));
        } else if (ext == ".csb") {
            static const Damage kinds[] = {Damage::Missing, Damage::Garbage, Damage::WrongShape, Damage::ManyNodes,
                                           Damage::FarPositions, Damage::Unreadable};
            damage(file, kinds[n % 6], seed++);
        } else if (skeleton) {
            // A third of the skeletons are garbage, a third have a garbage atlas, a third 200 000 keys;
            // one whose atlas is damaged on purpose is left to show it.
            if (chosen.count(fs::path(file).replace_extension(".atlas").filename().string())) continue;
            if (n % 3 == 2) damage(file, Damage::ManyKeys, seed++);
            else damage(n % 3 == 0 ? file : fs::path(file).replace_extension(".atlas"), Damage::Garbage, seed++);
        } else if (ext == ".mp3" || ext == ".wav") {
            if (n % 3 == 0) damage(file, Damage::Garbage, seed++);
            else if (n % 3 == 1) std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string("RIFV\xc0\x20\x10\x00\x44\xac\x7f", 11);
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
        EXPECT_TRUE(logHas(entered, std::string(field) + " in \"deployment.json\" is not text") ||
                    logHas(end, std::string(field) + " in \"deployment.json\" is not text"))
            << field;
    EXPECT_TRUE(logHas(entered, "\"ads\" in \"deployment.json\" is not true or false") ||
                logHas(end, "\"ads\" in \"deployment.json\" is not true or false"));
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

// Not a check: with QT_DAMAGED_PACK=DIR it writes the damaged pack there, for the monkey's long
// run on it (scripts/monkey.sh --assets DIR).
TEST(DamagedPackCopy, WrittenWhereAsked) {
    const char* to = std::getenv("QT_DAMAGED_PACK");
    if (!to) GTEST_SKIP() << "QT_DAMAGED_PACK is not set";
    fs::remove_all(to);
    damagedPack(to);
}

}  // namespace
