// Strokes: stamps from touch points, the pixels each mode writes, the paint tick and the
// scene's one paint engine.
#include <gtest/gtest.h>

#include <limits>

#include "PaintFixture.h"
#include "base/Log.h"
#include "harness/Stage.h"
#include "paint/DrawImageManager.h"

using namespace qe;
using namespace painttest;

namespace {

// Taking the RefPtr before the drain leaves the test holding the manager. Automatic lines are off
// unless asked for, so a move then adds exactly one stamp.
RefPtr<DrawImageManager> makeManager(int radius, DRAWTYPE mode, bool isAuto = false) {
    RefPtr<DrawImageManager> manager = DrawImageManager::create();
    AutoreleasePool::instance().drain();
    manager->setRadius(radius);
    manager->setDrawType(mode);
    manager->setIsAuto(isAuto);
    return manager;
}

struct Extent {
    int halfX, halfY;
};

// Recovers the half sizes from the bounds. Truncated bounds still work for the strips tested here:
// centre row 4.5 with half size 4 gives 0..8, and 8 / 2 = 4.
Extent extentOf(const DrawRect& s) { return {(s.right - s.left) / 2, (s.top - s.bottom) / 2}; }

}  // namespace

// The radius is added to the unrounded coordinate and each bound is then truncated on its own, so
// a stamp need not be symmetric about its centre: from y = -3.7 with radius 7 the centre is -3 and
// the bounds are -10 and 3, seven below but only six above.
TEST(PaintStamps, PointAndLineStampBounds) {
    auto manager = makeManager(7, DRAWTYPE_COPY);
    manager->decodePointVector(Vec2(12.9f, -3.7f));
    const DrawRect point = manager->getStampQueue().back();
    EXPECT_EQ(point.centerX, 12);
    EXPECT_EQ(point.centerY, -3);  // truncated toward zero
    EXPECT_EQ(point.left, 5);
    EXPECT_EQ(point.right, 19);
    EXPECT_EQ(point.bottom, -10);
    EXPECT_EQ(point.top, 3);  // -3.7 + 7, truncated
    EXPECT_TRUE(point.isPoint);

    struct Case {
        DRAWTYPE mode;
        bool alongY;
        int halfX, halfY;
    };
    // A strip lies across the direction of movement: when the line runs along y it is wide in x,
    // and the reverse. The thin half size is 5 in copy mode and 0 in the others.
    const Case cases[] = {
        {DRAWTYPE_COPY, true, 7, 5},  {DRAWTYPE_COPY, false, 5, 7},  {DRAWTYPE_COVER, true, 7, 0},
        {DRAWTYPE_CLEAR, false, 0, 7}, {DRAWTYPE_RANSE, true, 7, 0},
    };
    for (const Case& c : cases) {
        manager->setDrawType(c.mode);
        manager->decodeLineVector(Vec2(40, 50), c.alongY);
        // Stamps pile up in one queue through the whole test because nothing ticks, so the newest
        // is read from the back.
        const DrawRect strip = manager->getStampQueue().back();
        EXPECT_FALSE(strip.isPoint);
        EXPECT_EQ(strip.centerX, 40);
        EXPECT_EQ(strip.centerY, 50);
        EXPECT_EQ(strip.left, 40 - c.halfX) << c.mode << c.alongY;
        EXPECT_EQ(strip.top, 50 + c.halfY) << c.mode << c.alongY;
    }

    // A strip just left of the canvas: its right edge is -0.5 + 5 truncated, column 4, not 5.
    manager->setDrawType(DRAWTYPE_COPY);
    manager->decodeLineVector(Vec2(-0.5f, 20.0f), false);
    // The left edge is -0.5 - 5 = -5.5, truncated to -5, so this strip covers ten columns instead
    // of the usual eleven.
    const DrawRect edge = manager->getStampQueue().back();
    EXPECT_EQ(edge.centerX, 0);
    EXPECT_EQ(edge.left, -5);
    EXPECT_EQ(edge.right, 4);
    EXPECT_EQ(edge.bottom, 13);
}

