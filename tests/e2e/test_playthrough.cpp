// One child's whole play-through from a fresh start, every room in turn, each played to its end:
// what every step leaves behind (flags, stored choices, the captured face, the carriage part, the
// photo) and a screenshot of every stage.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "E2E.h"

using e2e::findNode;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// One scripted run of the program is played for the suite, and the tests then read the JSON dumps,
// screenshots and photo it left behind. The fixture owns that run and a photo folder private to
// this process, and the tests share both through static pointers. They change neither, so they can
// run alone or in another order. Many checks compare two dumps, to show on which side of a step a
// value changed. The free function tallies calls recorded in a dump's host list.
int calls(const json& dump, const std::string& method) {
    int n = 0;
    for (const auto& call : dump["host"]) n += call["method"] == method;
    return n;
}

const char* const kSpaDone[] = {"spaToufa", "spaMianmo", "spaYandai", "spaHaitou", "spaQueban"};
const char* const kSpaLists[] = {"spaFengci", "spaFengci2", "spaZamei"};

class Playthrough : public ::testing::Test {
protected:
    // Played once for every check below: a minute of game time, a fraction of a second to run.
    static void SetUpTestSuite() {
        pictures = new fs::path(fs::temp_directory_path() / ("playthrough-photos-" + std::to_string(::getpid())));
        // Clears what an earlier process with the same id may have left, since the photo test
        // expects exactly one PNG under this folder. A missing folder is no error here.
        fs::remove_all(*pictures);
        ::setenv("XDG_PICTURES_DIR", pictures->c_str(), 1);
        // Played after the variable is set, because the program's desktop host takes its picture
        // folder from it.
        run = new e2e::Run(e2e::play("playthrough.txt"));
    }
    static void TearDownTestSuite() {
        fs::remove_all(*pictures);
        delete run;
        delete pictures;
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so after a failed run no dump
    // is read.
    void SetUp() override { ASSERT_EQ(run->status, 0) << run->output; }
    static json dump(const char* name) { return run->dump(name); }

    static e2e::Run* run;
    static fs::path* pictures;
};
e2e::Run* Playthrough::run = nullptr;
fs::path* Playthrough::pictures = nullptr;

}  // namespace

TEST_F(Playthrough, EveryStageLeavesAScreenshot) {
    for (const char* shot : {"01_logo", "02_title", "03_intro", "04_map", "05_spa", "06_spa_list", "07_spa_ask",
                             "08_diy", "09_diy_asked", "10_spa_back", "11_spa_mask", "12_spa_done", "13_makeup",
                             "14_makeup_done", "15_makeup_captured", "16_wardrobe", "17_flower", "18_flower_done",
                             "19_carriage", "20_carriage_dressed", "21_show", "22_show_played", "23_photo_frame"})
        EXPECT_TRUE(run->exists(std::string(shot) + ".png")) << shot;
}

// The places lie along a street wider than the window: each is dragged into view before its tap.
TEST_F(Playthrough, EveryPlaceIsInTheWindowWhenItIsTapped) {
    const std::pair<const char*, int> places[] = {
        {"spa", 171}, {"makeup", 172}, {"wardrobe", 173}, {"flower", 174}, {"show", 175}};
    for (const auto& [name, tag] : places) {
        json street = dump(("street_" + std::string(name) + ".json").c_str());
        const json* place = findNode(street["tree"], "#" + std::to_string(tag));
        ASSERT_NE(place, nullptr) << name;
        // The first world coordinate is x. With margins of 40 in a window 768 wide, it must lie
        // strictly between 40 and 728.
        float x = (*place)["world"][0];
        EXPECT_GT(x, 40) << name;
        EXPECT_LT(x, 768 - 40) << name;
    }
}

TEST_F(Playthrough, TheIntroLeadsToTheMapWithNoRoomVisitedYet) {
    json map = dump("map.json");
    EXPECT_EQ(map["scene"]["houseIndex"], 5);
    for (const auto& seen : map["state"]["GameOther"]["duihua"]) EXPECT_EQ(seen, 0);
    EXPECT_EQ(map["state"]["GameOther"]["mianmos"], json({0, 0, 0, 0, 0, 0}));
}

