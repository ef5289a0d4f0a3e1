// Kept progress: the files (a round trip, files that cannot be trusted set aside, what an
// interrupted save leaves behind, a program killed while it saves), and the game's side (what is
// kept and restored, written only on a change, a folder that cannot be used).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "NumberedProgress.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "core/Director.h"
#include "harness/Stage.h"
#include "image/Image.h"
#include "scene/RenderTexture.h"
#include "scene/Scene.h"
#include "shell/AppDelegate.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

using namespace qe;
namespace fs = std::filesystem;

namespace {

std::string fresh(const std::string& name) {
    std::string folder = test::scratchFolder(name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

ProgressFace plainFace(int w, int h, uint8_t v) {
    return ProgressFace{w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), v)};
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(ProgressFiles, AStateAndItsFaceComeBackAsTheyWereSaved) {
    std::string dir = fresh("progress-round");
    ProgressState state = numberedState(37);
    ProgressFace face = plainFace(30, 20, 9);
    face.rgba[4 * 31] = 200;  // one pixel of its own, so rows and columns count
    {
        ProgressFolder folder(dir);
        EXPECT_FALSE(folder.load());
        ASSERT_TRUE(folder.save(state, &face, true));
        // A later change without a new face keeps the face it named.
        state.indices[3] = 5;
        ASSERT_TRUE(folder.save(state, nullptr, false));
    }
    ProgressFolder again(dir);
    auto loaded = again.load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->state, state);
    ASSERT_TRUE(loaded->face);
    EXPECT_EQ(loaded->face->width, 30);
    EXPECT_EQ(loaded->face->height, 20);
    EXPECT_EQ(loaded->face->rgba, face.rgba);
    // A new face replaces the old file; no face clears it. Only what the state names is left.
    ASSERT_TRUE(again.save(state, &face, true));
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"face-2.png", "progress.json"}));
    ASSERT_TRUE(again.save(state, nullptr, true));
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"progress.json"});
    auto faceless = ProgressFolder(dir).load();
    ASSERT_TRUE(faceless);
    EXPECT_FALSE(faceless->face);
}

TEST(ProgressFiles, AFileThatCannotBeTrustedIsSetAsideAndTheGameStartsFresh) {
    const std::string whole = ProgressFolder::encode(numberedState(12), "");
    std::string wrongType = whole;
    wrongType.replace(wrongType.find("\"HairIndex\": 12"), 15, "\"HairIndex\": \"12\"");
    std::string outOfRange = whole;
    outOfRange.replace(outOfRange.find("\"HairIndex\": 12"), 15, "\"HairIndex\": -4");
    std::string newer = whole;
    newer.replace(newer.find("\"format\": 1"), 11, "\"format\": 2");
    std::string climbing = whole;
    climbing.replace(climbing.find("\"face\": \"\""), 10, "\"face\": \"../face-1.png\"");
    struct Case {
        const char* what;
        std::string text;
        const char* logged;
    };
    const Case cases[] = {
        {"damaged", "{\"format\": 1, \"ind\x01\xff", "is not JSON"},
        {"truncated", whole.substr(0, whole.size() / 2), "is not JSON"},
        {"empty", "", "is empty"},
        {"not an object", "[1, 2, 3]", "is not a JSON object"},
        {"wrong-typed", wrongType, "out of range"},
        {"out of range", outOfRange, "out of range"},
        {"newer", newer, "from a newer version"},
        {"a face outside the folder", climbing, "not its own"},
        {"huge", std::string(ProgressFolder::kMaxStateBytes + 1, ' ') + whole, "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = fresh("progress-bad");
        write(fs::path(dir) / "progress.json", c.text);
        Log::clear();
        ProgressFolder folder(dir);
        EXPECT_FALSE(folder.load());
        EXPECT_FALSE(fs::exists(fs::path(dir) / "progress.json"));
        EXPECT_EQ(read(fs::path(dir) / "progress.json.set-aside"), c.text) << "not set aside whole";
        EXPECT_TRUE(Log::contains(c.logged)) << (Log::lines().empty() ? "" : Log::lines().back());
        EXPECT_TRUE(Log::contains("set aside as \"progress.json.set-aside\", a fresh start"));
        // Play goes on and is kept again.
        EXPECT_TRUE(folder.save(numberedState(3), nullptr, true));
        EXPECT_TRUE(ProgressFolder(dir).load());
    }
    // The whole text beside them loads, so the rows above fail for their own fault.
    std::string dir = fresh("progress-good");
    write(fs::path(dir) / "progress.json", whole);
    auto loaded = ProgressFolder(dir).load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->state, numberedState(12));
}