TEST(PaintStamps, AutoLineFillsTheGapWithStrips) {
    struct Case {
        Vec2 from, to;
        int strips;
        bool alongY;
        Vec2 lastStrip;  // one step short of `to`
    };
    const Case cases[] = {
        {{0, 0}, {10.4f, 0}, 10, false, {9, 0}},
        {{0, 0}, {10.5f, 0}, 11, false, {10, 0}},
        {{0, 0}, {-10.5f, 0}, 11, false, {-10, 0}},
        {{20, 20}, {23, 23}, 3, true, {22, 22}},  // |dx| not greater than |dy|
        {{0, 0}, {0, -2.6f}, 3, true, {0, -2}},
        {{0, 0}, {10, 5}, 10, false, {9, 4}},  // y = 9 * 0.5 truncated
        {{5, 5}, {5, 5}, 0, false, {}},
    };
    for (const Case& c : cases) {
        // Clear mode gives strips a thin half size of 0, which makes their direction plain in the
        // extents checked below.
        auto manager = makeManager(4, DRAWTYPE_CLEAR, true);
        manager->onBeganTouch(c.from);
        manager->onMovedTouch(c.to, true);
        const auto& queue = manager->getStampQueue();
        ASSERT_EQ(queue.size(), static_cast<size_t>(2 + c.strips)) << c.to.x << "," << c.to.y;
        EXPECT_TRUE(queue[1].isPoint);  // the move's point stamp comes before its strips
        // A move that goes nowhere queues no strips, so queue[2] does not exist and the checks
        // below must be skipped.
        if (c.strips == 0) continue;
        EXPECT_EQ(queue[2].centerX, static_cast<int>(c.from.x));
        EXPECT_EQ(queue[2].centerY, static_cast<int>(c.from.y));
        const DrawRect& last = queue.back();
        EXPECT_EQ(last.centerX, static_cast<int>(c.lastStrip.x)) << c.to.x << "," << c.to.y;
        EXPECT_EQ(last.centerY, static_cast<int>(c.lastStrip.y)) << c.to.x << "," << c.to.y;
        const Extent e = extentOf(last);
        EXPECT_EQ(e.halfX, c.alongY ? 4 : 0);
        EXPECT_EQ(e.halfY, c.alongY ? 0 : 4);
        // The exact float position is kept, not the truncated centre, so the next segment starts
        // where this one really ended.
        EXPECT_EQ(manager->getLastPoint(), c.to);
    }
}

// The second argument of onMovedTouch only decides whether the last point follows. The move to
// (50, 0) passes false and still queues its stamp, but the last point stays at (0, 0).
TEST(PaintStamps, WithoutAutoLineOnlyPointsAndLastPointFollowsTheFlag) {
    auto manager = makeManager(4, DRAWTYPE_COPY, false);
    manager->onBeganTouch(Vec2(0, 0));
    manager->onMovedTouch(Vec2(50, 0), false);
    EXPECT_EQ(manager->getStampQueue().size(), 2u);
    EXPECT_EQ(manager->getLastPoint(), Vec2(0, 0));
    manager->onMovedTouch(Vec2(60, 0), true);
    EXPECT_EQ(manager->getLastPoint(), Vec2(60, 0));
}

namespace {

// A canvas and a source of the same size, painted by ticking the manager directly.
struct Painter {
    // The images come before the manager, so they are built first and destroyed last, outliving
    // the manager that is given raw pointers to them.
    OwnedImage canvas, source;
    RefPtr<DrawImageManager> manager;
    Painter(int w, int h, Rgba canvasColour, Rgba sourceColour, DRAWTYPE mode, int radius)
        : canvas(makeFlat(w, h, canvasColour)), source(makeFlat(w, h, sourceColour)), manager(makeManager(radius, mode)) {
        manager->setInitImage(canvas.get());
        manager->setDrawImage(source.get());
    }
    // Queues one point and ticks at once. A single stamp is far below the limit per tick, so it is
    // applied completely before this returns, and repeated calls blend one after the other.
    void stamp(int x, int y) {
        manager->decodePointVector(Vec2(static_cast<float>(x), static_cast<float>(y)));
        manager->drawTick(0.05f);
    }
};

}  // namespace