TEST_F(Playthrough, TheSpaSendsHerForAMaskAndTakesHerBackWithTheHairStillDone) {
    json list = dump("spa_list.json");
    EXPECT_NE(findNode(list["tree"], "jiahao_mask.png"), nullptr);  // nothing crafted: only the "+"
    EXPECT_TRUE(list["state"]["GameOther"]["spaToufa"].get<bool>());

    json diy = dump("diy.json");
    EXPECT_EQ(diy["scene"]["houseIndex"], 6);
    EXPECT_TRUE(diy["state"]["GameOther"]["isFormSpa"].get<bool>());
    EXPECT_TRUE(diy["state"]["GameOther"]["spaToufa"].get<bool>());  // the trip keeps the treatments

    // This index counts from 0 and the picture names from 1, so the mask at index 4 is the
    // list_mianmo5.png looked for below.
    EXPECT_EQ(dump("diy_asked.json")["state"]["GameOther"]["mianmos"], json({0, 0, 0, 0, 1, 0}));

    json back = dump("spa_back.json");
    EXPECT_EQ(back["scene"]["houseIndex"], 3);
    EXPECT_FALSE(back["state"]["GameOther"]["isFormSpa"].get<bool>());
    EXPECT_TRUE(back["state"]["GameOther"]["spaToufa"].get<bool>());
    EXPECT_NE(findNode(back["tree"], "list_mianmo5.png"), nullptr);  // the list is open with the new mask
}

TEST_F(Playthrough, EverySpaTreatmentIsDoneThenTheMapForgetsThem) {
    // Assigning to a json value copies the branch out, so it outlives the temporary dump it came
    // from.
    json spa = dump("spa_done.json")["state"]["GameOther"];
    for (const char* done : kSpaDone) EXPECT_TRUE(spa[done].get<bool>()) << done;
    for (const char* list : kSpaLists)
        for (const auto& flag : spa[list]) EXPECT_EQ(flag, 1) << list;

    json map = dump("map_after_spa.json");
    EXPECT_EQ(map["scene"]["houseIndex"], 5);
    for (const char* done : kSpaDone) EXPECT_FALSE(map["state"]["GameOther"][done].get<bool>()) << done;
    EXPECT_EQ(map["state"]["GameOther"]["mianmos"], json({0, 0, 0, 0, 1, 0}));  // the mask stays made
}

TEST_F(Playthrough, TheMakeupTableCapturesTheFaceAndLeavesThroughTheInterstitial) {
    json data = dump("makeup_done.json")["state"]["GameData"];
    EXPECT_EQ(data["HairIndex"], 2);
    EXPECT_EQ(data["EarringIndex"], 2);
    EXPECT_EQ(data["NecklaceIndex"], 3);
    // Still false with the choices made; it is true in makeup_left.json, so the face is captured
    // between these two dumps.
    EXPECT_FALSE(data["MakeUpRender"].get<bool>());

    // None up to the farewell and exactly one after leaving: the two counts pin the request to the
    // way out and rule out a second one.
    EXPECT_EQ(calls(dump("makeup_farewell.json"), "showAdmobInterstitialAdJNI"), 0);
    json left = dump("makeup_left.json");
    EXPECT_EQ(left["scene"]["houseIndex"], 5);
    EXPECT_TRUE(left["state"]["GameData"]["MakeUpRender"].get<bool>());
    EXPECT_EQ(calls(left, "showAdmobInterstitialAdJNI"), 1);
}

TEST_F(Playthrough, TheWardrobeDressesHerWithTheCapturedFaceAndKeepsTheMakeupChoices) {
    json dressed = dump("wardrobe_dressed.json");
    json data = dressed["state"]["GameData"];
    EXPECT_EQ(data["HairIndex"], 2);
    // The makeup table had left 2 here, so the wardrobe replaces the earrings, while the hair and
    // necklace chosen there keep their 2 and 3.
    EXPECT_EQ(data["EarringIndex"], 1);
    EXPECT_EQ(data["DressIndex"], 2);
    EXPECT_EQ(data["XiegengIndex"], 2);
    EXPECT_EQ(data["ZhuangshiIndex"], 1);
    EXPECT_EQ(data["NecklaceIndex"], 3);  // only the makeup table chooses it
    // The result points into dressed, which has to stay alive for as long as face is used.
    const json* face = findNode(dressed["tree"], "face");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ((*face)["picture"], "");  // the captured face, drawn from memory

    json map = dump("map_after_wardrobe.json");
    EXPECT_EQ(map["scene"]["houseIndex"], 5);
    EXPECT_EQ(map["state"]["GameData"]["DressIndex"], 2);
}

