// Progress bar: the uncovered part for a midpoint, change rate and percentage; the drawn
// pixels; the progress actions.
#include <gtest/gtest.h>

#include "action/ProgressTo.h"
#include "base/Log.h"
#include "harness/Stage.h"
#include "image/Image.h"
#include "scene/ProgressTimer.h"

using namespace qe;

namespace {

// A 100 x 40 opaque green picture.
Sprite* greenBar() {
    // The buffer starts zeroed, so setting only the second and fourth byte of each pixel gives (0,
    // 255, 0, 255), the exact colour the drawing tests compare with.
    RefPtr<Image> image = Image::create();
    std::vector<uint8_t> rgba(100 * 40 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i + 1] = 255;
        rgba[i + 3] = 255;
    }
    image->initWithRawData(100, 40, rgba);
    return Sprite::createWithTexture(Texture::create(image));
}

// The caller has to take hold of the returned timer, either in a RefPtr or by adding it to a
// scene. The midpoint decides which edge or point stays put, and the rate decides which axes
// shrink with the percentage.
ProgressTimer* bar(Vec2 midpoint, Vec2 rate) {
    ProgressTimer* timer = ProgressTimer::create(greenBar());
    timer->setType(ProgressTimer::Type::Bar);
    timer->setMidpoint(midpoint);
    timer->setBarChangeRate(rate);
    return timer;
}

// Compares with a tolerance because fractions such as 0.3f are not exact in binary.
void expectRect(const Rect& a, const Rect& b) {
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-5f);
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-5f);
    EXPECT_NEAR(a.size.width, b.size.width, 1e-5f);
    EXPECT_NEAR(a.size.height, b.size.height, 1e-5f);
}

}  // namespace

// The expected rectangles are fractions of the picture and fit one rule per axis: size = 1 - rate
// + rate * percentage / 100, origin = midpoint * (1 - size). Filling leftward at 25 gives width
// 0.25 and origin 1 * (1 - 0.25) = 0.75; a rate of 0.5 at 0 percent still leaves a width of 0.5.
TEST(ProgressTimer, BarUncoversFromItsMidpoint) {
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        float percentage;
        Rect expected;
    };
    const Case cases[] = {
        {"fills upward", {1, 0}, {0, 1}, 30, {0, 0, 1, 0.3f}},
        {"fills rightward", {0, 0.5f}, {1, 0}, 50, {0, 0, 0.5f, 1}},
        {"fills leftward", {1, 0}, {1, 0}, 25, {0.75f, 0, 0.25f, 1}},
        {"grows from the centre", {0.5f, 0.5f}, {1, 1}, 50, {0.25f, 0.25f, 0.5f, 0.5f}},
        {"half a rate keeps half", {0, 0}, {0.5f, 0}, 0, {0, 0, 0.5f, 1}},
        {"full", {1, 0}, {0, 1}, 100, {0, 0, 1, 1}},
        {"clamped above 100", {1, 0}, {0, 1}, 150, {0, 0, 1, 1}},
        {"clamped below 0", {1, 0}, {0, 1}, -5, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<ProgressTimer> timer = bar(c.midpoint, c.rate);
        timer->setPercentage(c.percentage);
        EXPECT_GE(timer->getPercentage(), 0);
        EXPECT_LE(timer->getPercentage(), 100);
        expectRect(timer->barFraction(), c.expected);
    }
}

TEST(ProgressTimer, DrawsOnlyTheUncoveredPart) {
    test::Stage stage(Size(200, 100));
    ProgressTimer* timer = bar(Vec2(1, 0), Vec2(0, 1));  // fills upward
    timer->setAnchorPoint(Vec2());
    timer->setPosition(50, 30);
    timer->setPercentage(25);  // the bottom 10 of 40 rows
    stage.scene()->addChild(timer);
    EXPECT_EQ(timer->getContentSize(), Size(100, 40));
    const Framebuffer& fb = stage.render();
    const Color4B green(0, 255, 0, 255), black(0, 0, 0, 255);
    // The picture covers x 50 to 149 and y 30 to 69, so a quarter of it is rows 30 to 39. (149,
    // 39) is the last pixel of that part, and row 41 lies just past it.
    EXPECT_EQ(fb.colorAt(60, 30), green);
    EXPECT_EQ(fb.colorAt(149, 39), green);
    EXPECT_EQ(fb.colorAt(60, 41), black);
    EXPECT_EQ(fb.colorAt(60, 65), black);
    timer->setPercentage(0);
    EXPECT_EQ(stage.render().colorAt(60, 30), black);
}

TEST(ProgressTimer, RadialSweepsClockwiseFromTwelve) {
    test::Stage stage(Size(200, 100));
    // No type is set here, so this also pins the radial sweep as the default of a new timer.
    ProgressTimer* timer = ProgressTimer::create(greenBar());
    timer->setAnchorPoint(Vec2());
    timer->setPosition(50, 30);
    timer->setPercentage(25);  // the upper-right quarter around the centre (100, 50)
    stage.scene()->addChild(timer);
    const Framebuffer& fb = stage.render();
    const Color4B green(0, 255, 0, 255), black(0, 0, 0, 255);
    EXPECT_EQ(fb.colorAt(130, 60), green);
    EXPECT_EQ(fb.colorAt(70, 60), black);
    EXPECT_EQ(fb.colorAt(130, 40), black);
    // The same 25 percent now runs the other way from twelve o'clock and fills the upper-left
    // quarter instead.
    timer->setReverseDirection(true);
    const Framebuffer& mirrored = stage.render();
    EXPECT_EQ(mirrored.colorAt(70, 60), green);
    EXPECT_EQ(mirrored.colorAt(130, 60), black);
}

TEST(ProgressTimer, ProgressActionsMoveThePercentage) {
    test::Stage stage;
    ProgressTimer* timer = bar(Vec2(1, 0), Vec2(0, 1));
    stage.scene()->addChild(timer);
    timer->setPercentage(20);
    timer->runAction(ProgressTo::create(1.0f, 70));
    stage.advance(0.5);
    // The action starts from the percentage the bar has when it is run: 20 + (70 - 20) * 0.5 = 45.
    EXPECT_NEAR(timer->getPercentage(), 45, 1e-3);
    stage.advance(0.5);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 70);
    EXPECT_EQ(timer->getNumberOfRunningActions(), 0u);

    timer->runAction(ProgressFromTo::create(0.5f, 100, 0));
    stage.frames(1);
    // Half a second is 30 frames, so one frame takes off 100 / 30 and leaves about 96.67.
    EXPECT_NEAR(timer->getPercentage(), 100 - 100.0f / 30, 1e-3);
    // Together with the frame above this runs one frame past the end, and the value must stay at
    // 0.
    stage.advance(0.5);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 0);

    // On anything but a progress bar the action only logs.
    Node* plain = Node::create();
    stage.scene()->addChild(plain);
    plain->runAction(ProgressTo::create(0.1f, 50));
    stage.advance(0.2);
    EXPECT_TRUE(Log::contains("ProgressTo: the target is not a progress bar"));
}
