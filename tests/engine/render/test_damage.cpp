// Window frames that gain, lose or reorder commands against the frame before: drawn again only
// where they changed (unless that is most of the window), and always the pixels a whole redraw of
// the same commands gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "render/Renderer.h"

using namespace qe;
using qe::test::makeTexture;

namespace {

const Color4B kClear{10, 20, 30, 255};

// Soft alpha and a ramp, so a pixel drawn twice, missed or blended in the wrong order shows.
RefPtr<Texture> picture(int w, int h, uint8_t blue) {
    return makeTexture(w, h, [w, h, blue](int x, int y) {
        return Color4B(static_cast<uint8_t>(255 * x / w), static_cast<uint8_t>(255 * y / h), blue,
                       static_cast<uint8_t>(x == 0 || y == 0 ? 0 : 90 + 165 * ((x + 2 * y) % 4) / 3));
    });
}

QuadCommand quad(const Texture* t, float x, float y, float scale) {
    QuadCommand q;
    q.texture = t;
    q.source = Rect(0, 0, static_cast<float>(t->getPixelsWide()), static_cast<float>(t->getPixelsHigh()));
    q.size = q.source.size;
    q.transform = AffineTransform{scale, 0, 0, scale, x, y};
    return q;
}

struct DamageTest : qe::test::RendererTest {
    // No resampled pictures: a partial and a whole redraw then agree to the bit.
    DamageTest() : RendererTest(0) {}
    RefPtr<Texture> back = picture(64, 48, 200), still = picture(40, 40, 90), spark = picture(12, 12, 250);
    static QuadCommand clearOf(const Framebuffer& fb) {
        QuadCommand q;
        q.size = Size(static_cast<float>(fb.width()), static_cast<float>(fb.height()));
        q.color = kClear;
        q.globalZ = -1e30f;
        return q;
    }
    // One window frame: the director's clear under the commands, drawn only where it changed.
    void frame(Framebuffer& fb, const std::vector<QuadCommand>& quads) {
        renderer.pushTarget(&fb);
        renderer.addQuad(clearOf(fb));
        for (const QuadCommand& q : quads) renderer.addQuad(q);
        renderer.flushIfChanged();
        renderer.popTarget();
    }
    // The same commands drawn whole into a target of their own.
    Framebuffer whole(int w, int h, const std::vector<QuadCommand>& quads) {
        Framebuffer out(w, h);
        renderer.pushTarget(&out);
        renderer.addQuad(clearOf(out));
        for (const QuadCommand& q : quads) renderer.addQuad(q);
        renderer.flush();
        renderer.popTarget();
        return out;
    }
};

// The first differing pixel, or none.
std::string firstDifference(const Framebuffer& a, const Framebuffer& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixels()[y * a.width() + x] != b.pixels()[y * b.width() + x])
                return "pixel " + std::to_string(x) + ", " + std::to_string(y);
    return "";
}

