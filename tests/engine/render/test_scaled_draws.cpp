// A picture that moves at a fixed scale is drawn from one resampled result placed at whole
// pixels, within half a pixel of where it is, and exactly where it is once it stops. In the
// window, a frame in which such a picture stays on the same whole pixels is not drawn again, and
// a frame drawn again in part draws it where it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "RenderTestUtil.h"
#include "render/Renderer.h"

using namespace qe;
using qe::test::makeTexture;
using qe::test::maxDiff;
using qe::test::maxDiffIn;

namespace {

// Clear, opaque and translucent columns with ramps, so a skipped block, a wrong texel or a wrong
// weight shows.
RefPtr<Texture> picture(int w, int h) {
    return makeTexture(w, h, [w, h](int x, int y) {
        const uint8_t a = x < w / 3 ? 0 : x < 2 * w / 3 ? 255 : static_cast<uint8_t>(60 + 150 * ((x + y) % 4) / 3);
        return Color4B(static_cast<uint8_t>(255 * x / w), static_cast<uint8_t>(255 * y / h), 90, a);
    });
}

QuadCommand quad(const Texture* t, double x, double y, float sx, float sy) {
    QuadCommand q;
    q.texture = t;
    q.source = Rect(0, 0, static_cast<float>(t->getPixelsWide()), static_cast<float>(t->getPixelsHigh()));
    q.size = q.source.size;
    q.transform = AffineTransform{sx, 0, 0, sy, static_cast<float>(x), static_cast<float>(y)};
    return q;
}

struct MovingPictureTest : qe::test::RendererTest {
    static constexpr int kW = 2048, kH = 1536;
    const Color4B kClear{10, 20, 30, 255};
    Framebuffer fb{kW, kH};
    QuadCommand clearQuad() const {
        QuadCommand q;
        q.size = Size(kW, kH);
        q.color = kClear;
        q.globalZ = -1e30f;
        return q;
    }
    void frame(const QuadCommand& q) {
        renderer.pushTarget(&fb);
        renderer.addQuad(clearQuad());
        renderer.addQuad(q);
        renderer.flush();
        renderer.popTarget();
    }
    // A window frame: answers whether anything was drawn.
    bool windowFrame(const std::vector<QuadCommand>& quads, const std::vector<MeshCommand>& meshes = {}) {
        renderer.pushTarget(&fb);
        renderer.addQuad(clearQuad());
        for (const QuadCommand& q : quads) renderer.addQuad(q);
        for (const MeshCommand& m : meshes) renderer.addMesh(m);
        const bool drew = renderer.flushIfChanged();
        renderer.popTarget();
        return drew;
    }
    void scroll();
    Framebuffer direct(const QuadCommand& q) const {
        Framebuffer out(kW, kH);
        out.clear(kClear);
        compositeQuad(out, q);
        return out;
    }
};

// The street's scale at 2048 x 1536, scrolling by a third of a pixel a frame and partly off the
// window: each frame is a direct draw of the picture moved by less than half a pixel. Run whole,
// and with a budget too small for all of it (what is kept is the target and a margin around).
TEST_F(MovingPictureTest, IsDrawnWithinHalfAPixelAndExactlyOnceStill) {
    for (size_t budget : {ScaledPictures::kDefaultBudget, size_t(16) << 20}) {
        SCOPED_TRACE(budget);
        renderer.dropCaches();
        renderer.scaledPictures().setBudget(budget);
        scroll();
        EXPECT_LE(renderer.scaledPictures().bytes(), budget);
    }
}

void MovingPictureTest::scroll() {
    RefPtr<Texture> tex = picture(2400, 300);  // 6400 pixels wide at this scale
    const float scale = 8.0f / 3;
    const double y = 640.3;
    double x = -310.2, made = 0;
    const ScaledPictures& cache = renderer.scaledPictures();
    const uint64_t made0 = cache.made(), shifted0 = cache.shifted();
    for (int i = 0; i < 12; ++i, x -= 1.0 / 3) {
        SCOPED_TRACE(i);
        const QuadCommand q = quad(tex, x, y, scale, scale);
        const uint64_t hits = cache.hits();
        frame(q);
        if (i == 1) made = x;  // the second frame's draw is resampled and kept
        if (i < 2) {
            EXPECT_EQ(cache.hits(), hits);
            EXPECT_LE(maxDiff(fb, direct(q)), 1);
            continue;
        }
        EXPECT_EQ(cache.hits(), hits + 1) << "drawn from the kept result";
        const double placed = made + std::round(x - made);
        ASSERT_LE(std::fabs(placed - x), 0.5);
        EXPECT_LE(maxDiff(fb, direct(quad(tex, placed, y, scale, scale))), 1);
    }
    EXPECT_EQ(cache.made(), made0 + 1) << "one result for the whole move";
    EXPECT_GE(cache.shifted(), shifted0 + 6) << "two frames in three land between whole pixels";
    // Stopped where it is not a whole number of pixels from the kept result: from the second
    // still frame on it is drawn as a direct draw is.
    const QuadCommand still = quad(tex, x + 0.2, y, scale, scale);
    frame(still);
    frame(still);
    EXPECT_EQ(maxDiff(fb, direct(still)), 0);
    frame(still);
    EXPECT_EQ(maxDiff(fb, direct(still)), 0);
}

// The quad as a skeleton draws a bone's picture: two triangles of a rectangle.
MeshCommand rectangleMesh(const QuadCommand& q) {
    const float w = q.size.width * q.transform.a, h = q.size.height * q.transform.d;
    const float x = q.transform.tx, y = q.transform.ty, tw = q.source.size.width, th = q.source.size.height;
    MeshCommand m;
    m.texture = q.texture;
    m.vertices = {{{x, y}, {0, th}}, {{x + w, y}, {tw, th}}, {{x + w, y + h}, {tw, 0}}, {{x, y + h}, {0, 0}}};
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// Drifting by parts of a pixel a frame, as the title's bones do, drawn as a quad and as a bone's
// rectangle: each frame is the picture drawn directly at the whole-pixel move of the kept result
// nearest to it, and the frames in which that place stays are not drawn at all. Once it stops, it
// is drawn again exactly where it is, once.
TEST_F(MovingPictureTest, AMovingPictureOnTheSamePixelsIsNotDrawnAgain) {
    RefPtr<Texture> tex = picture(300, 120);  // 800 x 320 at this scale
    const float scale = 8.0f / 3;
    for (bool asMesh : {false, true}) {
        SCOPED_TRACE(asMesh ? "a bone's rectangle" : "a quad");
        renderer.dropCaches();
        auto frameAt = [&](double x, double y) {
            const QuadCommand q = quad(tex, x, y, scale, scale);
            return asMesh ? windowFrame({}, {rectangleMesh(q)}) : windowFrame({q});
        };
        const double x0 = 400.3, y0 = 500.2;
        double madeX = 0, madeY = 0, lastX = 0, lastY = 0;
        int drawn = 0, skipped = 0;
        for (int i = 0; i < 30; ++i) {
            SCOPED_TRACE(i);
            const double x = x0 + 0.13 * i, y = y0 + 0.07 * i;
            const bool drew = frameAt(x, y);
            if (i < 2) {
                // Drawn directly, then the result is made at the second frame's place.
                EXPECT_TRUE(drew);
                madeX = lastX = x, madeY = lastY = y;
                continue;
            }
            const double placedX = madeX + std::round(x - madeX), placedY = madeY + std::round(y - madeY);
            EXPECT_EQ(drew, placedX != lastX || placedY != lastY) << "drawn exactly when its pixels move";
            (drew ? drawn : skipped)++;
            if (drew) {
                const std::vector<DamageBox>& damage = renderer.lastDamage();
                ASSERT_FALSE(damage.empty());
                long area = 0;
                for (const DamageBox& d : damage) area += long(d.x1 - d.x0) * (d.y1 - d.y0);
                EXPECT_LT(area, long(kW) * kH / 4) << "only where it was and is";
            }
            lastX = placedX, lastY = placedY;
            EXPECT_LE(maxDiff(fb, direct(quad(tex, placedX, placedY, scale, scale))), 1);
        }
        EXPECT_GE(drawn, 4);
        EXPECT_GE(skipped, 10);
        // Stopped off the kept result's grid: drawn once more, as a direct draw is, then kept.
        const double stopX = x0 + 0.13 * 29, stopY = y0 + 0.07 * 29;
        EXPECT_TRUE(frameAt(stopX, stopY));
        const QuadCommand still = quad(tex, stopX, stopY, scale, scale);
        Framebuffer want(kW, kH);
        want.clear(kClear);
        if (asMesh)
            compositeMesh(want, rectangleMesh(still));
        else
            compositeQuad(want, still);
        EXPECT_EQ(maxDiff(fb, want), 0);
        EXPECT_FALSE(frameAt(stopX, stopY));
    }
}

// A picture drifting under a changing veil is drawn again inside the veil each frame, while a
// twin of it (the same picture at the same scale) comes to rest and is resampled in the middle of
// a frame, a result nearer to the drifting one's place than its own: inside the veil it must
// still be drawn from the result it shows drawn from outside, or it is cut in two half a pixel
// apart.
TEST_F(MovingPictureTest, APictureRedrawnInPartIsDrawnFromTheResultItShows) {
    RefPtr<Texture> tex = picture(300, 120);
    const float scale = 8.0f / 3;
    const double x0 = 300.3, y = 900.2;
    // The twin's place is the drifting picture's at the sixth frame, 500 pixels up.
    const double twinX = x0 + 0.13 * 6, twinY = y - 500;
    QuadCommand veil;
    veil.size = Size(120, 120);
    veil.transform = AffineTransform::translation(500, 950);
    double madeX = 0;
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const double x = x0 + 0.13 * i;
        veil.color = i % 2 ? Color4B{200, 40, 40, 128} : Color4B{40, 200, 40, 128};
        const QuadCommand moving = quad(tex, x, y, scale, scale);
        std::vector<QuadCommand> quads;
        if (i >= 5) quads.push_back(quad(tex, twinX, twinY, scale, scale));
        quads.push_back(moving);
        quads.push_back(veil);
        windowFrame(quads);
        if (i == 1) madeX = x;
        if (i < 2) continue;
        // Where the drifting picture is: on its own result's grid or on its twin's (from the
        // seventh frame, the twin is resampled where it rests).
        int best = 255;
        for (double from : {madeX, twinX}) {
            if (from == twinX && i < 6) continue;
            const QuadCommand placed = quad(tex, from + std::round(x - from), y, scale, scale);
            Framebuffer want = direct(placed);
            compositeQuad(want, veil);
            // Its rows of the target, which the twin does not reach.
            best = std::min(best, maxDiffIn(fb, want, 0, kH - 1225, kW, kH - 895));
        }
        EXPECT_LE(best, 1) << "drawn whole from one result";
    }
}

}  // namespace
