// The host bridge: the recorder, callback delivery on the main thread, the desktop back-end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "harness/Stage.h"
#include "host/DesktopHost.h"
#include "host/Host.h"
#include "host/RecordingHost.h"

using namespace qe;
namespace fs = std::filesystem;

namespace {
constexpr const char* kClass = "org/quiltera/HostActivity";

// Counts matching lines, not matches: a line that holds the fragment twice still adds 1.
size_t logLinesWith(const std::string& fragment) {
    size_t n = 0;
    for (const auto& line : Log::lines())
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

// The back-end and the log are process-wide, so each test starts from the default back-end and an
// empty log, and leaves no back-end behind for the next.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host::reset();
        Log::setEcho(false);
        Log::clear();
    }
    void TearDown() override { Host::reset(); }
};

// A scratch folder standing in for the user's home; HOME and XDG_PICTURES_DIR are put back after.
class DesktopHostTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Both variables are saved before either is changed; the tear-down writes these copies
        // back.
        saveEnv("HOME", home_);
        saveEnv("XDG_PICTURES_DIR", pictures_);
        // The process id keeps test processes running side by side out of each other's folder;
        // clearing it first removes what an earlier run with the same id left.
        root_ = fs::temp_directory_path() / ("qe-host-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        setenv("HOME", (root_ / "home").c_str(), 1);
        // With this unset, the picture folder falls back to the one under HOME.
        unsetenv("XDG_PICTURES_DIR");
    }
    void TearDown() override {
        restoreEnv("HOME", home_);
        restoreEnv("XDG_PICTURES_DIR", pictures_);
        fs::remove_all(root_);
        HostTest::TearDown();
    }
    static void saveEnv(const char* name, std::optional<std::string>& slot) {
        const char* value = getenv(name);
        // A variable that wasn't set leaves the slot empty, which restoreEnv turns back into
        // unset, not into an empty value.
        if (value) slot = value;
    }
    static void restoreEnv(const char* name, const std::optional<std::string>& slot) {
        if (slot) setenv(name, slot->c_str(), 1);
        else unsetenv(name);
    }
    fs::path root_;

private:
    std::optional<std::string> home_, pictures_;
};
}  // namespace

TEST_F(HostTest, RecorderKeepsEveryCallInOrderAndAnswersOnlyFromItsTable) {
    RecordingHost& host = Host::install<RecordingHost>();
    host.answerVoid("showAdmobJNI");
    host.answerString("getSDPictures", "/pictures/a.png");

    EXPECT_TRUE(Host::callStaticVoid(kClass, "showAdmobJNI"));
    EXPECT_FALSE(Host::callStaticVoid(kClass, "hideAdmobJNI"));  // not in the table
    EXPECT_EQ(Host::callStaticString(kClass, "getSDPictures"), "/pictures/a.png");
    // The signature is part of the method: a string method is not there as a void one.
    EXPECT_FALSE(Host::callStaticVoid(kClass, "getSDPictures"));
    EXPECT_EQ(Host::callStaticString(kClass, "showAdmobJNI"), std::nullopt);
    host.forget("showAdmobJNI");
    EXPECT_FALSE(Host::callStaticVoid("Other", "showAdmobJNI"));

    // A record holds the class, the method, its JNI signature and whether the table answered.
    // Refused calls are recorded too. ()V takes nothing and returns void; the other form returns a
    // String.
    const std::vector<HostCall> expected = {
        {kClass, "showAdmobJNI", "()V", true},
        {kClass, "hideAdmobJNI", "()V", false},
        {kClass, "getSDPictures", "()Ljava/lang/String;", true},
        {kClass, "getSDPictures", "()V", false},
        {kClass, "showAdmobJNI", "()Ljava/lang/String;", false},
        {"Other", "showAdmobJNI", "()V", false},
    };
    EXPECT_EQ(host.calls(), expected);
}

TEST_F(HostTest, WithoutAnInstalledBackEndEveryCallIsNotFound) {
    // SetUp has reset the host, so the default back-end takes these calls and refuses them with
    // false or no value.
    EXPECT_FALSE(Host::callStaticVoid(kClass, "showAdmobJNI"));
    EXPECT_EQ(Host::callStaticString(kClass, "getSDPictures"), std::nullopt);
    // A back-end installed later replaces the default one.
    Host::install<RecordingHost>().answerVoid("showAdmobJNI");
    EXPECT_TRUE(Host::callStaticVoid(kClass, "showAdmobJNI"));
}