TEST_F(DamageTest, FramesThatGainLoseOrReorderCommandsAreRedrawnWhereTheyChanged) {
    for (auto size : {std::pair{2048, 1536}, std::pair{1080, 1920}}) {
        const int w = size.first, h = size.second;  // lambdas below take them (not bindings: clang 14)
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const float W = static_cast<float>(w), H = static_cast<float>(h);
        // A backdrop over a third of the window, a still picture on it, sparks near and over it.
        const QuadCommand backdrop = quad(back, W * 0.1f, H * 0.2f, W * 0.55f / 64);
        const QuadCommand picture = quad(still, W * 0.3f, H * 0.35f, 1.7f);
        auto sparkAt = [&](int k, float dx = 0) {
            QuadCommand q = quad(spark, W * 0.3f + 23.5f * k + dx, H * 0.35f + 17.25f * k, 1.6f);
            q.additive = k % 2 == 1;
            return q;
        };
        // Sparks strewn over the window, `side` pixels each: `count` of them on a grid.
        auto strewn = [&](int count, float side) {
            std::vector<QuadCommand> out{backdrop};
            const int across = static_cast<int>(W / side);
            for (int k = 0; k < count; ++k)
                out.push_back(quad(spark, side * (k % across) + 0.5f, side * (k / across), side / 12));
            return out;
        };
        // Sparks scattered all over, few pixels in all but too many boxes to keep each.
        auto scattered = [&](int count) {
            std::vector<QuadCommand> out{backdrop, picture};
            for (int k = 0; k < count; ++k)
                out.push_back(quad(spark, static_cast<float>((k * 7919) % (w - 20)),
                                   static_cast<float>((k * 104729) % (h - 20)), 1.4f));
            return out;
        };
        // A square picture from the top left corner, of about `share` of the window.
        auto square = [&](float share) { return quad(still, 0, 0, std::sqrt(share * W * H) / 40); };
        std::vector<QuadCommand> burst{backdrop};
        for (int k = 0; k < 12; ++k) burst.push_back(sparkAt(k, -30));
        burst.push_back(picture);

        struct Case {
            const char* name;
            std::vector<QuadCommand> before, after;
            bool partial;
        };
        const std::vector<Case> cases = {
            {"a spark added under a still picture", {backdrop, picture, sparkAt(1)},
             {backdrop, sparkAt(2), picture, sparkAt(1)}, true},
            {"a spark added over everything", {backdrop, picture, sparkAt(1)},
             {backdrop, picture, sparkAt(1), sparkAt(3)}, true},
            {"a spark removed", {backdrop, picture, sparkAt(1), sparkAt(2), sparkAt(3)},
             {backdrop, picture, sparkAt(1), sparkAt(3)}, true},
            {"a spark moved and one added", {backdrop, picture, sparkAt(1), sparkAt(2)},
             {backdrop, picture, sparkAt(1, 6.5f), sparkAt(2), sparkAt(4)}, true},
            {"a spark drawn under the picture it was over", {backdrop, picture, sparkAt(1)},
             {backdrop, sparkAt(1), picture}, true},
            {"every spark moved, the oldest gone, one born",
             {backdrop, sparkAt(0), sparkAt(1), sparkAt(2), sparkAt(3), picture},
             {backdrop, sparkAt(1, 3), sparkAt(2, 3), sparkAt(3, 3), sparkAt(4), picture}, true},
            {"a burst of twelve sparks under a still picture", {backdrop, picture}, burst, true},
            {"forty sparks strewn over the window", {backdrop}, strewn(40, 20), true},
            {"two hundred sparks scattered over the window", {backdrop, picture}, scattered(200), true},
            {"a picture over half of the window added", {backdrop, picture},
             {backdrop, picture, square(0.5f)}, true},
            // Past three fifths of the window: drawn whole.
            {"a picture over two thirds of the window added", {backdrop, picture},
             {backdrop, picture, square(0.7f)}, false},
            {"a picture over most of the window added", {backdrop, picture},
             {backdrop, picture, quad(still, 0, 0, std::max(W, H) / 40 * 0.95f)}, false},
            {"sparks strewn over all of the window", {backdrop},
             strewn(static_cast<int>(W / 100) * static_cast<int>(H / 100), 100), false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            renderer.dropCaches();
            Framebuffer fb(w, h);
            frame(fb, c.before);
            ASSERT_EQ(firstDifference(fb, whole(w, h, c.before)), "");
            const uint64_t partial = renderer.partialFrames();
            frame(fb, c.after);
            EXPECT_EQ(renderer.partialFrames() - partial, c.partial ? 1u : 0u);
            EXPECT_EQ(firstDifference(fb, whole(w, h, c.after)), "");
        }
    }
}

// Frames that changed almost everywhere come in runs, so after one the renderer looks for damage
// only every few frames: it must come back to it, and draw every frame right meanwhile.
TEST_F(DamageTest, AfterFramesDrawnWholeSmallChangesAreDrawnPartlyAgain) {
    const int w = 1080, h = 1920;
    Framebuffer fb(w, h);
    const QuadCommand backdrop = quad(back, 100, 300, 8), cover = quad(still, 0, 0, 48);
    frame(fb, {backdrop});
    frame(fb, {backdrop, cover});
    frame(fb, {backdrop});
    const uint64_t partial = renderer.partialFrames();
    ASSERT_EQ(firstDifference(fb, whole(w, h, {backdrop})), "");
    bool resumed = false;
    for (int k = 1; k <= 4 && !resumed; ++k) {
        SCOPED_TRACE(k);
        const std::vector<QuadCommand> quads{backdrop, quad(spark, 200.5f + 9 * k, 700, 1.5f)};
        frame(fb, quads);
        EXPECT_EQ(firstDifference(fb, whole(w, h, quads)), "");
        resumed = renderer.partialFrames() > partial;
    }
    EXPECT_TRUE(resumed);
}

}  // namespace
