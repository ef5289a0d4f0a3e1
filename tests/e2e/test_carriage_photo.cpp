// The carriage workshop and the photo frame played through the program: a part put on, a photo
// written where the desktop host says, the finish button's bubble and the way to the flowers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "E2E.h"

using e2e::findNode;
using nlohmann::json;
namespace fs = std::filesystem;

// Plays one scripted run from room 8, then reads the dumps it left in the order the play reached
// them. The album folder has to be emptied and named in the environment before the play starts,
// because the check afterwards counts the photos found there.
TEST(EndToEnd, APartOnTheCarriageAPhotoInTheAlbumAndOnToTheFlowers) {
    fs::path pictures = fs::temp_directory_path() / ("carriage-photo-" + std::to_string(::getpid()));
    // A leftover photo from an earlier process with the same id would break the count of one. A
    // folder that doesn't exist is no error here.
    fs::remove_all(pictures);
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    e2e::Run run = e2e::play("carriage_photo.txt", {"--room", "8"});
    ASSERT_EQ(run.status, 0) << run.output;

    json applied = run.dump("applied.json");
    EXPECT_EQ(applied["state"]["GameData"]["ChuanglianIndex"], 1);
    const json* carriage = findNode(applied["tree"], "mache");
    ASSERT_NE(carriage, nullptr);
    EXPECT_EQ((*carriage)["skeleton"]["skin"], "pifu1");

    json saved = run.dump("saved.json");
    EXPECT_NE(findNode(saved["tree"], "printScreen"), nullptr);
    bool asked = false;
    // Once true it stays true, so the request may sit anywhere among the host calls.
    for (const auto& call : saved["host"]) asked = asked || call["method"] == "savePrintScreen";
    EXPECT_TRUE(asked) << saved["host"].dump();
    std::vector<fs::path> photos;
    for (const auto& entry : fs::recursive_directory_iterator(pictures))
        if (entry.path().extension() == ".png") photos.push_back(entry.path());
    // Fatal, because the next line indexes the first photo.
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_GT(fs::file_size(photos[0]), 10000u);

    json closed = run.dump("closed.json");
    EXPECT_EQ(findNode(closed["tree"], "printScreen"), nullptr);
    EXPECT_TRUE((*findNode(closed["tree"], "#1113"))["visible"].get<bool>());

    EXPECT_EQ(run.dump("bubble.json")["state"]["GameOther"]["duihua"][10], 1);
    EXPECT_EQ(run.dump("after.json")["scene"]["houseIndex"], 7);
    EXPECT_TRUE(run.exists("frame.png"));
    fs::remove_all(pictures);
}
