// Actions and the stage: tags, counts, pausing off the stage, remove-self and cleanup.
#include "ActionFixture.h"

using namespace qe;
using qe::test::ActionFixture;

namespace {

// The tests start actions on a node, step the stage frame by frame and compare positions, angles
// and running counts with what that many frames should give. A second of action time takes 60
// frames, so 30 frames bring a one-second move by 60 to 30. In between they stop actions, or take
// nodes off the stage with or without cleanup and put them back, which tells paused actions from
// those that are gone.
class ActionLifecycle : public ActionFixture {};

// Counts its living instances, so a test can tell that a removed node was really destroyed. The
// count is static and has to be set to 0 before use.
struct CountedNode : Node {
    static int alive;
    CountedNode() { ++alive; }
    ~CountedNode() override { --alive; }
    static CountedNode* create() { return createObject<CountedNode>(); }
};
int CountedNode::alive = 0;

TEST_F(ActionLifecycle, StopByTagStopsOnlyThatAction) {
    node->runAction(MoveBy::create(1, Vec2(60, 0)))->setTag(1);
    node->runAction(RotateBy::create(1, 60))->setTag(2);
    ASSERT_NE(node->getActionByTag(1), nullptr);
    EXPECT_EQ(node->getActionByTag(3), nullptr);
    run(30);
    node->stopActionByTag(1);
    EXPECT_EQ(node->getActionByTag(1), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopActionByTag(7);  // no such tag: nothing happens
    run(30);
    // The stopped move stays where 30 of its 60 frames took it, while the rotation ran its full
    // second.
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3f);
    EXPECT_NEAR(node->getRotation(), 60, 1e-3f);
}

TEST_F(ActionLifecycle, RunningCountFollowsStartsEndsAndStops) {
    node->runAction(DelayTime::create(0.25f));
    node->runAction(DelayTime::create(0.5f));
    Action* forever = node->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    // 0.25 s is 15 frames, so the shortest delay is over; the 0.5 s one follows at frame 30, and
    // the endless one needs stopping.
    run(15);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    run(15);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAction(forever);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->runAction(DelayTime::create(1));
    node->runAction(DelayTime::create(1));
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionLifecycle, ActionsPauseOffTheStageAndResumeOnIt) {
    RefPtr<Node> child = Node::create();
    node->addChild(child);
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    child->runAction(FadeTo::create(1, 55));
    run(30);
    node->removeFromParentAndCleanup(false);
    run(60);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3f);
    // The fade from 255 to 55 is halfway after 30 frames, at 155; the 60 frames off the stage add
    // nothing.
    EXPECT_EQ(child->getOpacity(), 155);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    stage.scene()->addChild(node);
    // 30 frames before the removal and 29 now make 59; the sixtieth ends both actions.
    run(29);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    run(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPositionX(), 60);
    EXPECT_EQ(child->getOpacity(), 55);
}

TEST_F(ActionLifecycle, ActionOnANodeNotYetOnTheStageWaitsForIt) {
    RefPtr<Node> later = Node::create();
    later->runAction(MoveTo::create(0.5f, Vec2(10, 0)));
    run(60);
    EXPECT_EQ(later->getPositionX(), 0);
    stage.scene()->addChild(later);
    run(15);
    EXPECT_NEAR(later->getPositionX(), 5, 1e-3f);
}

TEST_F(ActionLifecycle, RemovalWithCleanupStopsActionsForGood) {
    RefPtr<Node> child = Node::create();
    node->addChild(child);
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    child->runAction(MoveBy::create(1, Vec2(60, 0)));
    run(30);
    node->removeFromParent();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    stage.scene()->addChild(node);
    // Coming back does not revive the actions: both nodes stay at 30.
    run(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3f);
    EXPECT_NEAR(child->getPositionX(), 30, 1e-3f);
}

TEST_F(ActionLifecycle, RemoveSelfInASequence) {
    // With cleanup the rest of the sequence and the node's other actions stop, and the node goes.
    CountedNode::alive = 0;
    std::vector<int> after;
    {
        CountedNode* doomed = CountedNode::create();
        node->addChild(doomed);
        doomed->runAction(RotateBy::create(2, 90));
        doomed->runAction(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(), mark(after)));
    }
    // 0.5 s is 30 frames, so the node is still there after 29 and gone after the next.
    run(29);
    EXPECT_EQ(node->getChildrenCount(), 1u);
    run(1);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    EXPECT_TRUE(after.empty());
    run(1);
    EXPECT_EQ(CountedNode::alive, 0);

    // Without cleanup the steps due in that frame still run, then the node's actions wait.
    RefPtr<Node> kept = Node::create();
    node->addChild(kept);
    kept->runAction(RotateBy::create(1, 60));
    kept->runAction(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(false), mark(after),
                                     MoveBy::create(0.5f, Vec2(10, 0))));
    // Removed at frame 30, the node waits through the other 30: the rotation stands at 30 of 60
    // degrees and the move has covered nothing, though the call-back due in the removal frame has
    // run.
    run(60);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    EXPECT_EQ(after.size(), 1u);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 2u);
    EXPECT_NEAR(kept->getRotation(), 30, 1e-3f);
    EXPECT_NEAR(kept->getPositionX(), 0, 1e-3f);
    node->addChild(kept);
    run(30);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(kept->getPositionX(), 10, 1e-3f);
}

TEST_F(ActionLifecycle, HideAndShowInASequence) {
    node->runAction(Sequence::create(Hide::create(), DelayTime::create(0.1f), Show::create(), Place::create(Vec2(3, 4))));
    run(1);
    EXPECT_FALSE(node->isVisible());
    // 0.1 s is 6 frames, so Show and Place both take effect in the sixth.
    run(5);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
}

}  // namespace