// A stroke to a point far off the canvas queues only the strips that can reach it, and paints
// the canvas as a stroke to a point just past its margin does; one that is no point queues none.
TEST(PaintStamps, AFarStrokeCostsWhatAStrokeAcrossTheCanvasCosts) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vec2 from, to;
        Vec2 near;  // the same line, ending past the canvas's margin; (0, 0): nothing to compare
    };
    const Case cases[] = {
        {{10, 20}, {1e9f, 20}, {1210, 20}},
        {{50, 20}, {-1e9f, 20}, {-1200, 20}},
        {{10, 20}, {10, 16777216.0f}, {10, 1220}},
        {{10, 10}, {1e9f + 10, 1e9f + 10}, {1510, 1510}},  // along y, slope 1
        {{-3e38f, 30}, {3e38f, 30}, {}},                    // across the canvas from far to far
        {{10, 20}, {3e38f, 3e38f}, {}},
        {{10, 20}, {inf, 20}, {}},
        {{10, 20}, {nan, nan}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y);
        auto paint = [&](Vec2 to, size_t& queued) {
            Painter p(64, 64, {0, 0, 0, 0}, {255, 0, 0, 255}, DRAWTYPE_COPY, 4);
            p.manager->setIsAuto(true);
            p.manager->onBeganTouch(c.from);
            p.manager->onMovedTouch(to, true);
            queued = p.manager->getStampQueue().size();
            for (int i = 0; i < 100 && !p.manager->getStampQueue().empty(); ++i) p.manager->drawTick(0.05f);
            EXPECT_TRUE(p.manager->getStampQueue().empty());
            return std::vector<uint8_t>(p.canvas->getData(), p.canvas->getData() + p.canvas->getDataLen());
        };
        size_t far = 0, near = 0;
        const std::vector<uint8_t> farPixels = paint(c.to, far);
        EXPECT_LT(far, 5000u);  // the canvas and its margin on both sides, not the distance
        if (c.near == Vec2()) continue;
        const std::vector<uint8_t> nearPixels = paint(c.near, near);
        EXPECT_GT(far, 1000u);  // the strips over the canvas and its margin are all there
        EXPECT_TRUE(farPixels == nearPixels);
    }
}

// Only a quarter of the disc falls on the canvas: negative columns are off it, and rows start at
// 1, so row 0 is never written. Sweeping every pixel also catches a column of -1 landing on column
// 63 of the row above.
TEST(PaintPixels, PointStampAtTheOriginPaintsAQuarterDisc) {
    Painter p(64, 64, {0, 0, 0, 0}, {255, 0, 0, 255}, DRAWTYPE_COPY, 30);
    p.stamp(0, 0);
    for (int x = 0; x < 64; ++x)
        for (int y = 1; y <= 64; ++y) {
            // The comparison is strict, so a pixel at exactly the radius stays untouched: 18 * 18
            // + 24 * 24 = 900 is outside.
            const bool inside = x * x + y * y < 900;
            ASSERT_EQ(pixelAt(p.canvas.get(), x, y).a, inside ? 255 : 0) << x << "," << y;
        }
    EXPECT_EQ(pixelAt(p.canvas.get(), 0, 29).a, 255);
    EXPECT_EQ(pixelAt(p.canvas.get(), 0, 30).a, 0);   // distance exactly 30
    EXPECT_EQ(pixelAt(p.canvas.get(), 18, 24).a, 0);  // also exactly 30
    EXPECT_TRUE(p.manager->isCanvasChanged());
}

