// The --labels developer overlay: off by default, and it changes what is drawn when asked for.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "E2E.h"

namespace {

std::string bytes(const e2e::Run& run, const std::string& name) {
    std::ifstream in(run.folder + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EndToEnd, LabelsAreDrawnOnlyWhenAskedFor) {
    const char* script = "seed 1\nwait 4\nshot title.png\n";
    e2e::Run plain = e2e::play(script), again = e2e::play(script), labelled = e2e::play(script, {"--labels"});
    for (const e2e::Run* run : {&plain, &again, &labelled}) {
        ASSERT_EQ(run->status, 0) << run->output;
        ASSERT_TRUE(run->exists("title.png"));
    }
    EXPECT_EQ(bytes(plain, "title.png"), bytes(again, "title.png"));
    EXPECT_NE(bytes(plain, "title.png"), bytes(labelled, "title.png"));
}

}  // namespace
