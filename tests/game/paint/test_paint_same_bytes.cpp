// The row-span paint loops against the per-pixel reference: random strokes in every mode must
// leave the same canvas bytes and the same changed flag.
#include <gtest/gtest.h>

#include <random>

#include "PaintFixture.h"
#include "PaintReference.h"
#include "paint/DrawImageManager.h"
#include "paint/PaintSpans.h"

using namespace qe;
using namespace painttest;

namespace {

// A mode added to this list also needs a case in fastBatch, which otherwise paints nothing and
// returns false.
constexpr DRAWTYPE kModes[] = {DRAWTYPE_COPY, DRAWTYPE_COVER, DRAWTYPE_CLEAR, DRAWTYPE_RANSE};

// Half of the picks force an alpha: 0, 9 and 10 come up about one time in six each, and the
// remaining picks draw any byte. Purely random alphas would meet each of those limits only about
// once in 256 pixels.
OwnedImage randomImage(std::mt19937& rng, int w, int h) {
    // Alphas cluster around the values the modes test: 0 for the stencil, 9 and 10 for the dye.
    std::uniform_int_distribution<int> byte(0, 255), pick(0, 5);
    return makeImage(w, h, [&](int, int) {
        const int choice = pick(rng);
        const uint8_t alpha = choice == 0 ? 0 : choice == 1 ? 9 : choice == 2 ? 10 : static_cast<uint8_t>(byte(rng));
        // Braced initialisers are evaluated left to right, so the channels take their random bytes
        // in a fixed order.
        return Rgba{static_cast<uint8_t>(byte(rng)), static_cast<uint8_t>(byte(rng)), static_cast<uint8_t>(byte(rng)), alpha};
    });
}

// Builds points and both directions of strip in the proportions the manager uses: a copy strip is
// 5 thick to each side of its centre, a strip in the other modes a single row or column. With r =
// 10, kind 1 in copy mode gives half sizes 10 by 5, in clear mode 10 by 0. Centres may lie 25
// outside the canvas while r stops at 24, so some stamps miss it entirely and others are clipped.
std::vector<DrawRect> randomStamps(std::mt19937& rng, int w, int h, DRAWTYPE mode, int count) {
    std::uniform_int_distribution<int> cx(-25, w + 25), cy(-25, h + 25), radius(0, 24), kind(0, 2);
    std::vector<DrawRect> stamps;
    for (int i = 0; i < count; ++i) {
        const int x = cx(rng), y = cy(rng), r = radius(rng), k = kind(rng);
        const int wide = mode == DRAWTYPE_COPY ? 5 : 0;
        const int hx = k == 0 ? r : k == 1 ? r : wide, hy = k == 0 ? r : k == 1 ? wide : r;
        stamps.push_back({x - hx, x + hx, y - hy, y + hy, x, y, k == 0});
    }
    return stamps;
}

// Sends a batch to the fast loop for its mode. The scratch is static, so canvases of different
// sizes follow one another on the same buffers, and state left by one batch would show up as wrong
// bytes in the next.
bool fastBatch(DRAWTYPE mode, const std::vector<DrawRect>& batch, int radius, const paint::Layers& layers) {
    static paint::BatchScratch scratch;  // kept across calls, as a manager keeps its own
    switch (mode) {
        case DRAWTYPE_COPY: return paint::copyBatch(batch, radius, layers, scratch);
        case DRAWTYPE_COVER: return paint::coverBatch(batch, radius, layers, scratch);
        case DRAWTYPE_CLEAR: return paint::clearBatch(batch, radius, layers, scratch);
        // Black is also the default dye of paintref::applyBatch, and the two must stay equal for
        // the results to be comparable.
        case DRAWTYPE_RANSE: return paint::ranseBatch(batch, radius, layers, {0, 0, 0}, scratch);
    }
    return false;
}

// Copies the pixels out, both to compare two images and to give the reference a starting canvas
// identical to the fast one. The image must not be null.
std::vector<uint8_t> bytesOf(const Image* image) {
    return {image->getData(), image->getData() + image->getDataLen()};
}

// A stencil of another size is still legal input: its pixels are found by position in its data, so
// coordinates wrap or run past its end instead of lining up with the canvas.
enum class Stencil { None, SameSize, OtherSize };

}  // namespace