TEST(PaintPixels, ColumnWidthIsNeverPaintedRowHeightIsTheTopRow) {
    // Painting refuses a column outside the canvas, unlike the stencil lookup, which wraps it onto
    // the next row. With radius 2 the neighbour (6, 8) is at distance exactly 2 and stays clear as
    // well.
    Painter p(8, 8, {0, 0, 0, 0}, {9, 8, 7, 255}, DRAWTYPE_COPY, 2);
    p.stamp(8, 8);
    // Inside the radius on the canvas: (7, 8) and (7, 7). Position (8, 8) would land on (0, 7).
    for (int x = 0; x < 8; ++x)
        for (int y = 1; y <= 8; ++y) {
            const bool painted = x == 7 && (y == 8 || y == 7);
            ASSERT_EQ(pixelAt(p.canvas.get(), x, y).a, painted ? 255 : 0) << x << "," << y;
        }
    // Radius 1 reaches the centre alone, because its neighbours are at distance exactly 1.
    Painter top(8, 8, {0, 0, 0, 0}, {9, 8, 7, 255}, DRAWTYPE_COPY, 1);
    top.stamp(0, 8);
    // Row 8 of 8 is the first row in memory, so the pixel painted at (0, 8) must be the first four
    // bytes.
    const uint8_t* first = top.canvas->getData();
    EXPECT_EQ((Rgba{first[0], first[1], first[2], first[3]}), (Rgba{9, 8, 7, 255}));
}

TEST(PaintPixels, ClearBlendsFortyPercentPerStamp) {
    struct Case {
        uint8_t from, toward;
        std::vector<uint8_t> sequence;
    };
    const Case cases[] = {
        {255, 0, {153, 91, 54, 32, 19, 11, 6, 3, 1, 0, 0}},
        {0, 255, {102, 163, 199, 221, 234, 242, 247, 250, 252, 253, 253, 253, 253}},
    };
    for (const Case& c : cases) {
        Painter p(5, 5, {c.from, c.from, c.from, c.from}, {c.toward, c.toward, c.toward, c.toward}, DRAWTYPE_CLEAR, 3);
        std::vector<uint8_t> seen;
        for (size_t i = 0; i < c.sequence.size(); ++i) {
            p.stamp(2, 2);
            const Rgba px = pixelAt(p.canvas.get(), 2, 2);
            EXPECT_EQ(px, (Rgba{px.r, px.r, px.r, px.r}));  // alpha blends like the colours
            seen.push_back(px.r);
        }
        EXPECT_EQ(seen, c.sequence);
    }
}

TEST(PaintPixels, CoverMovesTwentyPercentAtTheCentreTenAtHalfRadius) {
    Painter p(41, 41, {100, 100, 100, 100}, {200, 200, 200, 200}, DRAWTYPE_COVER, 20);
    p.stamp(20, 20);
    struct Case {
        int x, y;
        uint8_t value;
    };
    const Case cases[] = {
        {20, 20, 120},  // centre
        {30, 20, 110},  // half radius along the row
        {20, 10, 110},  // and along the column
        {26, 28, 110},  // sqrt(36 + 64) = 10
        {39, 20, 101},  // 19 away: 1 %
    };
    for (const Case& c : cases)
        EXPECT_EQ(pixelAt(p.canvas.get(), c.x, c.y), (Rgba{c.value, c.value, c.value, c.value})) << c.x << "," << c.y;
}

// The source only decides where to paint; its colour of 200 never appears. A dyed pixel becomes
// the dye, black here, with alpha set to 255 whatever the canvas held, and a pixel that is refused
// leaves the changed flag down.
TEST(PaintPixels, DyePaintsWhereTheSourceAlphaIsAboveNine) {
    struct Case {
        uint8_t sourceAlpha;
        Rgba result;
    };
    const Case cases[] = {{0, {50, 60, 70, 80}}, {9, {50, 60, 70, 80}}, {10, {0, 0, 0, 255}}, {255, {0, 0, 0, 255}}};
    for (const Case& c : cases) {
        Painter p(6, 6, {50, 60, 70, 80}, {200, 200, 200, c.sourceAlpha}, DRAWTYPE_RANSE, 2);
        p.stamp(3, 3);
        EXPECT_EQ(pixelAt(p.canvas.get(), 3, 3), c.result) << int(c.sourceAlpha);
        EXPECT_EQ(p.manager->isCanvasChanged(), c.sourceAlpha > 9);
    }
}

