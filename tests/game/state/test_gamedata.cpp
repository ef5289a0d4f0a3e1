// GameData: what each reset clears and keeps, the captured face's ownership, deployment settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <fstream>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "harness/Stage.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

// Every index property, by name, for the reset table.
struct Index {
    // The name ties a row to the sets of cleared names in the reset test, and the two member
    // pointers let one loop reach every property.
    const char* name;
    int (GameData::*get)();
    void (GameData::*set)(int);
};
// An index missing from this table is not checked by any test that loops over it, so a new
// property needs a row here. A row's place also decides the value it gets in the reset test.
const Index kIndices[] = {
    {"Hair", &GameData::getHairIndex, &GameData::setHairIndex},
    {"Hat", &GameData::getHatIndex, &GameData::setHatIndex},
    {"Necklace", &GameData::getNecklaceIndex, &GameData::setNecklaceIndex},
    {"Earring", &GameData::getEarringIndex, &GameData::setEarringIndex},
    {"Dress", &GameData::getDressIndex, &GameData::setDressIndex},
    {"Shangyi", &GameData::getShangyiIndex, &GameData::setShangyiIndex},
    {"Kuzi", &GameData::getKuziIndex, &GameData::setKuziIndex},
    {"Zhuangshi", &GameData::getZhuangshiIndex, &GameData::setZhuangshiIndex},
    {"Xiegeng", &GameData::getXiegengIndex, &GameData::setXiegengIndex},
    {"Chuanglian", &GameData::getChuanglianIndex, &GameData::setChuanglianIndex},
    {"Cheshen", &GameData::getCheshenIndex, &GameData::setCheshenIndex},
    {"Cheding", &GameData::getChedingIndex, &GameData::setChedingIndex},
    {"Chedi", &GameData::getChediIndex, &GameData::setChediIndex},
    {"Chelun", &GameData::getChelunIndex, &GameData::setChelunIndex},
};

// The number of living objects shows whether a face was really freed, which the pointer held by
// GameData cannot tell.
struct Counted : RenderTexture {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
int Counted::alive = 0;

Counted* makeFace() {
    auto* face = new Counted();
    face->init(4, 4, false);
    return face;  // one reference: the caller's, handed to GameData
}

}  // namespace

// The zeros hold for an instance in which nothing has been stored yet, so this test must not share
// one with a test that sets choices.
TEST(GameData, FirstUseStartsEverythingAtZero) {
    GameData* data = GameData::getInstance();
    for (const Index& i : kIndices) EXPECT_EQ((data->*i.get)(), 0) << i.name;
    EXPECT_EQ(data->getMakeUpRender(), nullptr);
    EXPECT_EQ(GameData::getInstance(), data);
}

// Each case fills everything, runs one reset and compares every index, so a reset that clears too
// much fails just like one that clears too little.
TEST(GameData, EachResetClearsItsOwnChoicesAndKeepsTheRest) {
    struct Case {
        const char* reset;
        void (GameData::*run)();
        std::set<std::string> cleared;
        bool clearsFace;
    };
    const Case cases[] = {
        {"dress-up", &GameData::initDressupData,
         {"Hair", "Hat", "Necklace", "Earring", "Dress", "Shangyi", "Kuzi", "Zhuangshi", "Xiegeng"}, false},
        {"makeup", &GameData::initMakeupData, {"Hair", "Earring", "Necklace", "Xiegeng"}, true},
        {"carriage", &GameData::initMacheData, {"Chuanglian", "Cheshen", "Cheding", "Chedi", "Chelun"}, false},
        {"spa", &GameData::initMaskData, {}, false},
    };
    test::Stage stage;
    GameData* data = GameData::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reset);
        int value = 1;
        // The values differ, from 1 for Hair to 14 for Chelun, so a setter that wrote to another
        // property would show. After the carriage reset, for example, 1 to 9 are still there and
        // 10 to 14 are 0.
        for (const Index& i : kIndices) (data->*i.set)(value++);
        // A new face goes in for each case. If the reset before it kept the old one, storing this
        // one releases it.
        data->setMakeUpRender(makeFace());
        (data->*c.run)();
        value = 1;
        for (const Index& i : kIndices) {
            int expected = c.cleared.count(i.name) ? 0 : value;
            EXPECT_EQ((data->*i.get)(), expected) << i.name;
            ++value;
        }
        // The face goes with the makeup reset and must survive the other three.
        EXPECT_EQ(data->getMakeUpRender() == nullptr, c.clearsFace);
    }
    // The spa case leaves its face stored, so it is given back here. The count then covers the
    // faces of all four cases.
    data->setMakeUpRender(nullptr);
    EXPECT_EQ(Counted::alive, 0);
}

