// The policy every front-end shares, seen through the headless one: start-up, the touches held
// when the game goes to the background, and background and foreground told once each.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/Log.h"
#include "core/Director.h"
#include "platform/Headless.h"
#include "scene/Scene.h"

using namespace qe;
using Phase = EventDispatcher::TouchPhase;

namespace {

// Records, in one list, what the application hears and every touch its scene sees.
struct TestApp : Application {
    std::vector<std::string> heard;
    // When false, the app refuses to start and returns before it creates any scene.
    bool launches = true;

    // Writes phase, finger id and x cut to a whole number: finger 1 moving to (30, 10) becomes
    // "moved 1 30". Y is left out, so the lists can't show a change in it.
    static std::string touch(const char* what, Touch* t) {
        return std::string(what) + " " + std::to_string(t->getID()) + " " +
               std::to_string(static_cast<int>(t->getLocation().x));
    }
    void initGLContextAttrs() override { heard.push_back("attributes"); }
    bool applicationDidFinishLaunching() override {
        heard.push_back("launch");
        if (!launches) return false;
        Director* d = Director::getInstance();
        d->setWindowSize(Size(768, 1024));
        Scene* scene = Scene::create();
        auto* listener = EventListenerTouchOneByOne::create();
        // Returning true claims the touch, without which its move, end or cancel would not come to
        // this listener.
        listener->onTouchBegan = [this](Touch* t, Event*) { heard.push_back(touch("began", t)); return true; };
        listener->onTouchMoved = [this](Touch* t, Event*) { heard.push_back(touch("moved", t)); };
        listener->onTouchEnded = [this](Touch* t, Event*) { heard.push_back(touch("ended", t)); };
        listener->onTouchCancelled = [this](Touch* t, Event*) { heard.push_back(touch("cancelled", t)); };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { heard.push_back("background"); }
    void applicationWillEnterForeground() override { heard.push_back("foreground"); }
};

using Strings = std::vector<std::string>;

}  // namespace

TEST(FrontendPolicy, StartUpIsContextAttributesThenLaunch) {
    const struct {
        bool hasApp, launches;
        bool result, launched;
        Strings heard;
    } cases[] = {
        {true, true, true, true, {"attributes", "launch"}},
        {true, false, false, true, {"attributes", "launch"}},
        {false, true, false, false, {}},
    };
    for (const auto& c : cases) {
        // Prints the two flags side by side, so "10" in a failure means an app that refused to
        // start.
        SCOPED_TRACE(testing::Message() << c.hasApp << c.launches);
        TestApp app;
        app.launches = c.launches;
        FrontendPolicy policy(c.hasApp ? &app : nullptr);
        EXPECT_EQ(policy.launch(), c.result);
        // Tells whether the app was asked to launch, not whether it agreed: the refusing app
        // expects true here beside a false result.
        EXPECT_EQ(policy.launched(), c.launched);
        EXPECT_EQ(app.heard, c.heard);
        // The Director is shared by the whole process, so each case drops it before the next
        // begins.
        Director::destroyInstance();
    }
}

TEST(FrontendPolicy, GoingAwayCancelsEveryHeldTouchBeforeTheGameHearsOfIt) {
    TestApp app;
    HeadlessFrontend frontend(&app);
    ASSERT_TRUE(frontend.launch());
    frontend.frames(1);
    // Drops the start-up entries, so the expected list begins with the first touch.
    app.heard.clear();

    frontend.touchDown(Vec2(10, 10), 0);
    frontend.touchDown(Vec2(20, 10), 1);
    frontend.touchMove(Vec2(30, 10), 1);
    frontend.touchDown(Vec2(40, 10), 2);
    // Finger 2 is up before the game goes away, so it gets no cancel.
    frontend.touchUp(Vec2(50, 10), 2);
    // Fingers 0 and 1 are still down. Each is cancelled where it was last seen, finger 1 at its
    // moved x of 30 rather than the 20 where it began.
    frontend.enterBackground();
    frontend.enterBackground();  // told once
    EXPECT_TRUE(frontend.inBackground());
    // Away: nothing begins, and the cancelled touches' moves and ends are no touches.
    frontend.touchMove(Vec2(60, 10), 0);
    frontend.touchUp(Vec2(60, 10), 1);
    frontend.touchDown(Vec2(70, 10), 3);
    frontend.touchUp(Vec2(70, 10), 3);
    frontend.enterForeground();
    frontend.enterForeground();
    // Finger 0 was cancelled earlier, so the same id now begins a new touch.
    frontend.touchDown(Vec2(80, 10), 0);
    frontend.touchUp(Vec2(80, 10), 0);
    EXPECT_EQ(app.heard, (Strings{"began 0 10", "began 1 20", "moved 1 30", "began 2 40", "ended 2 50",
                                  "cancelled 0 10", "cancelled 1 30", "background", "foreground",
                                  "began 0 80", "ended 0 80"}));
    // Runs while app is still in scope, because the scene's listener holds callbacks that point to
    // it.
    Director::destroyInstance();
}

TEST(FrontendPolicy, NothingHeldNothingCancelled) {
    TestApp app;
    HeadlessFrontend frontend(&app);
    ASSERT_TRUE(frontend.launch());
    frontend.frames(1);
    app.heard.clear();
    // With no id given the touch counts as finger 0, as the expected list shows.
    frontend.touchDown(Vec2(10, 10));
    frontend.touchCancel(Vec2(12, 10));
    // The cancel already released the finger, so going away adds only "background" and no second
    // cancel.
    frontend.enterBackground();
    EXPECT_EQ(app.heard, (Strings{"began 0 10", "cancelled 0 12", "background"}));
    Director::destroyInstance();
}

TEST(FrontendPolicy, PointsThatAreNoPointsAreRefusedAndFarOnesReachTheGameInFloatReach) {
    TestApp app;
    HeadlessFrontend frontend(&app);
    ASSERT_TRUE(frontend.launch());
    frontend.frames(1);
    app.heard.clear();
    Log::clear();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    frontend.touchDown(Vec2(nan, 10), 0);  // refused: no finger 0 begins
    frontend.touchMove(Vec2(20, 10), 0);
    frontend.touchUp(Vec2(20, 10), 0);
    EXPECT_TRUE(Log::contains("Director: touch 0 at (nan, 10) refused: not a finite point"));
    frontend.touchDown(Vec2(30, 10), 1);
    frontend.touchMove(Vec2(inf, 10), 1);  // refused, the finger stays where it was
    frontend.touchMove(Vec2(3e38f, 10), 1);  // far: brought to 2^24
    frontend.touchUp(Vec2(10, -inf), 1);    // a lift still lifts, where the finger last was
    frontend.touchDown(Vec2(40, 10), 1);    // so the same finger can come down again
    frontend.touchUp(Vec2(40, 10), 1);
    EXPECT_EQ(app.heard, (Strings{"began 1 30", "moved 1 16777216", "ended 1 16777216", "began 1 40", "ended 1 40"}));
    EXPECT_TRUE(Log::contains("Director: touch 1 at (10, -inf) refused: not a finite point; it ends where it last was"));
    Director::destroyInstance();
}
