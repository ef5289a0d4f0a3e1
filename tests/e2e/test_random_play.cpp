// A child's way of playing: taps, drags, half touches, touches off the screen, the back key,
// trips to the background and host callbacks in a random order, from the start and from every
// room. The program must play them all through and still answer at the end; in the sanitizer
// build a leak or undefined behaviour fails the run as well.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "E2E.h"

namespace {

// A scenario of `steps` random lines; the same seed gives the same script.
std::string randomPlay(unsigned seed, int steps) {
    std::mt19937 random(seed);
    auto uniform = [&](double low, double high) { return low + (high - low) * (random() / 4294967296.0); };
    auto x = [&] { return static_cast<int>(uniform(-20, 788)); };  // a little off the 768 x 1024 window too
    auto y = [&] { return static_cast<int>(uniform(-20, 1044)); };
    const char* waits[] = {"0.05", "0.1", "0.5", "1", "2", "4"};
    const char* durations[] = {"0.05", "0.2", "0.5", "1"};
    const char* callbacks[] = {"banner", "adclosed", "adfailed"};
    std::ostringstream script;
    script << "seed " << seed << "\n";
    for (int i = 0; i < steps; ++i) {
        double pick = uniform(0, 1);
        if (pick < 0.45) {
            script << "tap " << x() << ' ' << y() << "\n";
        } else if (pick < 0.70) {
            script << "drag " << x() << ' ' << y() << ' ' << x() << ' ' << y() << ' ' << durations[random() % 4] << "\n";
        } else if (pick < 0.80) {
            script << "wait " << waits[random() % 6] << "\n";
        } else if (pick < 0.85) {  // a hold, long enough for the 0.3 s timers, then a lift elsewhere
            script << "down " << x() << ' ' << y() << "\nwait 0.4\nup " << x() << ' ' << y() << "\n";
        } else if (pick < 0.88) {
            script << "key back\n";
        } else if (pick < 0.90) {
            script << "background\nwait 0.2\nforeground\n";
        } else if (pick < 0.93) {
            script << "host " << callbacks[random() % 3] << "\n";
        } else if (pick < 0.96) {  // a move or a lift with no finger down
            script << (random() % 2 ? "move " : "up ") << x() << ' ' << y() << "\n";
        } else {
            script << "wait 0.05\n";
        }
    }
    script << "wait 1\ndump end.json\n";
    return script.str();
}

class RandomPlay : public ::testing::TestWithParam<int> {};

TEST_P(RandomPlay, EveryInputIsPlayedThroughAndTheGameStillAnswers) {
    const int room = GetParam();
    std::vector<std::string> args;
    if (room >= 0) args = {"--room", std::to_string(room)};
    for (unsigned seed : {1u, 2u}) {
        e2e::Run run = e2e::play(randomPlay(seed * 100 + static_cast<unsigned>(room + 1), 300), args);
        ASSERT_EQ(run.status, 0) << "seed " << seed << ":\n" << run.output;
        nlohmann::json end = run.dump("end.json");
        EXPECT_TRUE(end["scene"].contains("kind")) << "seed " << seed;
        EXPECT_GT(end["frames"].get<int>(), 0);
    }
}

// -1: from the logo splash; 0 to 8: straight into each room of the hub.
INSTANTIATE_TEST_SUITE_P(FromTheStartAndEveryRoom, RandomPlay, ::testing::Range(-1, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param < 0 ? std::string("start") : "room" + std::to_string(info.param);
                         });

}  // namespace
