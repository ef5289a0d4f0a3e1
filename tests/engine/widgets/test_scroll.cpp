// Scroll view: offset range, directions, timed slides, bounce back, and clipping to the view.
#include <gtest/gtest.h>

#include "core/ScrollView.h"
#include "harness/Stage.h"
#include "scene/Scene.h"

using namespace qe;

namespace {

// Counts the delegate calls, so that a test can check how often the view reports and not only
// where it ends.
struct Counter : ScrollViewDelegate {
    int scrolls = 0, zooms = 0;
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
};

// A 200 x 100 view at (100, 100) over a 1000 x 500 container.
ScrollView* addView(test::Stage& stage, ScrollView::Direction direction) {
    ScrollView* view = ScrollView::create(Size(200, 100));
    view->setContainerSize(Size(1000, 500));
    view->setDirection(direction);
    view->setPosition(100, 100);
    stage.scene()->addChild(view);
    return view;
}

// For offsets read in the middle of a timed slide, where summed frame times leave small rounding
// errors. End positions are compared exactly instead.
void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

}  // namespace

TEST(ScrollView, OffsetRangeAndClamping) {
    test::Stage stage;
    ScrollView* view = addView(stage, ScrollView::Direction::Both);
    // The smallest offset is the view size minus the container size: 200 - 1000 = -800 and 100 -
    // 500 = -400. At that offset the container's far edges meet the view's.
    EXPECT_EQ(view->minContainerOffset(), Vec2(-800, -400));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
    struct Case {
        Vec2 asked;
        bool bounce;
        Vec2 expected;
    };
    const Case cases[] = {
        {{-300, -200}, false, {-300, -200}},
        {{-900, 50}, false, {-800, 0}},
        {{20, -450}, false, {0, -400}},
        {{-900, 50}, true, {-900, 50}},  // a bouncing view takes any offset from script
    };
    // One view serves all the cases, so the bounce flag has to be set before the offset: it
    // decides whether that offset is clamped.
    for (const Case& c : cases) {
        view->setBounceable(c.bounce);
        view->setContentOffset(c.asked);
        EXPECT_EQ(view->getContentOffset(), c.expected);
    }
    // Zoom scales the container, and so the range.
    Counter counter;
    view->setDelegate(&counter);
    // The container now measures 2000 x 1000, which gives 200 - 2000 = -1800 and 100 - 1000 =
    // -900. The zoom must be reported exactly once.
    view->setZoomScale(2);
    EXPECT_EQ(view->minContainerOffset(), Vec2(-1800, -900));
    EXPECT_EQ(counter.zooms, 1);
}

