// Property, path and eased actions read back at frame checkpoints, and the frame each ends in.
#include <functional>
#include <string>

#include "ActionFixture.h"

using namespace qe;
using qe::test::ActionFixture;

namespace {

using Reading = std::vector<float>;

// Each reader flattens one property into a list of floats, so a single loop can compare positions,
// scales, angles and colours alike. The number and order of values must match what the checkpoints
// list: x then y here.
Reading position(Node* n) { return {n->getPositionX(), n->getPositionY()}; }
Reading scale(Node* n) { return {n->getScaleX(), n->getScaleY()}; }
Reading rotation(Node* n) { return {n->getRotation()}; }
// Opacity and colour are whole numbers in the node, so expected values carry the lost fraction: a
// FadeOut a quarter done is 255 × 0.75 = 191.25 and reads back as 191.
Reading opacity(Node* n) { return {static_cast<float>(n->getOpacity())}; }
Reading color(Node* n) {
    const Color3B& c = n->getColor();
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
}
Reading skew(Node* n) { return {n->getSkewX(), n->getSkewY()}; }

// Frames count from 1, the first step after the action starts. Checkpoints must be in rising frame
// order, because the test looks only at the next unread one; one listed out of order blocks those
// behind it and fails the closing count.
struct Checkpoint {
    int frame;
    Reading expected;
};

// One row of the table. The action comes from a function, not a stored pointer, so it is created
// only when its row runs, after setup has put the node in its starting state.
struct Case {
    std::string name;
    std::function<void(Node*)> setup;
    std::function<Action*()> make;
    std::function<Reading(Node*)> read;
    std::vector<Checkpoint> checkpoints;
    // Duration times 60 steps a second: 0.75 s ends in frame 45. It also bounds the loop, so no
    // checkpoint may lie beyond it.
    int endFrame;  // the frame in which the action is done
};

// For rows that start from a new node's own values. Their expectations build on those defaults:
// position 0,0, scale 1, opacity 255 and white.
void none(Node*) {}

// Two segments of equal weight, so half the time lands on the middle point. A quarter in, the next
// point pulls y down by 100/16 = 6.25 for the CardinalSplineTo row, whose last argument is 0. The
// CatmullRom curve is tighter and dips half as far: from a start at 10 that gives 10 - 3.125 =
// 6.875.
const std::vector<Vec2> kCorner = {{0, 0}, {100, 0}, {100, 100}};

// Expected values are worked out by hand from progress = frame / total frames. MoveBy from (10,
// 10) by (40, -20) has done a quarter at frame 15: (10 + 10, 10 - 5) = (20, 5). RotateTo takes the
// short way from the angle as it stands and lands on the requested number only in the last frame:
// from 810 to 0 it turns back 90 degrees, passes 765 halfway, then reads 0 and not 720.
std::vector<Case> cases() {
    // The eased rows apply the curve to the progress first. EaseExponentialOut halfway is 1 - 2^-5
    // = 0.96875, so 96.875 of 100; EaseSineOut is sin 45° = 0.7071. EaseBackOut halfway is 1.0877,
    // and on a scale going from 0.5 to 1 that gives 0.5 + 0.5 × 1.0877 = 1.0438, so the overshoot
    // passes the target itself.
    return {
        {"MoveTo", none, [] { return MoveTo::create(1, Vec2(100, 0)); }, position,
         {{30, {50, 0}}, {60, {100, 0}}}, 60},
        {"MoveBy", [](Node* n) { n->setPosition(10, 10); }, [] { return MoveBy::create(1, Vec2(40, -20)); }, position,
         {{15, {20, 5}}, {60, {50, -10}}}, 60},
        // Two hops of height 40: at a quarter the first hop peaks, at half it lands.
        {"JumpBy", none, [] { return JumpBy::create(1, Vec2(100, 0), 40, 2); }, position,
         {{15, {25, 40}}, {30, {50, 0}}, {60, {100, 0}}}, 60},
        {"JumpTo", none, [] { return JumpTo::create(1, Vec2(100, 50), 10, 1); }, position,
         {{30, {50, 35}}, {60, {100, 50}}}, 60},
        {"BezierBy", none, [] { return BezierBy::create(1, {{0, 100}, {100, 100}, {100, 0}}); }, position,
         {{30, {50, 75}}, {60, {100, 0}}}, 60},
        {"BezierTo", [](Node* n) { n->setPosition(100, 100); },
         [] { return BezierTo::create(1, {{100, 200}, {200, 200}, {200, 100}}); }, position,
         {{30, {150, 175}}, {60, {200, 100}}}, 60},
        // Halfway along the first segment the curve dips below the line, pulled by the next point.
        {"CardinalSplineTo", none, [] { return CardinalSplineTo::create(1, kCorner, 0); }, position,
         {{15, {50, -6.25f}}, {30, {100, 0}}, {60, {100, 100}}}, 60},
        {"CatmullRomBy", [](Node* n) { n->setPosition(10, 10); }, [] { return CatmullRomBy::create(1, kCorner); },
         position, {{15, {60, 6.875f}}, {30, {110, 10}}, {60, {110, 110}}}, 60},
        {"CatmullRomTo", none, [] { return CatmullRomTo::create(0.5f, kCorner); }, position,
         {{15, {100, 0}}, {30, {100, 100}}}, 30},
        {"ScaleTo", none, [] { return ScaleTo::create(1, 2); }, scale, {{30, {1.5f, 1.5f}}, {60, {2, 2}}}, 60},
        {"ScaleTo xy", none, [] { return ScaleTo::create(0.5f, 3, 0); }, scale, {{15, {2, 0.5f}}, {30, {3, 0}}}, 30},
        {"ScaleBy", [](Node* n) { n->setScale(2); }, [] { return ScaleBy::create(1, 3); }, scale,
         {{30, {4, 4}}, {60, {6, 6}}}, 60},
        // The short way from 0 to 270 is a quarter turn back; it still ends on 270.
        {"RotateTo short way back", none, [] { return RotateTo::create(1, 270); }, rotation,
         {{30, {-45}}, {59, {-88.5f}}, {60, {270}}}, 60},
        {"RotateTo across 360", [](Node* n) { n->setRotation(350); }, [] { return RotateTo::create(1, 10); },
         rotation, {{30, {360}}, {60, {10}}}, 60},
        {"RotateTo from a wound-up angle", [](Node* n) { n->setRotation(720 + 90); },
         [] { return RotateTo::create(1, 0); }, rotation, {{30, {765}}, {60, {0}}}, 60},
        {"RotateBy", [](Node* n) { n->setRotation(10); }, [] { return RotateBy::create(1, 90); }, rotation,
         {{30, {55}}, {60, {100}}}, 60},
        {"FadeTo", none, [] { return FadeTo::create(1, 55); }, opacity, {{15, {205}}, {60, {55}}}, 60},
        {"FadeIn from nothing", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(1); }, opacity,
         {{45, {191}}, {60, {255}}}, 60},
        {"FadeOut", none, [] { return FadeOut::create(1); }, opacity, {{15, {191}}, {60, {0}}}, 60},
        {"TintTo", none, [] { return TintTo::create(1, Color3B(55, 155, 255)); }, color,
         {{15, {205, 230, 255}}, {60, {55, 155, 255}}}, 60},
        {"TintBy clamps", [](Node* n) { n->setColor(Color3B(200, 250, 100)); },
         [] { return TintBy::create(1, -100, 20, 0); }, color, {{30, {150, 255, 100}}, {60, {100, 255, 100}}}, 60},
        {"SkewTo", none, [] { return SkewTo::create(1, 20, -40); }, skew, {{15, {5, -10}}, {60, {20, -40}}}, 60},
        {"SkewBy", [](Node* n) { n->setSkewX(5); n->setSkewY(5); }, [] { return SkewBy::create(1, 10, 10); }, skew,
         {{60, {15, 15}}}, 60},
        {"DelayTime", none, [] { return DelayTime::create(0.75f); }, position, {{45, {0, 0}}}, 45},
        // Eases on a 100-point move: the value is 100 × curve(t).
        {"EaseBackIn pulls back first", none, [] { return EaseBackIn::create(MoveTo::create(1, Vec2(100, 0))); },
         position, {{30, {-8.7698f, 0}}, {60, {100, 0}}}, 60},
        {"EaseBackOut overshoots", none, [] { return EaseBackOut::create(MoveTo::create(1, Vec2(100, 0))); },
         position, {{30, {108.7698f, 0}}, {60, {100, 0}}}, 60},
        {"EaseElasticOut", none, [] { return EaseElasticOut::create(MoveTo::create(1, Vec2(100, 0))); }, position,
         {{30, {101.5625f, 0}}, {60, {100, 0}}}, 60},
        {"EaseElasticOut with a period", none,
         [] { return EaseElasticOut::create(MoveTo::create(1, Vec2(100, 0)), 0.5f); }, position,
         {{15, {117.6777f, 0}}, {60, {100, 0}}}, 60},
        {"EaseSineOut", none, [] { return EaseSineOut::create(MoveTo::create(1, Vec2(100, 0))); }, position,
         {{30, {70.7107f, 0}}, {60, {100, 0}}}, 60},
        {"EaseExponentialOut", none, [] { return EaseExponentialOut::create(MoveTo::create(1, Vec2(100, 0))); },
         position, {{30, {96.875f, 0}}, {60, {100, 0}}}, 60},
        {"EaseBackOut on a scale", [](Node* n) { n->setScale(0.5f); },
         [] { return EaseBackOut::create(ScaleTo::create(0.5f, 1)); }, scale, {{15, {1.0438f, 1.0438f}}, {30, {1, 1}}},
         30},
    };
}

