// The spa as a child plays it, through the program: the greeting, every treatment on every page,
// the farewell and the map, with a picture before and after.
#include <gtest/gtest.h>

#include "E2E.h"

using nlohmann::json;

TEST(EndToEnd, ThePrincessGetsTheWholeSpaTreatmentAndTheMapResetsIt) {
    e2e::Run run = e2e::play("spa_treatment.txt", {"--room", "3"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.exists("before.png"));
    EXPECT_TRUE(run.exists("after.png"));
    const json spa = run.dump("after.json")["state"]["GameOther"];
    for (const char* done : {"spaToufa", "spaMianmo", "spaYandai", "spaHaitou", "spaQueban"})
        EXPECT_TRUE(spa[done].get<bool>()) << done;
    for (const char* list : {"spaFengci", "spaFengci2", "spaZamei"})
        for (const auto& flag : spa[list]) EXPECT_EQ(flag, 1) << list;
    const json end = run.dump("end.json");
    EXPECT_EQ(end["scene"]["houseIndex"], 5);
    EXPECT_FALSE(end["state"]["GameOther"]["spaToufa"].get<bool>());
}