TEST_F(HostTest, CallbacksFiredOnOtherThreadsRunOnTheMainThreadBeforeTheNextFrame) {
    test::Stage stage;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    auto record = [&](const char* what) {
        // what is copied because the parameter ends with the call to record, while the returned
        // closure runs later; the two lists still exist when a frame runs it, so references do.
        return [&events, &threads, what] {
            events.push_back(what);
            threads.push_back(std::this_thread::get_id());
        };
    };
    Host::setCallback(Host::kBannerShown, record("banner"));
    Host::setCallback(Host::kInterstitialClosed, record("closed"));
    stage.scene()->schedule([&](float) { events.push_back("frame"); }, "frame");
    // Clearing after these frames leaves exactly one frame's events for the check below.
    stage.frames(2);
    events.clear();
    threads.clear();

    std::thread host([] {
        Host::fire(Host::kBannerShown);
        Host::fire(Host::kInterstitialClosed);
    });
    // Waiting for the thread makes both fires complete and rules out its touching events while the
    // next line reads it.
    host.join();
    EXPECT_TRUE(events.empty()) << "a callback ran on the host's thread";

    stage.frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"banner", "closed", "frame"}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(HostTest, RegistryReplacesRemovesAndLogsUnknownNamesOnce) {
    test::Stage stage;
    int first = 0, second = 0, once = 0;
    Host::setCallback("banner", [&] { ++first; });
    Host::setCallback("banner", [&] { ++second; });
    // A handler that removes itself while it runs must still finish safely.
    Host::setCallback("adfailed", [&once] {
        // once is reached through the running closure after its registration is gone, so the
        // dispatcher must keep that closure alive until the call returns.
        Host::removeCallback("adfailed");
        ++once;
    });
    Host::fire("banner");
    Host::fire("adfailed");
    // Both fires wait in the queue with the handler still registered. On delivery the first
    // removes it, and the second finds none and logs the single 'adfailed' line, so once stays at
    // 1.
    Host::fire("adfailed");
    Host::fire("nosuchcallback");
    stage.frames(1);

    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(Host::hasCallback("adfailed"));
    EXPECT_EQ(logLinesWith("'adfailed'"), 1u);
    EXPECT_EQ(logLinesWith("'nosuchcallback'"), 1u);

    Host::setCallback("banner", nullptr);  // an empty handler unregisters
    EXPECT_FALSE(Host::hasCallback("banner"));
    // dispatch looks up the handler straight away, with no frame, and returns false when there is
    // none.
    EXPECT_FALSE(Host::dispatch("banner"));
}

TEST_F(DesktopHostTest, KnowsTheGameMethodsWithTheirSignaturesAndLogsEveryCall) {
    Host::install<DesktopHost>();
    // The game's calls into the host activity: every one returns nothing but the picture path.
    struct Method {
        const char* name;
        bool isString;
    };
    const Method methods[] = {
        {"showAdmobJNI", false},      {"hideAdmobJNI", false},         {"showChartBoostJNI", false},
        {"showAdmobInterstitialAdJNI", false}, {"showMessage", false}, {"getSDPictures", true},
        {"savePrintScreen", false},   {"sharePrintScreen", false},     {"sendEmailPrintScreen", false},
    };
    // Equal sizes catch a method added to the back-end but not listed here; the loop catches the
    // reverse.
    EXPECT_EQ(DesktopHost::methods().size(), std::size(methods));
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        Log::clear();
        const bool isString = method.isString;
        if (isString) {
            EXPECT_TRUE(Host::callStaticString(kClass, method.name).has_value());
            EXPECT_FALSE(Host::callStaticVoid(kClass, method.name));
        } else {
            EXPECT_TRUE(Host::callStaticVoid(kClass, method.name));
            EXPECT_FALSE(Host::callStaticString(kClass, method.name).has_value());
        }
        // Each name is called twice, once with its own signature and once with the wrong one; the
        // accepted and the refused call both leave a line.
        EXPECT_EQ(logLinesWith(method.name), 2u);
    }
    EXPECT_FALSE(Host::callStaticVoid(kClass, "launchRocketsJNI"));
    EXPECT_EQ(logLinesWith("launchRocketsJNI"), 1u);
}

TEST_F(DesktopHostTest, PicturePathsAreFreshFilesUnderTheUsersPicturesFolder) {
    struct Case {
        const char* name;
        const char* xdg;       // XDG_PICTURES_DIR below the scratch folder, or none
        const char* expected;  // the picture folder below the scratch folder
    };
    const Case cases[] = {
        {"home pictures", nullptr, "home/Pictures/Quiltera"},
        {"xdg pictures", "xdg/Photos", "xdg/Photos/Quiltera"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.xdg) setenv("XDG_PICTURES_DIR", (root_ / c.xdg).c_str(), 1);
        else unsetenv("XDG_PICTURES_DIR");
        DesktopHost& host = Host::install<DesktopHost>();
        const fs::path folder = root_ / c.expected;
        // Absent beforehand, so the directory check below proves that the call created it.
        ASSERT_FALSE(fs::exists(folder));

        auto first = host.callStaticString(kClass, "getSDPictures");
        ASSERT_TRUE(first);
        EXPECT_TRUE(fs::is_directory(folder));
        // The game writes the file after the call, so the second name must differ even when the
        // first is not yet on disk, and a name already on disk is never handed out again.
        auto second = host.callStaticString(kClass, "getSDPictures");
        ASSERT_TRUE(second);
        // Only the second file is written. The third name must therefore differ from one that is
        // on disk and from one that was only handed out.
        std::ofstream(*second) << "taken";
        auto third = host.callStaticString(kClass, "getSDPictures");
        ASSERT_TRUE(third);
        for (const auto& path : {*first, *second, *third}) {
            EXPECT_EQ(fs::path(path).parent_path(), folder) << path;
            EXPECT_EQ(fs::path(path).extension(), ".png") << path;
        }
        EXPECT_NE(*first, *second);
        EXPECT_NE(*third, *first);
        EXPECT_NE(*third, *second);
        // The call hands out a name and leaves creating the file to the caller.
        EXPECT_FALSE(fs::exists(*third));
    }
}