namespace {

// The scene's paint engine on a real stage, painting a 64 x 64 canvas shown by a sprite.
struct StageStroke {
    // The folder is declared before the stage, so its files are there when the constructor body
    // loads them and it is destroyed after the stage.
    PictureFolder folder;
    test::Stage stage;
    // Neither pointer owns anything: the scene holds both the sprite and the manager, so they must
    // not be used once the stage or its scene has gone.
    Sprite* sprite = nullptr;
    DrawImageManager* manager = nullptr;

    // The files must be written before Sprite::create reads one, and getInstance needs the stage's
    // running scene, to which it attaches the manager.
    StageStroke() {
        folder.writeFlat("blank.png", 64, 64, {0, 0, 0, 0});
        folder.writeFlat("paint.png", 64, 64, {10, 20, 30, 255});
        sprite = Sprite::create("blank.png");
        stage.scene()->addChild(sprite);
        manager = DrawImageManager::getInstance();
    }
    // Naming another canvas makes the stroke paint on an image the sprite was not created from, as
    // the test with a missing file does.
    void begin(DRAWTYPE mode, const char* canvas = "blank.png") {
        manager->addDrawImage(sprite, canvas, "paint.png", "", mode, 5, false);
    }
    // The tests count on one call running exactly one paint tick.
    void tick() { stage.advance(0.05); }
};

}  // namespace

// With 130 stamps, copy and clear leave 30 and then 0, while cover needs three ticks: 80, 30, 0.
TEST(PaintTick, AppliesAHundredStampsATickFiftyInCoverMode) {
    struct Case {
        DRAWTYPE mode;
        std::vector<size_t> leftAfterEachTick;
    };
    const Case cases[] = {{DRAWTYPE_COPY, {30, 0}}, {DRAWTYPE_CLEAR, {30, 0}}, {DRAWTYPE_COVER, {80, 30, 0}}};
    for (const Case& c : cases) {
        // A new stage per case brings a new scene and with it a new manager, so no queue or cache
        // carries over.
        StageStroke s;
        s.begin(c.mode);
        s.manager->onBeganTouch(Vec2(10, 10));
        // Starts at 1 because the began touch has already queued the first stamp.
        for (int i = 1; i < 130; ++i) s.manager->onMovedTouch(Vec2(10, 10), true);
        ASSERT_EQ(s.manager->getStampQueue().size(), 130u);
        std::vector<size_t> left;
        for (size_t i = 0; i < c.leftAfterEachTick.size(); ++i) {
            s.tick();
            left.push_back(s.manager->getStampQueue().size());
        }
        EXPECT_EQ(left, c.leftAfterEachTick) << c.mode;
    }
}

// Cleanup is a step of its own: a tick that empties the queue leaves the stroke in place, and only
// a later tick that finds the queue already empty after the end drops the sprite and the source.
// The canvas stays cached, since it holds what has been painted.
TEST(PaintTick, StrokeImagesStayUntilTheQueueDrainsThenGo) {
    StageStroke s;
    s.begin(DRAWTYPE_COPY);
    const size_t reads = DrawManager::getFileReadCount();
    s.begin(DRAWTYPE_COPY);  // the same stroke's images again: no new reads
    EXPECT_EQ(DrawManager::getFileReadCount(), reads);

    s.manager->onBeganTouch(Vec2(20, 20));
    for (int i = 0; i < 149; ++i) s.manager->onMovedTouch(Vec2(20, 20), true);
    s.manager->onEndTouch();
    s.tick();  // 100 applied, 50 queued
    s.tick();  // the last 50
    EXPECT_TRUE(s.manager->getStampQueue().empty());
    EXPECT_EQ(s.manager->getTargetSprite(), s.sprite);
    EXPECT_EQ(s.manager->getSourceCache().size(), 1u);
    s.tick();  // finds the queue empty after the end: drops the stroke
    EXPECT_EQ(s.manager->getTargetSprite(), nullptr);
    EXPECT_TRUE(s.manager->getSourceCache().empty());
    EXPECT_EQ(s.manager->getCanvasCache().size(), 1u);
    EXPECT_FALSE(s.manager->isStrokeEnded());

    // The next stroke reads its source afresh but keeps painting on the cached canvas.
    s.begin(DRAWTYPE_COPY);
    // One read and not two: the source was dropped and is loaded again, the canvas is taken from
    // its cache with the earlier paint still on it.
    EXPECT_EQ(DrawManager::getFileReadCount(), reads + 1);
    EXPECT_EQ(pixelAt(s.manager->getInitImage(), 20, 20), (Rgba{10, 20, 30, 255}));
}

