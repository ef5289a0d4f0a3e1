// What the renderer keeps from frame to frame: resampled pictures (drawn as a direct draw would
// draw them), frames not drawn again when nothing changed, frames drawn again only where they
// changed, and nothing drawn under an opaque cover of the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "RenderTestUtil.h"
#include "render/Renderer.h"

using namespace qe;
using qe::test::makeTexture;
using qe::test::maxDiff;

namespace {

constexpr int kW = 96, kH = 72;
const Color4B kClear{10, 20, 30, 255};

// A picture with soft alpha and a ramp, so a wrong texel or a wrong filter weight shows.
RefPtr<Texture> picture(int w, int h) {
    return makeTexture(w, h, [w, h](int x, int y) {
        return Color4B(static_cast<uint8_t>(255 * x / w), static_cast<uint8_t>(255 * y / h), 120,
                       static_cast<uint8_t>(x == 0 || y == 0 ? 0 : 100 + 155 * ((x + y) % 3) / 2));
    });
}

QuadCommand quad(const Texture* t, Vec2 at, float sx, float sy) {
    QuadCommand q;
    q.texture = t;
    q.source = Rect(0, 0, static_cast<float>(t->getPixelsWide()), static_cast<float>(t->getPixelsHigh()));
    q.size = q.source.size;
    q.transform = AffineTransform{sx, 0, 0, sy, at.x, at.y};
    return q;
}

QuadCommand clearQuad() {
    QuadCommand q;
    q.size = Size(kW, kH);
    q.color = kClear;
    q.globalZ = -1e30f;
    return q;
}

struct FrameReuseTest : qe::test::RendererTest {
    Framebuffer fb{kW, kH};
    // One window frame through the renderer; answers whether it drew anything.
    bool frame(const std::vector<QuadCommand>& quads, bool skipSame = false) {
        renderer.pushTarget(&fb);
        renderer.addQuad(clearQuad());
        for (const QuadCommand& q : quads) renderer.addQuad(q);
        bool drew = true;
        if (skipSame)
            drew = renderer.flushIfChanged();
        else
            renderer.flush();
        renderer.popTarget();
        return drew;
    }
    // The same commands composited one by one from scratch, with no cache.
    static Framebuffer direct(const std::vector<QuadCommand>& quads) {
        Framebuffer out(kW, kH);
        out.clear(kClear);
        for (const QuadCommand& q : quads) compositeQuad(out, q);
        return out;
    }
};

TEST_F(FrameReuseTest, ResampledPicturesDrawAsDirectDrawsDo) {
    RefPtr<Texture> tex = picture(20, 14);
    struct Case {
        const char* name;
        Vec2 at;
        float sx, sy;
        Color4B color;
        bool flipX;
    };
    const Case cases[] = {
        {"enlarged, off the pixel grid", {10.3f, 7.6f}, 1.5f, 1.5f, {255, 255, 255, 255}, false},
        {"shrunk", {40.25f, 30.5f}, 0.67f, 0.8f, {255, 255, 255, 255}, false},
        {"mirrored", {5.5f, 40.2f}, 2.0f, 1.25f, {255, 255, 255, 255}, true},
        {"tinted and faded", {30.7f, 3.3f}, 1.3f, 1.7f, {200, 120, 255, 180}, false},
        {"half off the target", {80.4f, 60.1f}, 1.9f, 1.9f, {255, 255, 255, 255}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.dropCaches();
        QuadCommand q = quad(tex, c.at, c.sx, c.sy);
        q.color = c.color;
        q.flipX = c.flipX;
        const Framebuffer want = direct({q});
        const uint64_t made = renderer.scaledPictures().made(), hits = renderer.scaledPictures().hits();
        frame({q});
        EXPECT_EQ(renderer.scaledPictures().made(), made) << "a draw seen once is not kept";
        EXPECT_LE(maxDiff(fb, want), 1);
        frame({q});
        EXPECT_EQ(renderer.scaledPictures().made(), made + 1);
        EXPECT_LE(maxDiff(fb, want), 1);
        frame({q});
        EXPECT_EQ(renderer.scaledPictures().hits(), hits + 1);
        EXPECT_LE(maxDiff(fb, want), 1);
    }
}

TEST_F(FrameReuseTest, ResultsFollowThePictureAndStayInTheirBudget) {
    RefPtr<Texture> tex = picture(20, 14);
    const QuadCommand q = quad(tex, {10.3f, 7.6f}, 1.5f, 1.5f);
    frame({q});
    frame({q});
    ASSERT_EQ(renderer.scaledPictures().count(), 1u);
    // The picture changes under the same texture: the old result must not be drawn.
    std::fill(tex->pixels(), tex->pixels() + 20 * 14, 0xFF00FF00u);
    frame({q});
    EXPECT_LE(maxDiff(fb, direct({q})), 1);
    frame({q});
    EXPECT_EQ(renderer.scaledPictures().count(), 1u) << "the stale result is dropped";
    EXPECT_LE(maxDiff(fb, direct({q})), 1);

    // Room for two results of three: the least recently drawn goes.
    const size_t one = renderer.scaledPictures().bytes();
    renderer.dropCaches();
    renderer.scaledPictures().setBudget(one * 5 / 2);
    RefPtr<Texture> second = picture(20, 14), third = picture(20, 14);
    const QuadCommand p = quad(second, {50.3f, 40.6f}, 1.5f, 1.5f), r = quad(third, {40.3f, 10.6f}, 1.5f, 1.5f);
    for (int i = 0; i < 4; ++i) frame({q, p, r});
    EXPECT_LE(renderer.scaledPictures().bytes(), renderer.scaledPictures().budget());
    EXPECT_EQ(renderer.scaledPictures().count(), 2u);
    EXPECT_LE(maxDiff(fb, direct({q, p, r})), 1);
}

TEST_F(FrameReuseTest, StillFramesAreKeptAndChangesRedrawnWhereTheyAre) {
    RefPtr<Texture> back = picture(30, 30), mover = picture(10, 10);
    std::vector<QuadCommand> quads{quad(back, {5.5f, 5.5f}, 2.0f, 2.0f), quad(mover, {70, 10}, 1, 1)};
    EXPECT_TRUE(frame(quads, true));
    const std::vector<uint32_t> first(fb.pixels(), fb.pixels() + kW * kH);
    EXPECT_FALSE(frame(quads, true)) << "the same commands again";
    EXPECT_TRUE(std::equal(first.begin(), first.end(), fb.pixels()));

    const uint64_t partial = renderer.partialFrames();
    quads[1].transform.tx = 62.5f;  // over the backdrop's edge, half a pixel off the grid
    EXPECT_TRUE(frame(quads, true));
    EXPECT_EQ(renderer.partialFrames(), partial + 1);
    EXPECT_LE(maxDiff(fb, direct(quads)), 1);

    // Same commands, but the picture under one of them changed.
    std::fill(mover->pixels(), mover->pixels() + 100, 0xFFFF0000u);
    EXPECT_TRUE(frame(quads, true));
    EXPECT_LE(maxDiff(fb, direct(quads)), 1);

    // A command fewer: the removed one gone.
    quads.pop_back();
    EXPECT_TRUE(frame(quads, true));
    EXPECT_LE(maxDiff(fb, direct(quads)), 1);

    // A plain flush into the target in between: the next frame cannot rely on its pixels.
    frame({quad(mover, {0, 0}, 1, 1)});
    EXPECT_TRUE(frame(quads, true));
    EXPECT_LE(maxDiff(fb, direct(quads)), 1);
}

TEST_F(FrameReuseTest, OnlyAnOpaqueCoverOfTheWholeTargetHidesWhatIsUnder) {
    RefPtr<Texture> opaque = makeTexture(kW, kH, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 3), 90, 255);
    });
    RefPtr<Texture> holed = makeTexture(kW, kH, [](int x, int y) {
        return Color4B(200, 10, 10, static_cast<uint8_t>(x == 40 && y == 30 ? 128 : 255));
    });
    auto cover = [](const Texture* t) { return quad(t, {0, 0}, 1, 1); };
    struct Case {
        const char* name;
        QuadCommand command;
        bool covers;
    };
    QuadCommand faded = cover(opaque), tinted = cover(opaque), additive = cover(opaque), short_ = cover(opaque),
                turned = cover(opaque), fill = clearQuad(), thinFill = clearQuad();
    faded.color.a = 254;
    tinted.color = Color4B(100, 200, 50, 255);
    additive.additive = true;
    short_.transform.tx = 1;
    turned.transform = AffineTransform{0.99f, 0.1f, -0.1f, 0.99f, 0, 0};
    thinFill.color.a = 200;
    fill.globalZ = thinFill.globalZ = 0;
    const Case cases[] = {
        {"opaque picture", cover(opaque), true}, {"tinted opaque picture", tinted, true},
        {"opaque fill", fill, true},             {"one texel translucent", cover(holed), false},
        {"faded", faded, false},                 {"additive", additive, false},
        {"a column short", short_, false},       {"turned", turned, false},
        {"translucent fill", thinFill, false},
    };
    RefPtr<Texture> under = picture(20, 14);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(coversTarget(fb, c.command), c.covers);
        // Whether or not the drawing under it is left out, the frame is the same.
        const std::vector<QuadCommand> quads{quad(under, {3.5f, 4}, 1.5f, 1.5f), c.command};
        frame(quads);
        EXPECT_LE(maxDiff(fb, direct(quads)), 1);
    }
}

}  // namespace