// Six steps of (-10, -10) add up to -60 on each axis the direction allows, so -300 becomes -360
// and -200 becomes -260, while a locked axis keeps its start value.
TEST(ScrollView, DragFollowsTheDirection) {
    struct Case {
        ScrollView::Direction direction;
        Vec2 expected;
    };
    const Case cases[] = {
        {ScrollView::Direction::Horizontal, {-360, -200}},
        {ScrollView::Direction::Vertical, {-300, -260}},
        {ScrollView::Direction::Both, {-360, -260}},
        {ScrollView::Direction::None, {-300, -200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        test::Stage stage;
        ScrollView* view = addView(stage, c.direction);
        view->setContentOffset(Vec2(-300, -200));
        Vec2 from(200, 150);
        stage.down(from);
        // Each position is measured from the start point, not from the last step. The sixth, at y
        // 90, is already below the view's lower edge at 100 and still moves the container, since
        // the touch began inside.
        for (int i = 1; i <= 6; ++i) {
            stage.frames(1);
            stage.move(from + Vec2(-10.0f * i, -10.0f * i));
        }
        EXPECT_EQ(view->getContentOffset(), c.expected);
        EXPECT_EQ(view->isTouchMoved(), c.direction != ScrollView::Direction::None);
        stage.up(from + Vec2(-60, -60));
    }
}

TEST(ScrollView, SlideEndsAtItsOffsetInTheGivenTime) {
    test::Stage stage;
    ScrollView* view = addView(stage, ScrollView::Direction::Horizontal);
    Counter counter;
    view->setDelegate(&counter);
    view->setContentOffsetInDuration(Vec2(-400, 0), 0.5f);
    stage.advance(0.25);
    // The slide is linear: half of the 0.5 seconds covers half of the 400.
    expectNear(view->getContentOffset(), Vec2(-200, 0));
    stage.frames(14);  // one frame short
    EXPECT_TRUE(view->isSliding());
    EXPECT_GT(view->getContentOffset().x, -400);
    stage.frames(1);
    EXPECT_EQ(view->getContentOffset(), Vec2(-400, 0));
    EXPECT_FALSE(view->isSliding());
    // The slide takes 15 + 14 + 1 = 30 frames, with one scroll report for each.
    EXPECT_EQ(counter.scrolls, 30);
    stage.advance(0.5);
    EXPECT_EQ(view->getContentOffset(), Vec2(-400, 0));

    // A touch stops a slide where it is.
    view->setContentOffsetInDuration(Vec2(-800, 0), 1.0f);
    // Half of the way from -400 to -800 is -600. The finger then rests for ten frames and lifts
    // where it landed, so neither the old slide nor a throw may move the container further.
    stage.advance(0.5);
    stage.down(Vec2(150, 150));
    stage.frames(10);
    stage.up(Vec2(150, 150));
    expectNear(view->getContentOffset(), Vec2(-600, 0));
}

// The view starts at offset 0, its largest, so a drag to the right pulls the container straight
// past its edge. Both settings must end at 0: with bounce the view has half a second after the
// lift to come back, without it the offset never leaves 0.
TEST(ScrollView, OverscrollBouncesBackUnlessBounceIsOff) {
    for (bool bounce : {true, false}) {
        SCOPED_TRACE(bounce);
        test::Stage stage;
        ScrollView* view = addView(stage, ScrollView::Direction::Horizontal);
        view->setBounceable(bounce);
        stage.down(Vec2(150, 150));
        for (int i = 1; i <= 10; ++i) {
            stage.frames(1);
            stage.move(Vec2(150.0f + 10 * i, 150));
        }
        if (bounce)
            EXPECT_GT(view->getContentOffset().x, 0);  // dragged past the edge
        else
            EXPECT_EQ(view->getContentOffset().x, 0);
        stage.up(Vec2(250, 150));
        stage.advance(0.5);
        EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    }
}

TEST(ScrollView, ThrowCarriesOnAfterTheFingerLifts) {
    test::Stage stage;
    ScrollView* view = addView(stage, ScrollView::Direction::Horizontal);
    view->setContentOffset(Vec2(-300, 0));
    stage.drag(Vec2(250, 150), Vec2(150, 150), 0.2);
    float lifted = view->getContentOffset().x;
    // While the finger is down the container follows it one to one: -300 - 100 = -400.
    EXPECT_FLOAT_EQ(lifted, -400);
    stage.advance(2);
    // The throw's exact length is left open. It has to go more than 50 further and stop within the
    // range, whose smallest offset is -800.
    EXPECT_LT(view->getContentOffset().x, lifted - 50);
    EXPECT_GE(view->getContentOffset().x, -800);
}

TEST(ScrollView, DrawingIsClippedToTheView) {
    for (bool clip : {true, false}) {
        SCOPED_TRACE(clip);
        test::Stage stage(Size(400, 300));
        ScrollView* view = addView(stage, ScrollView::Direction::Both);
        view->setClippingToBounds(clip);
        LayerColor* fill = LayerColor::create(Color4B(255, 0, 0, 255), 1000, 500);
        view->getContainer()->addChild(fill);
        // The red fill now spans x 50 to 1050 and y 50 to 550, so it lies under every sampled
        // point. Whether a point outside the view is red therefore depends on clipping alone.
        view->setContentOffset(Vec2(-50, -50));
        const Framebuffer& fb = stage.render();
        EXPECT_EQ(fb.colorAt(150, 150), Color4B(255, 0, 0, 255));  // inside the view
        // The view covers (100, 100) to (300, 200), so this is its last pixel in the upper-right
        // corner; x 301 below is just outside.
        EXPECT_EQ(fb.colorAt(299, 199), Color4B(255, 0, 0, 255));
        Color4B outside = fb.colorAt(350, 250);
        EXPECT_EQ(outside == Color4B(255, 0, 0, 255), !clip);
        EXPECT_EQ(fb.colorAt(301, 150) == Color4B(255, 0, 0, 255), !clip);
    }
}
