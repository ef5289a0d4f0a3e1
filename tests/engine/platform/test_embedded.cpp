// The embedded front-end's finger policy: the game follows one finger, every other finger is
// ignored, and going to the background lets go of the followed one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "core/Director.h"
#include "core/Events.h"
#include "platform/Embedded.h"
#include "scene/Scene.h"

using namespace qe;

namespace {

// An app whose scene records every touch it is handed.
class RecordingApp : public Application {
public:
    // The listener is tied to the scene, so the scene has to exist before it is registered.
    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        director->setAnimationInterval(1.0 / 60);
        Scene* scene = Scene::create();
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch* t, Event*) { return note("began", t); };
        listener->onTouchMoved = [this](Touch* t, Event*) { note("moved", t); };
        listener->onTouchEnded = [this](Touch* t, Event*) { note("ended", t); };
        listener->onTouchCancelled = [this](Touch* t, Event*) { note("cancelled", t); };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { seen.push_back("background"); }
    void applicationWillEnterForeground() override { seen.push_back("foreground"); }
    // The result matters only to onTouchBegan, where true claims the touch so that its later
    // phases reach the same listener. The other callbacks drop it.
    bool note(const char* what, Touch* t) {
        seen.push_back(std::string(what) + " " + std::to_string(t->getID()));
        return true;
    }
    std::vector<std::string> seen;
};

struct Surface : ::testing::Test {
    // Starts from a new Director, so no scene or window size carries over from an earlier test.
    // The size is set before launch because this app doesn't set one itself.
    void SetUp() override {
        Director::destroyInstance();
        Director::getInstance()->setWindowSize(Size(768, 1024));
        ASSERT_TRUE(surface.launch());
        surface.frame();
    }
    void TearDown() override { Director::destroyInstance(); }
    RecordingApp app;
    // Declared after app, whose address it takes, so it is destroyed first.
    EmbeddedFrontend surface{&app};
};

}  // namespace

TEST_F(Surface, FollowsTheFirstFingerAndIgnoresTheOthersWhateverOrderTheyLift) {
    surface.touchBegan(3, Vec2(100, 100));
    surface.touchBegan(4, Vec2(200, 200));
    surface.touchMoved(4, Vec2(210, 200));
    surface.touchMoved(3, Vec2(110, 100));
    surface.touchEnded(4, Vec2(210, 200));
    EXPECT_TRUE(app.seen.empty());  // input waits for the frame thread
    surface.frame();
    EXPECT_EQ(surface.followedFinger(), 3);
    surface.touchEnded(3, Vec2(110, 100));
    surface.touchEnded(3, Vec2(110, 100));  // a lift told twice
    surface.frame();
    EXPECT_EQ(app.seen, (std::vector<std::string>{"began 3", "moved 3", "ended 3"}));
    EXPECT_FALSE(surface.followedFinger());
    surface.touchBegan(4, Vec2(50, 50));  // the next finger down is followed
    surface.touchCancelled(4, Vec2(50, 50));
    surface.frame();
    EXPECT_EQ(app.seen.back(), "cancelled 4");
}

TEST_F(Surface, AThousandFingersLeaveNothingHeld) {
    for (int id = 0; id < 1000; ++id) surface.touchBegan(id, Vec2(id % 768, id % 1024));
    // Lifting in reverse leaves finger 0, the followed one, until last, so 999 ignored fingers
    // lift while it is still held.
    for (int id = 999; id >= 0; --id) surface.touchEnded(id, Vec2(id % 768, id % 1024));
    surface.frame();
    EXPECT_EQ(app.seen, (std::vector<std::string>{"began 0", "ended 0"}));
    EXPECT_FALSE(surface.followedFinger());
}