// A relative or climbing folder is refused before anything is made: the game may run anywhere.
TEST_F(DesktopHostTest, PictureFoldersThatAreRelativeOrClimbAreIgnoredBeforeAnyFolderIsMade) {
    struct Case {
        const char* name;
        std::string xdg, home;  // "" leaves the variable unset
        const char* expected;   // the picture folder below the scratch folder, or none
    };
    const std::string r = root_.string();
    const Case cases[] = {
        {"relative xdg", "rel/Pics", r + "/home", "home/Pictures/Quiltera"},
        {"climbing xdg", r + "/a/../b", r + "/home", "home/Pictures/Quiltera"},
        {"relative home", "", "relhome", nullptr},
        {"climbing home", "", r + "/c/../home", nullptr},
    };
    fs::path cwd = fs::current_path();
    fs::create_directories(root_ / "cwd");
    fs::current_path(root_ / "cwd");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.xdg.empty()) unsetenv("XDG_PICTURES_DIR");
        else setenv("XDG_PICTURES_DIR", c.xdg.c_str(), 1);
        setenv("HOME", c.home.c_str(), 1);
        DesktopHost& host = Host::install<DesktopHost>();
        auto path = host.callStaticString(kClass, "getSDPictures");
        if (c.expected) {
            ASSERT_TRUE(path);
            EXPECT_EQ(fs::path(*path).parent_path(), root_ / c.expected);
        } else {
            EXPECT_EQ(path, std::nullopt);
        }
        EXPECT_TRUE(fs::is_empty(root_ / "cwd")) << "a folder was made where the game runs";
        EXPECT_FALSE(fs::exists(root_ / "a"));
        EXPECT_FALSE(fs::exists(root_ / "b"));
        EXPECT_FALSE(fs::exists(root_ / "c"));
        EXPECT_GE(logLinesWith("ignored"), 1u);
    }
    fs::current_path(cwd);
}

TEST_F(DesktopHostTest, NoPicturePathWhenThereIsNoFolderForIt) {
    DesktopHost& host = Host::install<DesktopHost>();
    // With a plain file at home, no directory can be made below it.
    std::ofstream(root_ / "home") << "a file where the home folder should be";
    EXPECT_EQ(host.callStaticString(kClass, "getSDPictures"), std::nullopt);
    EXPECT_EQ(logLinesWith("cannot create the picture folder"), 1u);

    // XDG_PICTURES_DIR is already unset by SetUp, so no base folder is left and the failure has
    // another message.
    unsetenv("HOME");
    EXPECT_EQ(host.callStaticString(kClass, "getSDPictures"), std::nullopt);
    EXPECT_EQ(logLinesWith("no picture path"), 1u);
}

TEST_F(DesktopHostTest, ReportsTheInterstitialClosedOneFrameLaterAndBannersOnlyLog) {
    test::Stage stage;
    Host::install<DesktopHost>();
    int closed = 0, banners = 0;
    Host::setCallback(Host::kInterstitialClosed, [&] { ++closed; });
    Host::setCallback(Host::kBannerShown, [&] { ++banners; });

    EXPECT_TRUE(Host::callStaticVoid(kClass, "showAdmobJNI"));
    EXPECT_TRUE(Host::callStaticVoid(kClass, "showAdmobInterstitialAdJNI"));
    // The closing is queued, not reported inside the call.
    EXPECT_EQ(closed, 0);
    stage.frames(1);
    EXPECT_EQ(closed, 1);

    // Asked for during a frame, as the game does: closed at the start of the frame after.
    uint64_t askedIn = 0, closedIn = 0;
    // Replaces the first handler but keeps counting in closed, which is why 2 is expected later.
    Host::setCallback(Host::kInterstitialClosed, [&] {
        ++closed;
        closedIn = Director::getInstance()->getTotalFrames();
    });
    // The zero delay makes this run during the next frame. The report it queues misses that
    // frame's start, so it is delivered in the following one: askedIn n gives closedIn n + 1.
    stage.scene()->scheduleOnce(
        [&](float) {
            askedIn = Director::getInstance()->getTotalFrames();
            Host::callStaticVoid(kClass, "showAdmobInterstitialAdJNI");
        },
        0, "ask");
    stage.frames(5);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(closedIn, askedIn + 1);
    EXPECT_EQ(banners, 0);
    EXPECT_TRUE(Log::contains("showAdmobJNI"));
}
