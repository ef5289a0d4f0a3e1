// The director: scene replacement at the next frame, the frame loop stopping, the pool drain,
// work posted from other threads.
#include <gtest/gtest.h>

#include <thread>

#include "harness/Stage.h"

using namespace qe;

namespace {
struct Counted : Node {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    static Counted* create() { return createObject<Counted>(); }
};
int Counted::alive = 0;
}  // namespace

TEST(Director, ReplaceSceneTakesEffectAtTheNextFrame) {
    test::Stage stage;
    Scene* first = stage.scene();
    Scene* next = Scene::create();
    Director::getInstance()->replaceScene(next);
    // The request is only noted; the running scene changes with the next frame.
    EXPECT_EQ(stage.scene(), first);
    stage.frames(1);
    EXPECT_EQ(stage.scene(), next);
    EXPECT_TRUE(next->isRunning());
}

TEST(Director, AutoreleasedNodesGoAfterTheFrameUnlessRetained) {
    test::Stage stage;
    Counted::create();
    Counted* kept = Counted::create();
    // The parent holds a reference of its own, so the drain after the frame destroys only the
    // other node. Removal then drops the last reference and destroys this one at once.
    stage.scene()->addChild(kept);
    EXPECT_EQ(Counted::alive, 2);
    stage.frames(1);
    EXPECT_EQ(Counted::alive, 1);
    kept->removeFromParent();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Director, StoppedFrameLoopRunsNothing) {
    test::Stage stage;
    int ticks = 0;
    stage.scene()->schedule([&](float) { ++ticks; }, "t");
    Director::getInstance()->stopAnimation();
    stage.frames(5);
    EXPECT_EQ(ticks, 0);
    Director::getInstance()->startAnimation();
    stage.frames(5);
    // Five, not ten: the frames asked for while stopped aren't made up later.
    EXPECT_EQ(ticks, 5);
}

TEST(Director, WorkPostedFromAnotherThreadRunsBeforeTheNextFrame) {
    test::Stage stage;
    int value = 0;
    // Joining first means the post is complete, so the zero below shows that the work waits for a
    // frame.
    std::thread([&] { Director::getInstance()->performInMainThread([&] { value = 7; }); }).join();
    EXPECT_EQ(value, 0);
    stage.frames(1);
    EXPECT_EQ(value, 7);
}