// Four modes, six setups and twelve rounds make 288 batches of 40 stamps, on canvases from 1 x 1
// to 90 x 90.
TEST(PaintSameBytes, RandomBatchesInEveryMode) {
    struct Setup {
        Stencil stencil;
        bool shortSource;  // a source with fewer rows than the canvas
        int radiusShift;   // the radius set now differs from the one the stamps were built with
    };
    // The shift moves the painting radius from 0..30 to -7..23 or 9..39. A radius of -7 must act
    // like 7, since both square to 49.
    const Setup setups[] = {
        {Stencil::None, false, 0}, {Stencil::SameSize, false, 0}, {Stencil::OtherSize, false, 0},
        {Stencil::None, true, 0},  {Stencil::None, false, -7},    {Stencil::SameSize, false, 9},
    };
    // The fixed seed makes a failing round repeatable with the same standard library. One
    // generator feeds everything, so adding or removing a draw changes all the cases after it.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> side(1, 90), radius(0, 30);
    for (DRAWTYPE mode : kModes)
        for (const Setup& setup : setups)
            for (int round = 0; round < 12; ++round) {
                const int w = side(rng), h = side(rng);
                OwnedImage fast = randomImage(rng, w, h);
                OwnedImage slow(new Image());
                slow->initWithRawData(w, h, bytesOf(fast.get()));
                // A one-row canvas would give h / 2 = 0 rows, so the source is kept at one row or
                // more.
                OwnedImage source = randomImage(rng, w, setup.shortSource ? std::max(1, h / 2) : h);
                OwnedImage range;
                // With Stencil::None neither line runs, the range stays empty and both painters
                // get a null stencil.
                if (setup.stencil == Stencil::SameSize) range = randomImage(rng, w, h);
                if (setup.stencil == Stencil::OtherSize) range = randomImage(rng, side(rng), side(rng));
                const std::vector<DrawRect> batch = randomStamps(rng, w, h, mode, 40);
                const int r = radius(rng) + setup.radiusShift;  // may go negative: only r² bounds a point

                const bool fastChanged = fastBatch(mode, batch, r, {fast.get(), source.get(), range.get()});
                const bool slowChanged = paintref::applyBatch(mode, batch, r, slow.get(), source.get(), range.get());
                ASSERT_EQ(bytesOf(fast.get()), bytesOf(slow.get()))
                    << "mode " << mode << " stencil " << static_cast<int>(setup.stencil) << " round " << round;
                // The flag is checked apart from the bytes because the sprite's texture is rebuilt
                // on the strength of it: right pixels with a wrong flag would leave an old picture
                // on screen, or cost a needless rebuild.
                ASSERT_EQ(fastChanged, slowChanged) << "mode " << mode << " round " << round;
            }
}

// Here the manager builds the stamps and slices them itself, so queueing and ticking are tested
// together with the fast loops. Coordinates run past the 256 x 200 canvas on all sides, and the
// automatic strips between far-apart points usually make a queue of several ticks.
TEST(PaintSameBytes, WholeStrokesThroughTheManager) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-40.0f, 300.0f);
    for (DRAWTYPE mode : kModes) {
        OwnedImage canvas = randomImage(rng, 256, 200);
        OwnedImage expected(new Image());
        expected->initWithRawData(256, 200, bytesOf(canvas.get()));
        OwnedImage source = randomImage(rng, 256, 200);
        // Declared after the images whose raw pointers it is given, the manager is destroyed
        // before them.
        RefPtr<DrawImageManager> manager = DrawImageManager::create();
        AutoreleasePool::instance().drain();
        manager->setInitImage(canvas.get());
        manager->setDrawImage(source.get());
        manager->setDrawType(mode);
        manager->setRadius(mode == DRAWTYPE_CLEAR ? 50 : 30);
        manager->setIsAuto(true);
        manager->onBeganTouch(Vec2(coord(rng), coord(rng)));
        for (int i = 0; i < 6; ++i) manager->onMovedTouch(Vec2(coord(rng), coord(rng)), true);
        manager->onEndTouch();

        // The reference takes the same queue in the tick's slices.
        std::vector<DrawRect> queue = manager->getStampQueue();
        // The slices must have the sizes drawTick uses, so that the reference sees the same
        // batches. With 230 stamps in copy mode they hold 100, 100 and 30. The queue was copied
        // first because ticking removes stamps from the manager's own.
        const size_t cap = mode == DRAWTYPE_COVER ? 50 : 100;
        for (size_t start = 0; start < queue.size(); start += cap) {
            std::vector<DrawRect> slice(queue.begin() + start, queue.begin() + std::min(queue.size(), start + cap));
            paintref::applyBatch(mode, slice, manager->getRadius(), expected.get(), source.get(), nullptr);
        }
        while (!manager->getStampQueue().empty()) manager->drawTick(0.05f);
        EXPECT_EQ(bytesOf(canvas.get()), bytesOf(expected.get())) << "mode " << mode;
    }
}

