// Stored choices an earlier room (or a damaged save) left at values no list has: the rooms that
// dress a character or the carriage from them pick nothing for them and play on.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "E2E.h"

namespace {

const char* const kChoices[] = {"HairIndex", "HatIndex", "NecklaceIndex", "EarringIndex", "DressIndex",
                                "ShangyiIndex", "KuziIndex", "ZhuangshiIndex", "XiegengIndex", "ChuanglianIndex",
                                "CheshenIndex", "ChedingIndex", "ChediIndex", "ChelunIndex"};

}  // namespace

TEST(StoredChoices, RoomsThatReadThemPlayOnWithEveryChoiceAtAnEdge) {
    // makeup, show, dress-up and the map (the carriage on the street) read the stored choices.
    const int rooms[] = {1, 2, 4, 5};
    const long long values[] = {INT_MAX, INT_MIN, -1, 1000, 1};  // 1: a choice every list has
    for (int room : rooms)
        for (long long value : values) {
            SCOPED_TRACE(testing::Message() << "room " << room << ", every choice " << value);
            std::string script;
            for (const char* choice : kChoices) script += "set GameData." + std::string(choice) + " " + std::to_string(value) + "\n";
            script += "wait 1\ntap 384 512\nwait 1\ndump d.json\n";
            e2e::Run run = e2e::play(script, {"--room", std::to_string(room)});
            ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
            EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
            nlohmann::json dump = run.dump("d.json");
            EXPECT_EQ(dump["scene"]["houseIndex"], room);
            EXPECT_EQ(dump["state"]["GameData"]["DressIndex"], value);
        }
}