// Adds nothing of its own: stage, node and run come from ActionFixture, and the class just gives
// these tests their suite name.
class PropertyActions : public ActionFixture {};

// Runs the rows one after another on the same stage, each with its own node, stepping a single
// frame at a time so that the running count is checked in every frame and not just at the
// checkpoints.
TEST_F(PropertyActions, ValuesAtCheckpointsAndEndFrame) {
    for (const Case& c : cases()) {
        // Puts the row's name into any failure below, since all rows share the same assertion
        // lines.
        SCOPED_TRACE(c.name);
        RefPtr<Node> n = Node::create();
        stage.scene()->addChild(n);
        // Setup comes before the action starts, because relative moves and blends take their
        // starting value from the node.
        c.setup(n);
        Action* action = c.make();
        ASSERT_NE(action, nullptr);
        n->runAction(action);
        size_t next = 0;
        for (int f = 1; f <= c.endFrame; ++f) {
            stage.frames(1);
            // Done in exactly its end frame: still running one frame before.
            EXPECT_EQ(n->getNumberOfRunningActions(), f < c.endFrame ? 1u : 0u) << "frame " << f;
            if (next < c.checkpoints.size() && c.checkpoints[next].frame == f) {
                const Reading& want = c.checkpoints[next++].expected;
                Reading got = c.read(n);
                // Stops before the loop below could index past the shorter list.
                ASSERT_EQ(got.size(), want.size());
                for (size_t i = 0; i < got.size(); ++i)
                    EXPECT_NEAR(got[i], want[i], 1e-2f) << "frame " << f << ", value " << i;
            }
        }
        // Catches checkpoints that were never compared, which would otherwise pass unnoticed.
        EXPECT_EQ(next, c.checkpoints.size()) << "checkpoint past the end frame";
        // Takes the finished node out of the scene so the next row starts without it.
        n->removeFromParent();
    }
}