// Blending depends on just two bytes, so 256 x 256 pixels cover the whole input: (255, 1) blends
// 255 toward 0 and (0, 256) blends 0 toward 255. All four channels hold the same value, which puts
// alpha through the same pairs.
TEST(PaintSameBytes, ClearMatchesForEveryPairOfBytes) {
    // Canvas bytes run along x, source bytes along y: one strip over it all meets each pair.
    OwnedImage fast = makeImage(256, 256, [](int x, int) {
        const auto v = static_cast<uint8_t>(x);
        return Rgba{v, v, v, v};
    });
    OwnedImage slow = makeImage(256, 256, [](int x, int) {
        const auto v = static_cast<uint8_t>(x);
        return Rgba{v, v, v, v};
    });
    OwnedImage source = makeImage(256, 256, [](int, int y) {
        // Rows are numbered 1 to 256, so y - 1 fits a byte exactly and takes each value once.
        const auto v = static_cast<uint8_t>(y - 1);
        return Rgba{v, v, v, v};
    });
    // Marked as a strip, the stamp fills its whole rectangle and the radius of 0 passed below cuts
    // nothing away. A point with that radius would paint nothing.
    const std::vector<DrawRect> all = {{0, 255, 1, 256, 128, 128, false}};
    paint::BatchScratch scratch;
    EXPECT_TRUE(paint::clearBatch(all, 0, {fast.get(), source.get(), nullptr}, scratch));
    paintref::applyBatch(DRAWTYPE_CLEAR, all, 0, slow.get(), source.get(), nullptr);
    EXPECT_EQ(bytesOf(fast.get()), bytesOf(slow.get()));
}

