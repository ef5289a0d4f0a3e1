// The program's command line as a newcomer meets it: help, refusals that say why and exit 2,
// a screenshot that cannot be written, and a quiet console unless asked.
#include <gtest/gtest.h>

#include "E2E.h"

namespace {
// Each test runs the program and judges it from outside, by its exit status and by text found in
// its output. A refused option or scenario line ends with status 2, a picture that cannot be
// written with 1, and help or a normal run with 0. Messages about a scenario carry its file name
// and line number.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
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
        {{"--headless", "--nope"}, "\"--nope\""},
        {{"--demo", "--headless", "--seconds", "1e9"}, "0 to 86400"},
    };
    for (const Case& c : cases) {
        e2e::Run run = e2e::runProgram(c.args);
        EXPECT_EQ(run.status, 2) << c.args.back();
        EXPECT_TRUE(has(run.output, c.says)) << run.output;
    }
    // Scripts passed as text are reported under the name scenario.txt with lines counted from 1,
    // so the bad second line below shows as scenario.txt:2.
    e2e::Run wait = e2e::play("wait 1e9\n");
    EXPECT_EQ(wait.status, 2);
    EXPECT_TRUE(has(wait.output, "scenario.txt:1:")) << wait.output;
    e2e::Run host = e2e::play("wait 0.1\nhost nosuchcallback\n");
    EXPECT_EQ(host.status, 2);
    EXPECT_TRUE(has(host.output, "scenario.txt:2: unknown host callback")) << host.output;
}

TEST(ProgramEdges, AScreenshotThatCannotBeWrittenSaysWhy) {
    e2e::Run folder = e2e::runProgram({"--headless", "--seconds", "0.1", "--shot", "."});
    EXPECT_EQ(folder.status, 1);
    EXPECT_TRUE(has(folder.output, "cannot write the screenshot \".\": it is a folder")) << folder.output;
    // /dev/null exists but is not a folder, so creating anything beneath it fails whatever rights
    // the user has.
    e2e::Run inFile = e2e::runProgram({"--headless", "--seconds", "0.1", "--shot", "/dev/null/x.png"});
    EXPECT_EQ(inFile.status, 1);
    EXPECT_TRUE(has(inFile.output, "cannot create the folder \"/dev/null\"")) << inFile.output;
    e2e::Run line = e2e::play("shot /dev/null/x.png\n");
    EXPECT_EQ(line.status, 1);
    EXPECT_TRUE(has(line.output, "scenario.txt:1: cannot write the screenshot")) << line.output;
}

TEST(ProgramEdges, HostCallsArePrintedOnlyWhenVerbose) {
    const char* script = "wait 2\ndump d.json\n";
    e2e::Run quiet = e2e::play(script);
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_FALSE(has(quiet.output, "host:")) << quiet.output;
    nlohmann::json d = quiet.dump("d.json");
    // Makes sure calls were made at all; with an empty list, the check for a quiet console above
    // would prove nothing.
    ASSERT_FALSE(d["host"].empty());
    // The calls must still reach the dumped log when --verbose is absent and the console stays
    // quiet.
    bool logged = false;
    for (const auto& line : d["log"]) logged = logged || has(line.get<std::string>(), "host:");
    EXPECT_TRUE(logged) << "the host calls left the log";

    e2e::Run verbose = e2e::play(script, {"--verbose"});
    ASSERT_EQ(verbose.status, 0) << verbose.output;
    EXPECT_TRUE(has(verbose.output, "host:")) << verbose.output;
}