TEST_F(Surface, GoingAwayCancelsTheFollowedFingerAndTouchesWaitForTheReturn) {
    surface.touchBegan(7, Vec2(100, 100));
    surface.touchMoved(7, Vec2(120, 100));
    surface.pause();  // takes effect at once, with the input before it
    EXPECT_EQ(app.seen, (std::vector<std::string>{"began 7", "moved 7", "cancelled 7", "background"}));
    surface.touchBegan(8, Vec2(10, 10));  // nothing is played while away
    surface.touchEnded(7, Vec2(120, 100));
    surface.resume();
    surface.touchBegan(9, Vec2(10, 10));
    surface.frame();
    EXPECT_EQ(app.seen, (std::vector<std::string>{"began 7", "moved 7", "cancelled 7", "background", "foreground",
                                                  "began 9"}));
}

TEST_F(Surface, HostTimeRunsInWholeIntervalsAndLongGapsAreClamped) {
    const double start = surface.now();
    struct Case {
        double seconds;
        double advanced;  // game time run by this frame, the rest carried
    } cases[] = {
        {1.0 / 120, 0},            // half an interval: carried
        {1.0 / 120, 1.0 / 60},     // the carried half completes one
        {0.05, 3.0 / 60},
        {5.0, 0.25},               // back from a debugger stop: clamped
        {-1, 0},                   // a clock going backwards counts as no time
        {std::nan(""), 0},
        {0, 0},
    };
    double expected = start;
    for (const Case& c : cases) {
        ASSERT_TRUE(surface.frame(c.seconds));
        expected += c.advanced;
        EXPECT_NEAR(surface.now(), expected, 1e-6) << "after a frame of " << c.seconds << " s";
    }
    // Away, frames run no time and carry none into the return.
    surface.frame(1.0 / 120);
    surface.pause();
    surface.frame(0.1);
    surface.frame();
    EXPECT_NEAR(surface.now(), expected, 1e-6);
    surface.resume();
    surface.frame(1.0 / 120);
    EXPECT_NEAR(surface.now(), expected, 1e-6) << "the half interval before going away was dropped";
    surface.frame(1.0 / 120);
    EXPECT_NEAR(surface.now(), expected + 1.0 / 60, 1e-6);
}

TEST_F(Surface, AJitteryHostRunsTheSameStepsAsASteadyOne) {
    const double start = surface.now();
    // 2 s in uneven gaps, none longer than the clamp.
    const double gaps[] = {0.004, 0.031, 0.017, 0.0, 0.09, 0.008, 0.05};
    double wall = 0;
    for (int i = 0; wall + 0.2 < 2.0; ++i) {
        double gap = gaps[i % 7];
        surface.frame(gap);
        wall += gap;
    }
    surface.frame(2.0 - wall);
    EXPECT_NEAR(surface.now() - start, 2.0, 1e-6);
}

TEST_F(Surface, InputFromAnotherThreadTakesEffectInOrderBeforeTheNextFrame) {
    std::thread host([&] {
        surface.touchBegan(5, Vec2(10, 10));
        surface.touchMoved(5, Vec2(20, 10));
        surface.post([&] { app.seen.push_back("callback"); });  // a host callback's way in
        surface.backKey();
        surface.touchEnded(5, Vec2(30, 10));
        surface.pause();   // applied at once, on the host's thread, under the game's lock
        surface.resume();  // queued
    });
    host.join();
    EXPECT_EQ(app.seen, (std::vector<std::string>{"began 5", "moved 5", "callback", "ended 5", "background"}));
    EXPECT_TRUE(surface.paused());
    surface.frame();
    EXPECT_FALSE(surface.paused());
    EXPECT_EQ(app.seen.back(), "foreground");
}

TEST_F(Surface, TouchesPilingUpWithoutFramesAreDroppedButTheLiftIsNot) {
    surface.touchBegan(1, Vec2(10, 10));
    for (size_t i = 0; i < EmbeddedFrontend::kMaxQueuedTouches + 100; ++i) surface.touchMoved(1, Vec2(11, 10));
    surface.touchEnded(1, Vec2(12, 10));
    Log::clear();
    surface.frame();
    EXPECT_TRUE(Log::contains("the later ones were dropped"));
    EXPECT_EQ(app.seen.size(), EmbeddedFrontend::kMaxQueuedTouches + 1);  // the down, the moves kept, the lift
    EXPECT_EQ(app.seen.back(), "ended 1");
    EXPECT_FALSE(surface.followedFinger());
}