// Ending a stroke only requests the cleanup, and a new touch withdraws that request. Without this,
// the tick after the queue ran empty would take the images away from a stroke still in progress.
TEST(PaintTick, ANewStrokeWhileDrainingPostponesTheCleanup) {
    StageStroke s;
    s.begin(DRAWTYPE_COPY);
    s.manager->onBeganTouch(Vec2(20, 20));
    s.manager->onEndTouch();
    s.manager->onBeganTouch(Vec2(30, 30));  // before any tick
    s.tick();
    s.tick();
    s.tick();
    EXPECT_EQ(s.manager->getTargetSprite(), s.sprite);
    s.manager->onEndTouch();
    // The queue is already empty by now, so a single tick after the second end is enough.
    s.tick();
    EXPECT_EQ(s.manager->getTargetSprite(), nullptr);
}

// The first stamp is consumed like any other but writes no pixel, so the sprite must keep the very
// same texture object.
TEST(PaintTick, TextureIsRebuiltOnlyWhenAPixelChanged) {
    StageStroke s;
    s.begin(DRAWTYPE_COPY);
    Texture* shown = s.sprite->getTexture();
    s.manager->onBeganTouch(Vec2(-100, -100));  // off the canvas
    s.tick();
    EXPECT_EQ(s.sprite->getTexture(), shown);
    s.manager->onBeganTouch(Vec2(32, 32));
    s.tick();
    ASSERT_NE(s.sprite->getTexture(), shown);
    std::vector<uint8_t> pixels = s.sprite->getTexture()->toRGBA();
    const Image* canvas = s.manager->getInitImage();
    EXPECT_EQ(pixels, std::vector<uint8_t>(canvas->getData(), canvas->getData() + canvas->getDataLen()));
}

// Stamps on an empty canvas are still taken off the queue, so it doesn't grow while the user keeps
// drawing, but no pixel counts as changed and the sprite goes on showing the texture it had.
TEST(PaintTick, AnUnreadableCanvasChangesNothing) {
    StageStroke s;
    s.begin(DRAWTYPE_COPY, "missing.png");
    Texture* shown = s.sprite->getTexture();
    s.manager->onBeganTouch(Vec2(5, 5));
    s.manager->onMovedTouch(Vec2(6, 6), true);
    s.tick();
    EXPECT_TRUE(s.manager->getStampQueue().empty());
    EXPECT_TRUE(s.manager->getInitImage()->empty());
    EXPECT_FALSE(s.manager->isCanvasChanged());
    EXPECT_EQ(s.sprite->getTexture(), shown);
}

TEST(PaintEngine, OneInstancePerSceneAtZ1000) {
    test::Stage stage;
    Log::clear();
    DrawImageManager* first = DrawImageManager::getInstance();
    DrawImageManager* second = DrawImageManager::getInstance();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getParent(), stage.scene());
    EXPECT_EQ(first->getLocalZOrder(), 1000);
    EXPECT_EQ(std::count(stage.scene()->getChildren().begin(), stage.scene()->getChildren().end(), first), 1);
    const auto lines = Log::lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "DrawImageManger"), 1);

    // The instance goes with its scene; the next call makes one in the new scene.
    Director::getInstance()->replaceScene(Scene::create());
    stage.frames(2);
    EXPECT_EQ(DrawImageManager::_s_instance, nullptr);
    DrawImageManager* next = DrawImageManager::getInstance();
    EXPECT_EQ(next->getParent(), stage.scene());
}