// Every flag starts as true, the arrays over their whole length, so a flag or an element that the
// reset forgets stays true and fails.
TEST(GameData, SpaResetClearsEveryFlag) {
    GameOther::spaToufa = GameOther::spaMianmo = GameOther::spaYandai = GameOther::spaHaitou = GameOther::spaQueban = true;
    GameOther::spaFengci.fill(true);
    GameOther::spaFengci2.fill(true);
    GameOther::spaZamei.fill(true);
    GameData::getInstance()->initMaskData();
    EXPECT_FALSE(GameOther::spaToufa || GameOther::spaMianmo || GameOther::spaYandai || GameOther::spaHaitou ||
                 GameOther::spaQueban);
    for (bool f : GameOther::spaFengci) EXPECT_FALSE(f);
    for (bool f : GameOther::spaFengci2) EXPECT_FALSE(f);
    for (bool f : GameOther::spaZamei) EXPECT_FALSE(f);
}

// The setter takes over the caller's reference and does not add one. That is why the first face
// dies as soon as the second is stored, and the second with the makeup reset, without any release
// in the test.
TEST(GameData, StoringAFaceReleasesThePreviousOne) {
    test::Stage stage;
    GameData* data = GameData::getInstance();
    Counted* first = makeFace();
    data->setMakeUpRender(first);
    Counted* second = makeFace();
    data->setMakeUpRender(second);
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(data->getMakeUpRender(), second);
    data->initMakeupData();
    EXPECT_EQ(Counted::alive, 0);
}

// Storing the texture already held follows the same rule: the caller's retain is the new
// reference, the old one is given back. Neither a leak nor an early free.
TEST(GameData, StoringTheSameFaceAgainKeepsOneReference) {
    test::Stage stage;
    GameData* data = GameData::getInstance();
    Counted* face = makeFace();
    data->setMakeUpRender(face);
    for (int i = 0; i < 3; ++i) {
        // The retain makes the count 2 and storing brings it back to 1. A setter that returned
        // early for an equal pointer would leave 2, then 3, then 4.
        face->retain();
        data->setMakeUpRender(face);
        EXPECT_EQ(face->getReferenceCount(), 1u);
    }
    EXPECT_EQ(Counted::alive, 1);
    data->setMakeUpRender(nullptr);
    EXPECT_EQ(Counted::alive, 0);
}

// The search root is set before getInstance, because the settings are read when the instance is
// made. An instance from before would hold the values of another folder.
TEST(GameDataSettings, ReadOnceFromTheDeploymentFile) {
    std::filesystem::path dir = test::scratchFolder("qt_settings");
    // The file has two texts, a number where text is expected, and no amobid at all. The last two
    // both end as an empty string, and the wrong type is logged as well.
    std::ofstream(dir / GameData::kSettingsFile) << R"({"appname": "Quiltera", "cbid": "0123", "UACode": 7})";
    FileUtils::setSearchRoot(dir.string());
    GameData* data = GameData::getInstance();
    EXPECT_EQ(data->getappname(), "Quiltera");
    EXPECT_EQ(data->getcbid(), "0123");
    EXPECT_EQ(data->getUACode(), "");  // not a string: left empty, and said
    EXPECT_EQ(data->getamobid(), "");
    EXPECT_TRUE(Log::contains("GameData: \"UACode\" in \"deployment.json\" is not text; it stays empty"));
}

TEST(GameDataSettings, AnEmptyObjectIsSaid) {
    std::filesystem::path dir = test::scratchFolder("qt_settings_empty");
    std::ofstream(dir / GameData::kSettingsFile) << "{}";
    FileUtils::setSearchRoot(dir.string());
    // Nothing is read from the instance here: making it is enough to load the file and write the
    // line.
    GameData::getInstance();
    EXPECT_TRUE(Log::contains("GameData: \"deployment.json\" holds no settings; the ad and analytics ids stay empty"));
}

TEST(GameDataSettings, MissingFileGivesEmptyStringsAndOneLine) {
    FileUtils::setSearchRoot("/nonexistent-folder");
    // Lines logged earlier could also name the deployment file, so the log is emptied before the
    // instance is made.
    Log::clear();
    GameData* data = GameData::getInstance();
    EXPECT_EQ(data->getadcolonyid(), "");
    EXPECT_EQ(data->getappurl(), "");
    int lines = 0;
    for (const auto& l : Log::lines()) lines += l.find("deployment") != std::string::npos;
    // Two getters have been called by now, so a single line shows that the missing file is
    // reported once and not for each setting asked for.
    EXPECT_EQ(lines, 1);
}

TEST(GameDataSettings, ThePackShipsMadeUpValuesOfTheRightShapes) {
    FileUtils::setSearchRoot(QT_PACK_DIR);
    GameData* data = GameData::getInstance();
    // Just the lengths are compared, so the values in the pack may be replaced by others of the
    // same shape. A setting that is missing or not text would be empty and fail with length 0.
    const std::pair<std::string, size_t> lengths[] = {
        {data->getadcolonyid(), 21}, {data->getadcolonyzone(), 20}, {data->getrewardvideoid(), 38},
        {data->getbannerid(), 38},   {data->getamobid(), 38},       {data->getcbid(), 24},
        {data->getcbsig(), 40},      {data->getmobilecoreid(), 29}, {data->getUACode(), 14},
    };
    for (const auto& [value, length] : lengths) EXPECT_EQ(value.size(), length) << value;
}
