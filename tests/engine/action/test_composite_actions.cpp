// Sequences, spawns and repeats: the frames their call-backs run in and the frame they end in.
#include <functional>
#include <string>

#include "ActionFixture.h"

using namespace qe;
using qe::test::ActionFixture;

namespace {

// Composite actions run on a stage at 60 frames a second and are checked by the frame their
// call-backs run in and the frame they end in. A table covers the plain combinations, each on a
// fresh node stepped until nothing runs on it. The other tests look at leftover time, repeats, and
// actions started, stopped or restarted from within a call-back, where new work first advances in
// the following frame.
class CompositeActions : public ActionFixture {};

// One row of the table: an action to build, and the frames, counted from 1, expected for it.
struct FrameCase {
    std::string name;
    // Builds the action; `mark()` makes a call-back that records its frame.
    std::function<Action*(const std::function<CallFunc*()>& mark)> make;
    // In the order of the calls; two call-backs in one frame give its number twice, as in 12, 12.
    std::vector<int> callFrames;
    int endFrame;
};

TEST_F(CompositeActions, CallBacksRunInTheFrameTheirTimeIsReached) {
    const std::vector<FrameCase> cases = {
        {"at the start", [](auto mark) { return Sequence::create(mark(), DelayTime::create(0.1f)); }, {1}, 6},
        {"after a delay", [](auto mark) { return Sequence::create(DelayTime::create(0.5f), mark()); }, {30}, 30},
        {"between steps",
         [](auto mark) {
             return Sequence::create(DelayTime::create(0.1f), mark(), DelayTime::create(0.1f), mark());
         },
         {6, 12}, 12},
        {"after steps adding up", [](auto mark) {
             return Sequence::create(DelayTime::create(0.5f), DelayTime::create(0.25f), mark());
         },
         {45}, 45},
        {"after ten tenths",
         [](auto mark) {
             std::vector<FiniteTimeAction*> steps(10, nullptr);
             // Ten steps of 0.1f have to add up to frame 60; rounding in the sum must not push the
             // call-back to 61.
             for (auto& s : steps) s = DelayTime::create(0.1f);
             steps.push_back(mark());
             return Sequence::create(steps);
         },
         {60}, 60},
        {"two at the same time", [](auto mark) { return Sequence::create(DelayTime::create(0.2f), mark(), mark()); },
         {12, 12}, 12},
        {"each round of a repeat",
         [](auto mark) { return Repeat::create(Sequence::create(DelayTime::create(0.5f), mark()), 4); },
         {30, 60, 90, 120}, 120},
        {"nested in a spawn",
         [](auto mark) {
             // The inner mark runs at frame 6, but the spawn lasts until its 0.2 s delay ends,
             // which puts the outer mark at 12.
             return Sequence::create(
                 Spawn::create(DelayTime::create(0.2f), Sequence::create(DelayTime::create(0.1f), mark())), mark());
         },
         {6, 12}, 12},
        {"the spawn ends with its longest member",
         [](auto mark) {
             return Sequence::create(Spawn::create(MoveBy::create(0.5f, Vec2(10, 0)), FadeTo::create(1, 0)), mark());
         },
         {60}, 60},
        {"only instants", [](auto mark) { return Sequence::create(mark(), Show::create(), mark()); }, {1, 1}, 1},
        {"null members skipped",
         [](auto mark) { return Sequence::create(nullptr, DelayTime::create(0.1f), nullptr, mark()); }, {6}, 6},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> n = Node::create();
        stage.scene()->addChild(n);
        std::vector<int> calls;
        int f = 0;
        // The call-backs hold calls and f by reference; f is raised before each step, so they
        // record the number of the frame being run.
        n->runAction(c.make([&] { return CallFunc::create([&] { calls.push_back(f); }); }));
        // The cap of 1000 frames turns an action that never ends into a failed comparison instead
        // of a hang.
        while (n->getNumberOfRunningActions() > 0 && f < 1000) {
            ++f;
            stage.frames(1);
        }
        EXPECT_EQ(calls, c.callFrames);
        EXPECT_EQ(f, c.endFrame);
        n->removeFromParent();
    }
}

TEST_F(CompositeActions, SequenceCarriesLeftoverTimeIntoTheNextStep) {
    // Steps of a frame and a half: the second has run half a frame by the end of frame 2.
    node->runAction(Sequence::create(MoveBy::create(0.025f, Vec2(60, 0)), MoveBy::create(0.025f, Vec2(0, 60))));
    // A frame is 1/60 s, two thirds of 0.025 s, so x reaches 40 of 60.
    run(1);
    EXPECT_NEAR(node->getPositionX(), 40, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3f);
    // At 2/60 s the first step is over and 1/120 s is left, a third of the second step, so y is
    // 20.
    run(1);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 20, 1e-3f);
    run(1);
    EXPECT_EQ(node->getPosition(), Vec2(60, 60));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(CompositeActions, RepeatEndsInTheFrameItsRoundsAddUpEvenAfterManySeconds) {
    // 40 rounds of 0.5 s: a float clock would be a frame late by then.
    node->runAction(Repeat::create(MoveBy::create(0.5f, Vec2(10, 0)), 40));
    // 1199 frames are 39.967 rounds of 30 frames, so x is about 399.67 and one frame is still due.
    run(1199);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_NEAR(node->getPositionX(), 399.67f, 1e-2f);
    run(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(node->getPositionX(), 400, 1e-3f);
}

TEST_F(CompositeActions, RepeatOfNothingEndsAtOnce) {
    int calls = 0;
    node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 3));
    node->runAction(Repeat::create(DelayTime::create(1), 0));
    // One frame is enough: three instant rounds run within it, and zero rounds of a one-second
    // delay take no time.
    run(1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(CompositeActions, RepeatForeverKeepsGoingUntilStopped) {
    int rounds = 0;
    Action* pulse = node->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.25f, 2), ScaleTo::create(0.25f, 1), CallFunc::create([&] { ++rounds; }))));
    // A round is two quarter-seconds, 30 frames, so 600 frames make 20. The 15 after that end the
    // first half of a round, at scale 2.
    run(600);
    EXPECT_EQ(rounds, 20);
    EXPECT_NEAR(node->getScale(), 1, 1e-3f);
    run(15);
    EXPECT_NEAR(node->getScale(), 2, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAction(pulse);
    run(15);
    EXPECT_NEAR(node->getScale(), 2, 1e-3f);
    EXPECT_EQ(rounds, 20);

    // A round that takes no time runs once a frame.
    int ticks = 0;
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++ticks; })));
    // The counted Repeat runs its instant rounds in one frame; the endless one has to yield after
    // each round, or the frame would never finish.
    run(5);
    EXPECT_EQ(ticks, 5);
}