TEST(ProgressFiles, AMissingOrDamagedFaceLeavesTheChoicesAndStartsTheFaceFresh) {
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        std::string dir = fresh("progress-face");
        write(fs::path(dir) / "progress.json", ProgressFolder::encode(numberedState(8), "face-4.png"));
        if (damaged) write(fs::path(dir) / "face-4.png", "\x89PNG not really");
        Log::clear();
        ProgressFolder folder(dir);
        auto loaded = folder.load();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->state, numberedState(8));
        EXPECT_FALSE(loaded->face);
        EXPECT_EQ(folder.faceFile(), "");
        EXPECT_EQ(fs::exists(fs::path(dir) / "face-4.png.set-aside"), damaged);
        EXPECT_TRUE(Log::contains(damaged ? "\"face-4.png\"" : "the kept face \"face-4.png\" is missing"));
    }
}

TEST(ProgressFiles, WhatAnInterruptedSaveLeftIsClearedAndTheStateBeforeItLoads) {
    std::string dir = fresh("progress-cut");
    ProgressFace face = plainFace(4, 4, 50);
    ASSERT_TRUE(ProgressFolder(dir).save(numberedState(20), &face, true));
    // Cut off at each step of the next save: a half-written picture, a picture in place that
    // no state names yet, a half-written state.
    write(fs::path(dir) / "face-2.png.tmp", "\x89PNG");
    fs::copy_file(fs::path(dir) / "face-1.png", fs::path(dir) / "face-2.png");
    write(fs::path(dir) / "progress.json.tmp", ProgressFolder::encode(numberedState(21), "face-2.png").substr(0, 40));
    ProgressFolder folder(dir);
    auto loaded = folder.load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->state, numberedState(20));
    ASSERT_TRUE(loaded->face);
    EXPECT_EQ(loaded->face->rgba, face.rgba);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"face-1.png", "progress.json"}));
    // The next face takes a name no earlier one had.
    ASSERT_TRUE(folder.save(numberedState(22), &face, true));
    EXPECT_NE(folder.faceFile(), "face-1.png");
}

