// The monkey's gestures and its shrinking: a seed always gives the same script, every line it
// writes is one the program reads, its fingers reach the edges and past them at every window
// size, and a failing list shrinks to the gestures that make it fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "Scenario.h"
#include "monkey/Fingers.h"

namespace {

struct Window {
    int width, height;
};
const Window kWindows[] = {{768, 1024}, {1080, 1920}, {2048, 1536}};

}  // namespace

TEST(Fingers, ASeedGivesTheSameScriptAndAnotherSeedAnotherOne) {
    auto text = [](uint32_t seed) { return monkey::scenarioText(seed, monkey::childGestures(seed, 300, 768, 1024), "d.json"); };
    EXPECT_EQ(text(7), text(7));
    EXPECT_NE(text(7), text(8));
}

TEST(Fingers, EveryLineIsReadByTheProgramAndEveryKindOfGestureIsMade) {
    for (const Window& w : kWindows) {
        std::vector<monkey::Gesture> gestures = monkey::childGestures(11, 2000, w.width, w.height);
        quiltera::Scenario scenario;
        std::string error;
        ASSERT_TRUE(scenario.parse(monkey::scenarioText(11, gestures, "d.json"), "monkey", error)) << error;

        using Kind = quiltera::ScenarioStep::Kind;
        std::set<Kind> kinds;
        bool left = false, right = false, below = false, above = false, offScreen = false;
        bool farInStroke = false, hugeInStroke = false, backMidStroke = false, awayMidStroke = false, held = false;
        for (const quiltera::ScenarioStep& step : scenario.steps()) {
            kinds.insert(step.kind);
            if (step.kind == Kind::Down) held = true;
            if (step.kind == Kind::Up) held = false;
            backMidStroke |= held && step.kind == Kind::Key;
            awayMidStroke |= held && step.kind == Kind::Background;
            bool points = step.kind == Kind::Tap || step.kind == Kind::Down || step.kind == Kind::Move ||
                          step.kind == Kind::Up || step.kind == Kind::Hold || step.kind == Kind::Path ||
                          step.kind == Kind::Drag;
            if (!points) continue;
            size_t coordinates = step.kind == Kind::Hold || step.kind == Kind::Drag || step.kind == Kind::Path
                                     ? step.numbers.size() - 1
                                     : step.numbers.size();
            for (size_t i = 0; i + 1 < coordinates; i += 2) {
                float x = step.numbers[i], y = step.numbers[i + 1];
                left |= x == 0, right |= x == w.width - 1, below |= y == 0, above |= y == w.height - 1;
                offScreen |= x < 0 || y < 0 || x >= w.width || y >= w.height;
                if (step.kind == Kind::Path && coordinates > 4) {  // a point in the middle of a stroke
                    farInStroke |= std::fabs(x) >= 1e9f || std::fabs(y) >= 1e9f;
                    hugeInStroke |= std::fabs(x) >= 3e38f || std::fabs(y) >= 3e38f;
                }
            }
        }
        EXPECT_TRUE(left && right && below && above) << w.width << "x" << w.height;
        EXPECT_TRUE(offScreen) << w.width << "x" << w.height;
        EXPECT_TRUE(farInStroke && hugeInStroke) << w.width << "x" << w.height;
        EXPECT_TRUE(backMidStroke && awayMidStroke) << w.width << "x" << w.height;
        for (Kind k : {Kind::Tap, Kind::Drag, Kind::Hold, Kind::Path, Kind::Down, Kind::Move, Kind::Up, Kind::Key,
                       Kind::Background, Kind::Foreground, Kind::Host, Kind::Wait, Kind::Set})
            EXPECT_TRUE(kinds.count(k)) << static_cast<int>(k);
    }
}

