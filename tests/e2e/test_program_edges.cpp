// The program's command line as a newcomer meets it: help, rooms by name, seeds, refusals that
// say why and exit 2, screenshots, asset folders, and a quiet console unless asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "E2E.h"

namespace {
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool logHas(const nlohmann::json& dump, const std::string& part) {
    for (const auto& line : dump["log"])
        if (has(line.get<std::string>(), part)) return true;
    return false;
}

// The first bytes of a file written in a run's folder.
std::string head(const e2e::Run& run, const std::string& name, size_t n) {
    std::ifstream in(std::filesystem::path(run.folder) / name, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    return bytes.substr(0, static_cast<size_t>(in.gcount()));
}
}  // namespace

TEST(ProgramEdges, HelpPrintsTheUsageAndSucceeds) {
    for (const char* flag : {"--help", "-h"}) {
        e2e::Run run = e2e::runProgram({flag});
        EXPECT_EQ(run.status, 0) << flag;
        EXPECT_TRUE(has(run.output, "usage: quiltera")) << run.output;
        EXPECT_TRUE(has(run.output, "--verbose")) << run.output;
    }
    // With --demo before it, --help prints a usage text of the demo's own.
    e2e::Run demo = e2e::runProgram({"--demo", "--help"});
    EXPECT_EQ(demo.status, 0);
    EXPECT_TRUE(has(demo.output, "usage: quiltera --demo")) << demo.output;
}

TEST(ProgramEdges, BadOptionsAreRefusedWithTheReasonAndStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--headless", "--seconds", "1e9"}, "at most 86400"},
        {{"--headless", "--seconds", "-1"}, "bad --seconds"},
        {{"--headless", "--seconds", "nan"}, "bad --seconds"},
        {{"--headless", "--size", "9000x100"}, "1 to 8192"},
        {{"--headless", "--room", "9"}, "0 to 8"},
        {{"--headless", "--room", "Spa"}, "a name: intro map diy spa makeup"},
        {{"--headless", "--room", "3x"}, "bad --room"},
        {{"--headless", "--seed", "4294967296"}, "bad --seed"},
        {{"--headless", "--seed", "-1"}, "bad --seed"},
        {{"--headless", "--seed", "1e3"}, "bad --seed"},
        {{"--headless", "--seed", " 7"}, "bad --seed"},
        {{"--headless", "--size", "99999999999x100"}, "1 to 8192"},
        {{"--headless", "--size", "768x1024x"}, "1 to 8192"},
        {{"--headless", "--size", "+768x1024"}, "1 to 8192"},
        {{"--headless", "--shot", "out.gif"}, ".png, .jpg or .jpeg"},
        {{"--headless", "--shot", "x.png", "--script", "s.txt"}, "--shot does not go with --script"},
        {{"--headless", "--seconds", "2", "--script", "s.txt"}, "--seconds does not go with --script"},
        {{"--headless", "--nope"}, "\"--nope\""},
        {{"--demo", "--headless", "--seconds", "1e9"}, "0 to 86400"},
    };
    for (const Case& c : cases) {
        e2e::Run run = e2e::runProgram(c.args);
        EXPECT_EQ(run.status, 2) << c.args.back();
        EXPECT_TRUE(has(run.output, c.says)) << run.output;
    }
    // The edges of what is allowed play.
    for (std::vector<std::string> args : {std::vector<std::string>{"--seed", "4294967295"}, {"--seed", "0"},
                                          {"--size", "1x8192"}, {"--size", "8192x1"}, {"--room", "8"}}) {
        std::string last = args.back();
        args.insert(args.begin(), {"--headless", "--seconds", "0"});
        e2e::Run run = e2e::runProgram(args);
        EXPECT_EQ(run.status, 0) << last << ": " << run.output;
    }
    e2e::Run wait = e2e::play("wait 1e9\n");
    EXPECT_EQ(wait.status, 2);
    EXPECT_TRUE(has(wait.output, "scenario.txt:1:")) << wait.output;
    e2e::Run host = e2e::play("wait 0.1\nhost nosuchcallback\n");
    EXPECT_EQ(host.status, 2);
    EXPECT_TRUE(has(host.output, "scenario.txt:2: unknown host callback")) << host.output;
}