TEST_F(Playthrough, TheFinishedFlowerWinsTheCurtainsTheCarriageWears) {
    json placed = dump("flower_placed.json")["state"]["GameOther"];
    EXPECT_EQ(placed["macheItems"][1], 1);
    // One entry, itself the pair 0 and 1. Parsed from text the nesting is plain, where the json
    // constructor could take nested braces in more than one way.
    EXPECT_EQ(placed["macheIndexVector"], json::parse("[[0, 1]]"));

    EXPECT_EQ(dump("carriage.json")["scene"]["houseIndex"], 8);
    json dressed = dump("carriage_dressed.json");
    EXPECT_EQ(dressed["state"]["GameData"]["ChuanglianIndex"], 1);

    json map = dump("map_before_show.json");
    EXPECT_EQ(map["scene"]["houseIndex"], 5);
    EXPECT_EQ(map["state"]["GameData"]["ChuanglianIndex"], 1);
}

TEST_F(Playthrough, ThePhotoIsWrittenWhereTheDesktopHostSays) {
    json saved = dump("photo_saved.json");
    EXPECT_EQ(saved["scene"]["houseIndex"], 2);  // taken in the show
    EXPECT_EQ(calls(saved, "savePrintScreen"), 1);
    std::vector<fs::path> photos;
    for (const auto& entry : fs::recursive_directory_iterator(*pictures))
        if (entry.path().extension() == ".png") photos.push_back(entry.path());
    // Fatal, because the checks below index photos[0].
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].parent_path().filename(), "Quiltera");
    EXPECT_GT(fs::file_size(photos[0]), 10000u);
    // The header: the whole window, with alpha (colour type 6).
    unsigned char header[26] = {};
    std::ifstream(photos[0], std::ios::binary).read(reinterpret_cast<char*>(header), sizeof header);
    // PNG numbers are big-endian: width 768 is stored as 0, 0, 3, 0 and comes out as 3 << 8. The
    // cast keeps the shift by 24 unsigned, since a first byte of 128 or more would overflow an
    // int.
    auto word = [&](int at) { return uint32_t(header[at]) << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    // Width sits at byte 16 and height at 20, after the 8-byte signature and the first chunk's
    // length and type. Byte 25, the last one read, is the colour type.
    EXPECT_EQ(word(16), 768u);
    EXPECT_EQ(word(20), 1024u);
    EXPECT_EQ(header[25], 6);
    EXPECT_EQ(findNode(dump("photo_closed.json")["tree"], "printScreen"), nullptr);
}

TEST_F(Playthrough, TheShowHasHerInTheCapturedFaceAndEverythingChosen) {
    json show = dump("show.json");
    EXPECT_EQ(show["scene"]["houseIndex"], 2);
    json data = show["state"]["GameData"];
    EXPECT_EQ(data["DressIndex"], 2);
    EXPECT_EQ(data["ChuanglianIndex"], 1);
    const json* girl = findNode(show["tree"], "girlNode");
    ASSERT_NE(girl, nullptr);
    // Searched under girlNode alone, so a face elsewhere in the tree cannot satisfy the check.
    const json* face = findNode(*girl, "face");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ((*face)["picture"], "");
    const json* hair = findNode(show["tree"], "hair");
    ASSERT_NE(hair, nullptr);
    // Counted because the loop would pass unnoticed if no slot had this name.
    int brows = 0;
    for (const auto& slot : (*hair)["skeleton"]["slots"]) {
        if (slot["name"] != "meimao1") continue;
        ++brows;
        EXPECT_EQ(slot["color"][3], 0);  // the captured face covers her own brows
    }
    EXPECT_EQ(brows, 1);
}