TEST(Fingers, StoredChoicesAreSetToEveryEdgeAndThePhotoButtonIsPressedAgainAndAgain) {
    std::set<std::string> values;
    int photoRuns = 0;
    for (const monkey::Gesture& g : monkey::childGestures(3, 4000, 1080, 1920)) {
        if (g.lines.rfind("set GameData.", 0) == 0) values.insert(g.lines.substr(g.lines.rfind(' ') + 1));
        // the column at (53, 971) and the photo button at (53, 683) of 768 x 1024, here 1080 x 1920
        if (g.lines.rfind("tap 74 1820\nwait 1.2\ntap 74 1280\n", 0) == 0) ++photoRuns;
    }
    for (const char* v : {"-1\n", "2147483647\n", "-2147483648\n", "20\n"}) EXPECT_TRUE(values.count(v)) << v;
    EXPECT_GT(photoRuns, 0);
}

TEST(Fingers, TouchEventsAreCountedAsTheProgramSendsThem) {
    // A tap is a down and an up; a drag of S seconds a down, one move a frame and an up.
    int taps = 0, drags = 0;
    for (const monkey::Gesture& g : monkey::childGestures(5, 500, 768, 1024)) {
        if (g.lines.rfind("tap ", 0) == 0) {
            ++taps;
            long tapLines = 0;
            std::istringstream lines(g.lines);
            for (std::string line; std::getline(lines, line);) tapLines += line.rfind("tap ", 0) == 0;
            EXPECT_EQ(g.touches, 2 * tapLines) << g.lines;
        } else if (g.lines.rfind("drag ", 0) == 0) {
            ++drags;
            std::istringstream words(g.lines.substr(5));
            float x1, y1, x2, y2, seconds;
            words >> x1 >> y1 >> x2 >> y2 >> seconds;
            EXPECT_EQ(g.touches, 2 + std::max(1L, std::lround(seconds * 60))) << g.lines;
        } else if (g.lines.rfind("host ", 0) == 0 || g.lines.rfind("key ", 0) == 0) {
            EXPECT_EQ(g.touches, 0) << g.lines;
        }
    }
    EXPECT_GT(taps, 0);
    EXPECT_GT(drags, 0);
}

TEST(Shrink, KeepsOnlyTheGesturesThatMakeTheRunFail) {
    std::vector<monkey::Gesture> gestures;
    // Each gesture has its own text, so the predicate can tell which ones survived.
    for (int i = 0; i < 200; ++i) gestures.push_back({"wait " + std::to_string(i) + "\n", 0});
    // Fails when gesture 17 comes before gesture 150, both present.
    auto fails = [](const std::vector<monkey::Gesture>& g) {
        bool seen17 = false;
        for (const auto& x : g) {
            if (x.lines == "wait 17\n") seen17 = true;
            if (x.lines == "wait 150\n" && seen17) return true;
        }
        return false;
    };
    // The first chunk is 100: dropping either half loses 17 or 150, so both halves stay and
    // smaller chunks do the work. Shrinking ends when a pass over single gestures removes nothing,
    // well within 1000 tries.
    std::vector<monkey::Gesture> small = monkey::shrink(gestures, fails, 1000);
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[0].lines, "wait 17\n");
    EXPECT_EQ(small[1].lines, "wait 150\n");
}

TEST(Shrink, StopsAfterItsTriesWithAListThatStillFails) {
    std::vector<monkey::Gesture> gestures(64, {"tap 1 1\n", 2});
    gestures[40] = {"key back\n", 0};
    int calls = 0;
    auto fails = [&](const std::vector<monkey::Gesture>& g) {
        ++calls;
        for (const auto& x : g)
            if (x.lines == "key back\n") return true;
        return false;
    };
    // Chunks of 32, 16 and 8 use up the five tries: the list goes from 64 to 32, 16 and then 8
    // gestures, with the back key still among them.
    std::vector<monkey::Gesture> small = monkey::shrink(gestures, fails, 5);
    // Must come before the next check, which calls `fails` once more and raises the count.
    EXPECT_EQ(calls, 5);
    EXPECT_TRUE(fails(small));
    EXPECT_LT(small.size(), gestures.size());
}