TEST(ProgramEdges, AScreenshotThatCannotBeWrittenSaysWhy) {
    e2e::Run folder = e2e::runProgram({"--headless", "--seconds", "0.1", "--shot", "/tmp"});
    EXPECT_EQ(folder.status, 2);
    EXPECT_TRUE(has(folder.output, "bad --shot")) << folder.output;
    std::filesystem::create_directories("/tmp/qt_e2e_shot_folder.png");
    e2e::Run isFolder = e2e::runProgram({"--headless", "--seconds", "0.1", "--shot", "/tmp/qt_e2e_shot_folder.png"});
    EXPECT_EQ(isFolder.status, 1);
    EXPECT_TRUE(has(isFolder.output, "cannot write the screenshot \"/tmp/qt_e2e_shot_folder.png\": it is a folder"))
        << isFolder.output;
    std::filesystem::remove("/tmp/qt_e2e_shot_folder.png");
    e2e::Run inFile = e2e::runProgram({"--headless", "--seconds", "0.1", "--shot", "/dev/null/x.png"});
    EXPECT_EQ(inFile.status, 1);
    EXPECT_TRUE(has(inFile.output, "cannot create the folder \"/dev/null\"")) << inFile.output;
    e2e::Run line = e2e::play("shot /dev/null/x.png\n");
    EXPECT_EQ(line.status, 1);
    EXPECT_TRUE(has(line.output, "scenario.txt:1: cannot write the screenshot")) << line.output;
    e2e::Run gif = e2e::play("wait 0.1\nshot a.gif\n");
    EXPECT_EQ(gif.status, 2);
    EXPECT_TRUE(has(gif.output, "scenario.txt:2: \"a.gif\": a screenshot is a .png or .jpg file")) << gif.output;
}

TEST(ProgramEdges, AScreenshotIsAJpegOrAPngByItsName) {
    e2e::Run option = e2e::runProgram({"--headless", "--seconds", "0.1", "--shot", "x.jpg"});
    ASSERT_EQ(option.status, 0) << option.output;
    EXPECT_EQ(head(option, "x.jpg", 3), "\xFF\xD8\xFF");
    e2e::Run lines = e2e::play("wait 0.1\nshot a.JPEG\nshot b.png\n");
    ASSERT_EQ(lines.status, 0) << lines.output;
    EXPECT_EQ(head(lines, "a.JPEG", 3), "\xFF\xD8\xFF");
    EXPECT_EQ(head(lines, "b.png", 4), "\x89PNG");
}

TEST(ProgramEdges, RoomsAreOpenedByNameOrNumberAndHelpListsTheStreetInOrder) {
    e2e::Run help = e2e::runProgram({"--help"});
    size_t at = 0;
    for (const char* place : {"diy (6)", "spa (3)", "makeup (1)", "dressup (4)", "flower (7)", "show (2)"}) {
        size_t next = help.output.find(place);
        ASSERT_NE(next, std::string::npos) << place << "\n" << help.output;
        EXPECT_GT(next, at) << place << " is out of the street's order";
        at = next;
    }
    struct Case {
        const char* room;
        int houseIndex;
    } cases[] = {{"spa", 3}, {"3", 3}, {"carriage", 8}, {"map", 5}, {"intro", 0}, {"dressup", 4}};
    for (const Case& c : cases) {
        e2e::Run run = e2e::play("wait 0.5\ndump d.json\n", {"--room", c.room});
        ASSERT_EQ(run.status, 0) << c.room << ": " << run.output;
        EXPECT_EQ(run.dump("d.json")["scene"]["houseIndex"], c.houseIndex) << c.room;
    }
}