TEST_F(CompositeActions, RepeatedMoveByMovesOnFromWhereItEnded) {
    node->runAction(Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), DelayTime::create(0.1f)), 3));
    run(24);
    EXPECT_NEAR(node->getPositionX(), 20, 1e-3f);
    run(12);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(CompositeActions, ActionStartedByACallBackCountsFromTheNextFrame) {
    RefPtr<Node> other = Node::create();
    stage.scene()->addChild(other);
    node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] {
        node->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
        other->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    })));
    // The call-back runs in frame 30, so neither move has advanced yet; frame 31 gives each 1/30
    // of its 30.
    run(30);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(other->getPositionX(), 0);
    run(1);
    EXPECT_NEAR(node->getPositionX(), 1, 1e-3f);
    EXPECT_NEAR(other->getPositionX(), 1, 1e-3f);
    run(29);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3f);
}

TEST_F(CompositeActions, TimerScheduledByACallBackCountsFromTheNextFrame) {
    // The hand-over from an action's end to a timer: the timer fires a whole interval later.
    int firedAt = -1, frame = 0;
    node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] {
        node->scheduleOnce([&](float) { firedAt = frame; }, 0.5f, "after");
    })));
    // The timer reads this local counter, not the fixture's, and it is set before each step. The
    // delay ends at frame 30 and the timer fires 30 frames later, at 60.
    for (frame = 1; frame <= 70 && firedAt < 0; ++frame) run(1);
    EXPECT_EQ(firedAt, 60);
}

TEST_F(CompositeActions, CallBackStoppingItsOwnSequenceEndsItThere) {
    std::vector<int> after;
    // The first member stops the sequence it belongs to, so the mark and the move after it must
    // not run, even in the same frame.
    Action* seq = Sequence::create(CallFunc::create([&] { node->stopAllActions(); }), mark(after),
                                   MoveBy::create(0.1f, Vec2(10, 0)));
    node->runAction(seq);
    run(10);
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(node->getPositionX(), 0);

    // Restarting it from inside runs it again from the next frame, once per start.
    int starts = 0;
    // Held here so that the action survives being stopped and started again. The call-back
    // captures it by reference and so owns no share of it.
    RefPtr<Action> again;
    again = Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
        // True in the first and second run; the third, at frame 18, starts nothing and lets the
        // sequence end.
        if (++starts < 3) {
            node->stopAction(again);
            node->runAction(again);
        }
    }));
    node->runAction(again);
    run(6);
    EXPECT_EQ(starts, 1);
    run(12);
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(CompositeActions, StoppingASpawnStopsAllItsMembers) {
    node->runAction(Spawn::create(MoveBy::create(1, Vec2(60, 0)), RotateBy::create(0.5f, 90)))->setTag(5);
    run(15);
    node->stopActionByTag(5);
    run(30);
    EXPECT_NEAR(node->getPositionX(), 15, 1e-3f);
    EXPECT_NEAR(node->getRotation(), 45, 1e-3f);
}

TEST_F(CompositeActions, SameActionTwiceInASequenceRunsTwice) {
    MoveBy* step = MoveBy::create(0.1f, Vec2(5, 0));
    // The same object is in the list twice, and each place moves the node by 5: in frames 1 to 6
    // and 13 to 18.
    node->runAction(Sequence::create(step, DelayTime::create(0.1f), step));
    run(18);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3f);
}

}  // namespace