// Batches shaped to reach each path of the union that copy and dye paint from: rows with one
// interval, rows whose spans stay apart, spans bridged later, edges, and a source ending mid-row.
TEST(PaintSameBytes, CopyAndDyeUnionShapes) {
    constexpr int kR = 12;
    auto point = [](int x, int y) { return DrawRect{x - kR, x + kR, y - kR, y + kR, x, y, true}; };
    // This is the upright strip copy mode uses, 11 columns wide. Dye is given the same wide strips
    // here, although the manager queues one-column strips for it.
    auto strip = [](int x, int y) { return DrawRect{x - 5, x + 5, y - kR, y + kR, x, y, false}; };
    auto swipe = [&](int x0, int y0, int dx, int dy, int n) {
        std::vector<DrawRect> s;
        for (int i = 0; i < n; ++i) s.push_back(point(x0 + i * dx, y0 + i * dy));
        return s;
    };
    auto join = [](std::vector<DrawRect> a, const std::vector<DrawRect>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A move as the manager queues it: the end point first, then the strips from the start.
    std::vector<DrawRect> move = {point(20, 40), point(70, 44)};
    // Integer division makes the row climb slowly: i = 12 is still on row 40, i = 13 gives 52 / 50
    // = 1 and row 41, and the last strip lies at (69, 43), one column short of the end point.
    for (int i = 0; i < 50; ++i) move.push_back(strip(20 + i, 40 + i * 4 / 50));
    struct Case {
        const char* name;
        int w, h;
        int sw, sh;  // the source's size: a narrower one ends part way through a canvas row
        std::vector<DrawRect> batch;
    };
    // The three disjoint dabs reach columns 4..26, 49..71 and 74..96, so their shared rows keep
    // three spans. The shortened move has two points and 18 strips ending at column 42, which
    // leaves the gap to the end point's dab open when the batch finishes. The small source holds
    // 23 * 29 = 667 pixels, and 667 = 20 * 33 + 7, so its data stops 7 pixels into the canvas's
    // 21st row.
    const Case cases[] = {
        {"overlapping swipe", 97, 61, 97, 61, swipe(5, 8, 3, 2, 25)},
        {"disjoint dabs on shared rows", 97, 61, 97, 61, {point(15, 30), point(60, 33), point(85, 28)}},
        {"dabs bridged afterwards", 97, 61, 97, 61, join({point(15, 30), point(75, 30)}, swipe(20, 30, 5, 0, 11))},
        {"swipe turning back under itself", 97, 61, 97, 61, join(swipe(10, 40, 4, 0, 18), swipe(80, 20, -4, 0, 18))},
        {"move: end point before its strips", 97, 61, 97, 61, move},
        {"move ending the batch on strips", 97, 61, 97, 61, std::vector<DrawRect>(move.begin(), move.begin() + 20)},
        {"clipped at every edge", 40, 30, 40, 30, {point(0, 0), point(39, 30), point(-5, 15), point(44, 15), point(20, 34), point(20, -4)}},
        {"source ends mid-row under a swipe", 33, 40, 23, 29, swipe(3, 5, 2, 3, 12)},
    };
    std::mt19937 rng(99);
    for (const Case& c : cases)
        for (DRAWTYPE mode : {DRAWTYPE_COPY, DRAWTYPE_RANSE})
            for (bool stencil : {false, true}) {
                OwnedImage fast = randomImage(rng, c.w, c.h);
                OwnedImage slow(new Image());
                slow->initWithRawData(c.w, c.h, bytesOf(fast.get()));
                OwnedImage source = randomImage(rng, c.sw, c.sh);
                OwnedImage range = stencil ? randomImage(rng, c.w, c.h) : OwnedImage();
                const bool fastChanged = fastBatch(mode, c.batch, kR, {fast.get(), source.get(), range.get()});
                const bool slowChanged = paintref::applyBatch(mode, c.batch, kR, slow.get(), source.get(), range.get());
                // EXPECT rather than ASSERT, so one broken shape doesn't hide the results of the
                // others.
                EXPECT_EQ(bytesOf(fast.get()), bytesOf(slow.get())) << c.name << ", mode " << mode << ", stencil " << stencil;
                EXPECT_EQ(fastChanged, slowChanged) << c.name;
            }
}

TEST(PaintSameBytes, CopyUnionStartsAfreshOnEachCanvas) {
    // A tall canvas leaves row state behind; a shorter one painted next, with another radius,
    // must not see any of it.
    std::mt19937 rng(5);
    // The sizes include a canvas far smaller than its radius, 9 x 9 with 30, and a large one
    // painted with a radius of only 3.
    const struct {
        int w, h, radius;
    } canvases[] = {{120, 150, 20}, {50, 30, 7}, {120, 150, 3}, {9, 9, 30}};
    for (const auto& c : canvases) {
        OwnedImage fast = randomImage(rng, c.w, c.h);
        OwnedImage slow(new Image());
        slow->initWithRawData(c.w, c.h, bytesOf(fast.get()));
        OwnedImage source = randomImage(rng, c.w, c.h);
        // The stamps draw their own half sizes from 0 to 24 without regard to c.radius. At radius
        // 3 the disc is often much smaller than its rectangle, at radius 30 the rectangle cuts the
        // disc.
        const std::vector<DrawRect> batch = randomStamps(rng, c.w, c.h, DRAWTYPE_COPY, 30);
        paint::BatchScratch scratch;
        paint::copyBatch(batch, c.radius, {fast.get(), source.get(), nullptr}, scratch);
        paintref::applyBatch(DRAWTYPE_COPY, batch, c.radius, slow.get(), source.get(), nullptr);
        EXPECT_EQ(bytesOf(fast.get()), bytesOf(slow.get())) << c.w << " x " << c.h;
    }
}