TEST(ProgressFiles, AProgramKilledAtAnyMomentOfSavingLeavesAWholeState) {
    std::string dir = fresh("progress-kill");
    std::mt19937 random(20270104);
    int loadedStates = 0;
    constexpr int kKills = 300;
    for (int i = 0; i < kKills; ++i) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            execl(QT_PROGRESS_WRITER, QT_PROGRESS_WRITER, dir.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        // Killed once it is saving (or, a few times, before its first save is done).
        if (i % 10 != 0) {
            char line[16];
            ASSERT_GT(read(out[0], line, sizeof line), 0) << "the writer did not start saving";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(out[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself at kill " << i;

        ProgressFolder folder(dir);
        Log::clear();
        auto loaded = folder.load();
        ASSERT_FALSE(Log::contains("set aside")) << "a torn file at kill " << i << ": " << Log::lines().front();
        if (!loaded) continue;  // killed before anything was in place
        ++loadedStates;
        std::optional<int> k = numberOf(loaded->state);
        ASSERT_TRUE(k) << "not one of the states written, at kill " << i;
        ASSERT_TRUE(loaded->face) << "state " << *k << " without its face, at kill " << i;
        EXPECT_EQ(loaded->face->rgba, std::vector<uint8_t>(24 * 16 * 4, faceColour(*k))) << "state " << *k;
    }
    EXPECT_GT(loadedStates, kKills / 2);
}

// ---- the game's side ---------------------------------------------------------------------

namespace {

struct KeptGame {
    explicit KeptGame(const std::string& dir, bool keep = true) : folder(dir) {
        FileUtils::setSearchRoot(QT_PACK_DIR);
        GameData::getInstance()->setKeepProgress(keep);
        Progress::setFolder(dir, false);
    }
    ~KeptGame() {
        Progress::stop();
        Progress::setFolder("", false);
    }
    // A new process: nothing in memory, then the launch's load.
    void relaunch() {
        Progress::stop();
        GameData::destroyInstance();
        GameOther::mianmos = {};
        GameOther::macheItems = ProgressState().macheItems;
        GameOther::macheIndexVector.clear();
        GameData::getInstance()->setKeepProgress(true);
        Progress::start();
    }
    std::string folder;
    test::Stage stage;
};

// A face of (r, g, 30) with its lower half white, so a face restored upside down shows.
RenderTexture* faceOf(uint8_t r, uint8_t g) {
    RenderTexture* render = RenderTexture::create(12, 10);
    render->beginWithClear(Color4B(r, g, 30, 255));
    LayerColor* lower = LayerColor::create(Color4B(255, 255, 255, 255), 12, 5);
    lower->visit();
    render->end();
    render->retain();
    return render;
}

// The pixel at (6, row), rows counted from the top.
Color4B pixelOf(RenderTexture* render, int row) {
    RefPtr<Image> image(render->newImage());
    image->release();  // the handle keeps the one reference
    const uint8_t* p = image->getData() + (row * 12 + 6) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

}  // namespace

TEST(Progress, WhatThePlayerMadeIsWrittenWhenItChangesAndRestoredAtTheNextLaunch) {
    KeptGame game(fresh("progress-game"));
    Progress::start();
    ASSERT_TRUE(Progress::active());
    fs::path file = fs::path(game.folder) / "progress.json";
    game.stage.frames(2);
    EXPECT_FALSE(fs::exists(file)) << "written with nothing changed";

    GameData* data = GameData::getInstance();
    data->setDressIndex(4);
    data->setChelunIndex(2);
    GameOther::mianmos[2] = 1;
    GameOther::macheItems[7] = 1;
    GameOther::macheIndexVector.push_back({2, 1});
    data->setMakeUpRender(faceOf(200, 40));
    game.stage.frames(1);
    ASSERT_TRUE(fs::exists(file));
    auto written = fs::last_write_time(file);
    std::string text = read(file);
    game.stage.frames(5);
    EXPECT_EQ(read(file), text);
    EXPECT_EQ(fs::last_write_time(file), written) << "rewritten without a change";

    game.relaunch();
    data = GameData::getInstance();
    EXPECT_EQ(data->getDressIndex(), 4);
    EXPECT_EQ(data->getChelunIndex(), 2);
    EXPECT_EQ(GameOther::mianmos[2], 1);
    EXPECT_EQ(GameOther::macheItems[7], 1);
    EXPECT_EQ(GameOther::macheIndexVector, (std::vector<std::array<int, 2>>{{2, 1}}));
    ASSERT_NE(data->getMakeUpRender(), nullptr);
    EXPECT_EQ(data->getMakeUpRender()->getContentSize(), Size(12, 10));
    EXPECT_EQ(pixelOf(data->getMakeUpRender(), 1), Color4B(200, 40, 30, 255));
    EXPECT_EQ(pixelOf(data->getMakeUpRender(), 8), Color4B(255, 255, 255, 255));
}

TEST(Progress, GoingToTheBackgroundWritesAChangeNoFrameHasWrittenYet) {
    KeptGame game(fresh("progress-background"));
    Progress::start();
    GameData::getInstance()->setShangyiIndex(7);  // a touch's change; its frame has not run
    AppDelegate app;
    app.applicationDidEnterBackground();
    std::optional<ProgressFolder::Loaded> kept = ProgressFolder(game.folder).load();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->state.indices[5], 7);
}

TEST(Progress, ARoomsRestartClearsWhatItKeptToo) {
    KeptGame game(fresh("progress-restart"));
    Progress::start();
    GameData* data = GameData::getInstance();
    data->setHairIndex(3);
    data->setDressIndex(2);
    data->setMakeUpRender(faceOf(10, 250));
    game.stage.frames(1);
    data->initMakeupData();  // the menu's restart in the makeup room
    game.stage.frames(1);
    game.relaunch();
    data = GameData::getInstance();
    EXPECT_EQ(data->getHairIndex(), 0);
    EXPECT_EQ(data->getDressIndex(), 2) << "the makeup room's restart is not the wardrobe's";
    EXPECT_EQ(data->getMakeUpRender(), nullptr);
}

TEST(Progress, AFolderThatCannotBeUsedPlaysOnInMemoryWithOneLogLine) {
    std::string readOnly = fresh("progress-ro");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    if (ProgressFolder(readOnly).usable(false, nullptr)) readOnly = "/proc";  // root writes anyway: a folder no one can
    for (const std::string& dir : {readOnly, test::scratchFolder("progress-none") + "/missing", std::string("")}) {
        SCOPED_TRACE(dir);
        KeptGame game(dir);
        Log::clear();
        Progress::start();
        EXPECT_FALSE(Progress::active());
        GameData::getInstance()->setHairIndex(6);
        game.stage.frames(3);
        EXPECT_EQ(GameData::getInstance()->getHairIndex(), 6);
        int lines = 0;
        for (const auto& line : Log::lines()) lines += line.rfind("Progress:", 0) == 0;
        EXPECT_EQ(lines, 1);
        EXPECT_TRUE(Log::contains("progress is kept in memory only"));
    }
    EXPECT_FALSE(fs::exists(test::scratchFolder("progress-none") + "/missing")) << "a named folder was made";
    fs::permissions(test::scratchFolder("progress-ro"), fs::perms::owner_all);
}

TEST(Progress, WithoutTheSettingNothingIsReadOrWritten) {
    std::string dir = fresh("progress-off");
    write(fs::path(dir) / "progress.json", ProgressFolder::encode(numberedState(5), ""));
    KeptGame game(dir, false);
    Progress::start();
    EXPECT_FALSE(Progress::active());
    EXPECT_EQ(GameData::getInstance()->getHairIndex(), 0);
    GameData::getInstance()->setHairIndex(9);
    game.stage.frames(2);
    EXPECT_EQ(read(fs::path(dir) / "progress.json"), ProgressFolder::encode(numberedState(5), ""));
}
