#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "base/FileUtils.h"
#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/Ref.h"

using namespace qe;

namespace {
struct Tracked : Ref {
    static int alive;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
    bool init() { return true; }
    static Tracked* create() { return createObject<Tracked>(); }
};
int Tracked::alive = 0;
}  // namespace

TEST(Ref, AutoreleasedObjectsGoWithTheDrainRetainedOnesStay) {
    Tracked* dropped = Tracked::create();
    Tracked* kept = Tracked::create();
    kept->retain();
    EXPECT_EQ(Tracked::alive, 2);
    (void)dropped;
    AutoreleasePool::instance().drain();
    EXPECT_EQ(Tracked::alive, 1);
    // Creation leaves one reference with the pool and retain adds a second; the drain takes the
    // pool's away, leaving 1.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(Ref, OwningHandleReleasesOnReset) {
    RefPtr<Tracked> handle = Tracked::create();
    AutoreleasePool::instance().drain();
    EXPECT_EQ(Tracked::alive, 1);
    RefPtr<Tracked> copy = handle;
    EXPECT_EQ(handle->getReferenceCount(), 2u);
    handle.reset();
    EXPECT_EQ(Tracked::alive, 1);
    copy = nullptr;
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(Rect, EdgesAreInsideAndTouchingRectanglesIntersect) {
    // Spans x from 10 to 40 and y from 20 to 60, both ends included.
    Rect r(10, 20, 30, 40);
    struct Case { Vec2 p; bool inside; };
    for (Case c : {Case{{10, 20}, true}, Case{{40, 60}, true}, Case{{40.01f, 30}, false},
                   Case{{25, 19.99f}, false}, Case{{25, 40}, true}})
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_TRUE(r.intersectsRect(Rect(40, 60, 5, 5)));      // corner to corner
    EXPECT_TRUE(r.intersectsRect(Rect(0, 20, 10, 1)));      // left edge
    EXPECT_FALSE(r.intersectsRect(Rect(40.5f, 20, 5, 5)));
}

TEST(AffineTransform, InverseUndoesAComposedTransform) {
    AffineTransform rotate{0, -1, 1, 0, 0, 0};  // 90 degrees clockwise
    // The right-hand factor acts first: (2, 3) turns to (3, -2), then moving by (5, 7) gives (8,
    // 5).
    AffineTransform t = AffineTransform::translation(5, 7) * rotate;
    Vec2 p = t.apply({2, 3});
    EXPECT_FLOAT_EQ(p.x, 8);
    EXPECT_FLOAT_EQ(p.y, 5);
    Vec2 back = t.inverted().apply(p);
    EXPECT_NEAR(back.x, 2, 1e-5);
    EXPECT_NEAR(back.y, 3, 1e-5);
}

TEST(Random, SeedRepeatsTheSequence) {
    Random::seed(42);
    int a = Random::intIn(0, 1000);
    float b = Random::unit();
    Random::seed(42);
    EXPECT_EQ(Random::intIn(0, 1000), a);
    EXPECT_EQ(Random::unit(), b);
}

TEST(Random, IntInCoversBothEndsAndNothingOutside) {
    Random::seed(7);
    int seen[3] = {};
    for (int i = 0; i < 1000; ++i) {
        int v = Random::intIn(3, 5);
        // Fatal checks, because v - 3 indexes the three counters below.
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 5);
        ++seen[v - 3];
    }
    // A third each, give or take: an off-by-one at either end leaves that end empty.
    for (int n : seen) EXPECT_GT(n, 250);
    EXPECT_EQ(Random::intIn(4, 4), 4);
}

// Warnings always reach the terminal; debug lines only when verbose. Both are kept for dumps.
TEST(Log, DebugLinesAreKeptButPrintedOnlyWhenVerbose) {
    Log::clear();
    for (bool verbose : {false, true}) {
        Log::setVerbose(verbose);
        testing::internal::CaptureStderr();
        qe::log("a warning %d", 1);
        qe::debug("a trace %d", 2);
        std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("a warning 1"), std::string::npos) << verbose;
        EXPECT_EQ(printed.find("a trace 2") != std::string::npos, verbose) << printed;
    }
    Log::setVerbose(false);
    ASSERT_EQ(Log::lines().size(), 4u);
    EXPECT_EQ(Log::lines()[1], "a trace 2");
    EXPECT_EQ(Log::lines()[3], "a trace 2");
}

// Picture workers log a file they cannot read while the game logs and reads the log.
TEST(Log, LinesFromSeveralThreadsAreEachKeptWhole) {
    Log::clear();
    Log::setEcho(false);
    constexpr int kThreads = 4, kEach = 1000;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) qe::log("worker %d line %d", t, i);
        });
    size_t seen = 0;
    for (int i = 0; i < kEach; ++i) {
        qe::log("main line %d", i);
        seen = std::max(seen, Log::lines().size());
        EXPECT_TRUE(Log::contains("main line 0"));
    }
    for (auto& w : workers) w.join();
    Log::setEcho(true);
    const auto lines = Log::lines();
    ASSERT_EQ(lines.size(), size_t(kThreads + 1) * kEach);  // under the log's limit, so none dropped
    EXPECT_LE(seen, lines.size());
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "worker " + std::to_string(t) + " line " + std::to_string(kEach - 1)), 1);
    Log::clear();
}

namespace {
std::string tempFile(const std::string& name, size_t bytes) {
    std::string path = (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))).string();
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    return path;
}
}  // namespace

TEST(FileUtils, AFileIsReadWholeWithinItsLimitOrNotAtAllWithALineNamingIt) {
    const std::string small = tempFile("qt-fu-small", 1000), big = tempFile("qt-fu-big", 70000);
    const struct {
        std::string name;
        size_t limit;
        bool read;
        size_t bytes;
        const char* line;  // nullptr: nothing logged
    } cases[] = {
        {small, 1000, true, 1000, nullptr},
        {big, 1 << 20, true, 70000, nullptr},
        {big, 69999, false, 0, "larger than the 69999 bytes allowed; not read"},
        // procfs says 0 bytes and has more: read on, within the limit
        {"/proc/self/status", 1 << 20, true, 0, nullptr},
        // a regular file whose read fails (an I/O error, as from a failing card)
        {"/proc/self/mem", 1 << 20, false, 0, "FileUtils: error reading \"/proc/self/mem\" after 0 bytes"},
        {"/no/such/file", 1 << 20, false, 0, nullptr},
        {"/tmp", 1 << 20, false, 0, nullptr},  // a folder is no file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " within " + std::to_string(c.limit));
        Log::clear();
        auto bytes = FileUtils::readBytes(c.name, c.limit);
        auto text = FileUtils::readText(c.name, c.limit);
        ASSERT_EQ(bytes.has_value(), c.read);
        ASSERT_EQ(text.has_value(), c.read);
        if (c.read && c.bytes) {
            EXPECT_EQ(bytes->size(), c.bytes);
        }
        if (c.read && !c.bytes) {
            EXPECT_NE(text->find("Name:"), std::string::npos);
        }
        if (c.line) {
            EXPECT_TRUE(Log::contains(c.line)) << (Log::lines().empty() ? "" : Log::lines().back());
        } else {
            EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
        }
    }
    std::filesystem::remove(small);
    std::filesystem::remove(big);
}