// Compares with EXPECT_EQ, not a tolerance: start + (end - start) × 1 can miss the end by a
// rounding step in floats, so the last frame has to set the target itself. The eased scale must do
// so too, although its curve is computed.
TEST_F(PropertyActions, EndValuesAreExactNotRoundedFromProgress) {
    node->setPosition(0.1f, 0.2f);
    node->runAction(MoveTo::create(0.7f, Vec2(123.456f, -78.9f)));
    node->runAction(EaseBackIn::create(ScaleTo::create(0.3f, 0.37f)));
    // Longer than both actions, which need 42 and 18 frames, so the values read are the resting
    // ones.
    run(60);
    EXPECT_EQ(node->getPosition(), Vec2(123.456f, -78.9f));
    EXPECT_EQ(node->getScaleX(), 0.37f);
}

TEST_F(PropertyActions, MoveByKeepsAMoveMadeMeanwhile) {
    // A drag while a jump runs: the jump lands offset by the drag, not back where it began.
    node->runAction(JumpBy::create(0.5f, Vec2(30, 0), 20, 1));
    // A third of the way through the 30-frame jump.
    run(10);
    node->setPosition(node->getPosition() + Vec2(0, 100));
    run(20);
    // A tolerance here, since the end is a sum of many small steps, while the MoveTo below must
    // hit its target exactly.
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 100, 1e-3f);
    // A MoveTo goes where it was told whatever happens on the way.
    node->runAction(MoveTo::create(0.5f, Vec2(0, 0)));
    run(10);
    node->setPosition(500, 500);
    run(20);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}

TEST_F(PropertyActions, BadArgumentsGiveNoAction) {
    EXPECT_EQ(CardinalSplineTo::create(1, {}, 0), nullptr);
    EXPECT_EQ(CatmullRomBy::create(1, {}), nullptr);
    EXPECT_EQ(EaseSineOut::create(nullptr), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    // A null action is ignored, so the results of failed creates above could be passed on without
    // starting anything.
    node->runAction(nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // A one-point spline just sits there; a negative duration acts at once.
    node->runAction(CardinalSplineTo::create(1, {{7, 8}}, 0));
    node->runAction(ScaleTo::create(-1, 4));
    // One frame is enough for both: the spline is already on its only point though its second has
    // barely begun, and the scale has jumped to its end.
    run(1);
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
    EXPECT_EQ(node->getScale(), 4);
}

}  // namespace