// The spa's bubble moves its mouth at random every 0.2 s, so the tree tells the generator's seed.
TEST(ProgramEdges, HeadlessPlayRepeatsWithoutASeedAndTheWindowPicksAFreshOneAndSaysIt) {
    const char* script = "wait 1.7\ndump d.json\n";
    auto tree = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--room", "spa"});
        e2e::Run run = e2e::play(script, args);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(has(run.output, "quiltera: seed")) << run.output;
        return run.dump("d.json")["tree"];
    };
    nlohmann::json first = tree({}), again = tree({});
    ASSERT_FALSE(first.is_null());
    EXPECT_EQ(first, again) << "two headless runs without --seed played differently";
    EXPECT_NE(tree({"--seed", "1"}), tree({"--seed", "3"})) << "the tree does not show the seed";

    // A window on SDL's dummy driver: no display needed.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) setenv("DISPLAY", ":qt-dummy", 1);
    const std::regex said("quiltera: seed ([0-9]+) \\(--seed \\1 plays this game again\\)");
    std::vector<std::string> seeds;
    for (int i = 0; i < 2; ++i) {
        e2e::Run window = e2e::runProgram({"--room", "spa", "--seconds", "0.2"});
        if (has(window.output, "built without SDL2")) GTEST_SKIP() << "a build with no window";
        ASSERT_EQ(window.status, 0) << window.output;
        ASSERT_FALSE(has(window.output, "running headless")) << window.output;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(window.output, m, said)) << window.output;
        seeds.push_back(m[1]);
    }
    EXPECT_NE(seeds[0], seeds[1]);
    e2e::Run given = e2e::runProgram({"--room", "spa", "--seconds", "0.2", "--seed", "7"});
    EXPECT_EQ(given.status, 0) << given.output;
    EXPECT_FALSE(has(given.output, "quiltera: seed")) << given.output;
}

TEST(ProgramEdges, ScriptsAndAssetFoldersThatCannotBePlayedAreRefusedAtStart) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("qt_e2e_refusals_" + std::to_string(getpid()));
    fs::create_directories(dir / "empty");
    std::ofstream(dir / "blank.txt") << "\n  \n";
    std::ofstream(dir / "comments.txt") << "# nothing but a comment\n";
    std::ofstream(dir / "plain") << "x";
    fs::create_directories(dir / "only");
    std::ofstream(dir / "only" / "deployment.json") << "{}";
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--script", dir.string()}, "is a folder, not a script"},
        {{"--script", "/dev/null"}, "holds no command"},
        {{"--script", (dir / "blank.txt").string()}, "holds no command"},
        {{"--script", (dir / "comments.txt").string()}, "holds no command"},
        {{"--script", (dir / "missing.txt").string()}, "cannot read the script"},
        {{"--headless", "--assets", (dir / "plain").string()}, "is a file, not a folder"},
        {{"--headless", "--assets", (dir / "empty").string()}, "holds none of the game's files"},
        {{"--headless", "--assets", (dir / "missing").string()}, "does not exist"},
    };
    for (const Case& c : cases) {
        e2e::Run run = e2e::runProgram(c.args);
        EXPECT_EQ(run.status, 2) << c.args.back() << ": " << run.output;
        EXPECT_TRUE(has(run.output, c.says)) << run.output;
    }
    // A folder with one of the game's files is a pack, however damaged: it plays and says what
    // it misses.
    e2e::Run only = e2e::runProgram({"--headless", "--seconds", "0.1", "--assets", (dir / "only").string()});
    EXPECT_EQ(only.status, 0) << only.output;
    EXPECT_TRUE(has(only.output, "Default.png")) << only.output;
    fs::remove_all(dir);
}

TEST(ProgramEdges, HostCallsAndDebugLinesArePrintedOnlyWhenVerbose) {
    // The carriage room traces its animation's start and end; its missing layout is a warning.
    const char* script = "wait 2\ndump d.json\n";
    const char* traces[] = {"host:", "start kaichang animation", "go kaichang animation"};
    e2e::Run quiet = e2e::play(script, {"--room", "carriage"});
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    nlohmann::json d = quiet.dump("d.json");
    ASSERT_FALSE(d["host"].empty());
    for (const char* trace : traces) {
        EXPECT_FALSE(has(quiet.output, trace)) << trace << " reached the terminal:\n" << quiet.output;
        EXPECT_TRUE(logHas(d, trace)) << trace << " left the log";
    }

    e2e::Run verbose = e2e::play(script, {"--room", "carriage", "--verbose"});
    ASSERT_EQ(verbose.status, 0) << verbose.output;
    for (const char* trace : traces) EXPECT_TRUE(has(verbose.output, trace)) << trace << "\n" << verbose.output;
}
