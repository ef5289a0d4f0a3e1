// Turned quads drawn by our own sampler give the pixels pixman's bilinear affine fetch gives:
// texel for texel, weight for weight, with the same blends, at the edges of the texels and of
// the target, and only inside the boxes being redrawn.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "DamagedComposite.h"
#include "RenderTestUtil.h"
#include "render/Renderer.h"
#include "render/TurnedQuads.h"

using namespace qe;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Premultiplied pixels with transparent, translucent and opaque parts and sharp steps: noise
// on the left, flat patches (as drawn pictures mostly are) on the right.
std::vector<uint32_t> pattern(int w, int h, unsigned seed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cx = 2 * x < w ? x : 1000 + x / 4, cy = 2 * x < w ? y : y / 3;
            unsigned k = seed + 2654435761u * static_cast<unsigned>(cx * 131 + cy * 977);
            uint32_t a = (cx + cy) % 5 == 0 ? 0 : (cx * 7 + cy) % 3 == 0 ? 255 : (k >> 8) & 0xFF;
            auto c = [&](int shift) { return ((k >> shift) & 0xFF) * a / 255; };
            px[static_cast<size_t>(y) * w + x] = a << 24 | c(0) << 16 | c(11) << 8 | c(21);
        }
    return px;
}

// The device-to-texel map of a picture of w x h texels turned by `degrees`, scaled by `scale`
// (and `skew`), its centre at device (cx, cy).
TurnedMap turnedMap(int w, int h, double degrees, double scale, double skew, double cx, double cy) {
    const double r = degrees * kPi / 180, c = std::cos(r), s = std::sin(r);
    // device = R * diag(scale) * shear * (texel - centre) + (cx, cy), inverted.
    const double f00 = scale * c, f01 = scale * (c * skew - s), f10 = scale * s, f11 = scale * (s * skew + c);
    const double det = f00 * f11 - f01 * f10;
    const double i00 = f11 / det, i01 = -f01 / det, i10 = -f10 / det, i11 = f00 / det;
    return {{i00, i01, w / 2.0 - i00 * cx - i01 * cy, i10, i11, h / 2.0 - i10 * cx - i11 * cy}};
}

struct Canvas {
    int w, h;
    std::vector<uint32_t> ours, theirs;
    Canvas(int width, int height, uint32_t background)
        : w(width), h(height), ours(static_cast<size_t>(w) * h), theirs(static_cast<size_t>(w) * h) {
        for (size_t i = 0; i < ours.size(); ++i)
            ours[i] = theirs[i] = (i % 7 == 0) ? 0x80402010u : background;  // some translucent pixels
    }
};

pixman_image_t* bits(std::vector<uint32_t>& px, int w, int h) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, px.data(), w * 4);
}

// What pixman draws for the same map, tint and blend over the box (x0, y0)-(x1, y1).
void pixmanDraw(Canvas& canvas, std::vector<uint32_t>& texels, int tw, int th, const TurnedMap& map, Color4B color,
                bool additive, TurnedClip box) {
    pixman_image_t* dst = bits(canvas.theirs, canvas.w, canvas.h);
    pixman_image_t* src = bits(texels, tw, th);
    pixman_f_transform f;
    pixman_f_transform_init_identity(&f);
    f.m[0][0] = map.m[0], f.m[0][1] = map.m[1], f.m[0][2] = map.m[2];
    f.m[1][0] = map.m[3], f.m[1][1] = map.m[4], f.m[1][2] = map.m[5];
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    auto wide = [](uint32_t c) { return static_cast<uint16_t>(c * 257); };
    auto scale = [&](uint8_t c) { return static_cast<uint32_t>((c * color.a + 127) / 255); };
    const bool white = color.r == 255 && color.g == 255 && color.b == 255;
    pixman_color_t m{wide(scale(color.r)), wide(scale(color.g)), wide(scale(color.b)), wide(color.a)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&m);
    pixman_image_set_component_alpha(mask, !white);
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (additive || white) {
        pixman_image_composite32(additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER, src, mask, dst, box.x0, box.y0, 0, 0,
                                 box.x0, box.y0, w, h);
    } else {
        // A tinted OVER keeps its alpha only through a picture of its own.
        std::vector<uint32_t> temp(static_cast<size_t>(w) * h);
        pixman_image_t* scratch = bits(temp, w, h);
        pixman_image_composite32(PIXMAN_OP_SRC, src, mask, scratch, box.x0, box.y0, 0, 0, 0, 0, w, h);
        pixman_image_composite32(PIXMAN_OP_OVER, scratch, nullptr, dst, 0, 0, 0, 0, box.x0, box.y0, w, h);
        pixman_image_unref(scratch);
    }
    pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

// The first pixel (row-major) where the two canvases differ, or "" when none does.
std::string firstDifference(const Canvas& c) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const size_t i = static_cast<size_t>(y) * c.w + x;
            if (c.ours[i] != c.theirs[i]) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): ours %08x, pixman %08x", x, y, c.ours[i], c.theirs[i]);
                return text;
            }
        }
    return "";
}

struct SamplerCase {
    const char* name;
    int tw, th;
    double degrees, scale, skew, cx, cy;
    Color4B color;
    bool additive;
};

TEST(TurnedSampler, GivesPixmansPixels) {
    const Color4B plain{255, 255, 255, 255};
    const SamplerCase cases[] = {
        {"a slight turn", 23, 17, 1.5, 1.0, 0, 30.3, 29.8, plain, false},
        {"eighth turn, magnified", 12, 20, 45, 2.37, 0, 32, 31.5, plain, false},
        {"obtuse, shrunk", 40, 33, 137, 0.6, 0, 29.1, 33.7, plain, false},
        {"backwards", 31, 9, -10, 1.5, 0, 31, 30, plain, false},
        {"skewed", 18, 18, 20, 1.2, 0.45, 33, 28, plain, false},
        {"near a quarter turn", 16, 25, 89.7, 1.1, 0, 30, 30, plain, false},
        {"one texel high", 20, 1, 33, 3, 0, 32, 32, plain, false},
        {"over the target's corner", 30, 30, 25, 1.8, 0, 2, 60, plain, false},
        {"faded", 21, 14, 63, 1.3, 0, 31, 31, {255, 255, 255, 100}, false},
        {"tinted and faded", 21, 14, 208, 1.7, 0, 31, 31, {250, 120, 10, 190}, false},
        {"additive", 17, 17, 12, 2.0, 0, 30, 33, plain, true},
        {"additive, tinted", 17, 17, 300, 0.8, 0, 30, 33, {40, 200, 255, 222}, true},
    };
    for (const SamplerCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> texels = pattern(c.tw, c.th, static_cast<unsigned>(c.tw * 31 + c.th));
        const TurnedMap map = turnedMap(c.tw, c.th, c.degrees, c.scale, c.skew, c.cx, c.cy);
        Canvas canvas(64, 62, 0xff203040u);
        const TurnedClip whole{0, 0, canvas.w, canvas.h};
        Framebuffer fb(canvas.w, canvas.h);
        std::copy(canvas.ours.begin(), canvas.ours.end(), fb.pixels());
        drawTurnedQuad(fb, TurnedTexels{texels.data(), c.tw, c.tw, c.th}, map, c.color, c.additive, &whole, 1);
        std::copy(fb.pixels(), fb.pixels() + canvas.ours.size(), canvas.ours.begin());
        pixmanDraw(canvas, texels, c.tw, c.th, map, c.color, c.additive, whole);
        EXPECT_EQ(firstDifference(canvas), "");
        EXPECT_NE(canvas.ours, Canvas(64, 62, 0xff203040u).ours) << "nothing was drawn";
    }
}

// A picture in an atlas reads only its own texels (its neighbours are bright), and only the
// clip boxes change.
TEST(TurnedSampler, ReadsOnlyItsTexelsAndDrawsOnlyInItsClips) {
    const int aw = 40, ah = 30;
    std::vector<uint32_t> atlas(static_cast<size_t>(aw) * ah, 0xffffffffu);
    std::vector<uint32_t> picture = pattern(14, 11, 7);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 14; ++x) atlas[static_cast<size_t>(y + 9) * aw + x + 13] = picture[static_cast<size_t>(y) * 14 + x];
    const TurnedMap map = turnedMap(14, 11, 38, 2.2, 0, 30, 31);
    Canvas canvas(64, 64, 0xff000000u);
    const TurnedClip clips[] = {{0, 0, 64, 20}, {10, 30, 40, 64}};
    Framebuffer fb(canvas.w, canvas.h);
    std::copy(canvas.ours.begin(), canvas.ours.end(), fb.pixels());
    drawTurnedQuad(fb, TurnedTexels{atlas.data() + 9 * aw + 13, aw, 14, 11}, map, {255, 255, 255, 255}, false, clips, 2);
    std::copy(fb.pixels(), fb.pixels() + canvas.ours.size(), canvas.ours.begin());
    for (const TurnedClip& clip : clips) pixmanDraw(canvas, picture, 14, 11, map, {255, 255, 255, 255}, false, clip);
    EXPECT_EQ(firstDifference(canvas), "");
    for (uint32_t p : canvas.ours) EXPECT_NE(p, 0xffffffffu) << "a neighbour's texel showed";
    // Between the clips (rows 20 to 29) the quad would have drawn, but nothing changed.
    const Canvas untouched(64, 64, 0xff000000u);
    for (int y = 20; y < 30; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(canvas.ours[static_cast<size_t>(y) * 64 + x], untouched.ours[static_cast<size_t>(y) * 64 + x]) << x << "," << y;
    bool drawnAbove = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 64; ++x) drawnAbove |= canvas.ours[static_cast<size_t>(y) * 64 + x] != untouched.ours[static_cast<size_t>(y) * 64 + x];
    EXPECT_TRUE(drawnAbove);
}

// Where a quad of the renderer (its size its source's, not flipped vertically) reads its
// picture from device pixels, worked out apart from the renderer: texel (u, v) of the picture
// goes to the device mirrored or not, local y up, then through the transform; inverted.
TurnedMap placedMap(const QuadCommand& q, int H) {
    const AffineTransform& t = q.transform;
    const double sw = q.source.size.width, sh = q.source.size.height, mirror = q.flipX ? -1 : 1;
    pixman_f_transform forward, inverse;
    pixman_f_transform_init_identity(&forward);
    forward.m[0][0] = mirror * t.a, forward.m[0][1] = -t.c;
    forward.m[0][2] = (q.flipX ? t.a * sw : 0) + t.c * sh + t.tx;
    forward.m[1][0] = -mirror * t.b, forward.m[1][1] = t.d;
    forward.m[1][2] = H - ((q.flipX ? t.b * sw : 0) + t.d * sh + t.ty);
    EXPECT_TRUE(pixman_f_transform_invert(&inverse, &forward));
    return {{inverse.m[0][0], inverse.m[0][1], inverse.m[0][2], inverse.m[1][0], inverse.m[1][1], inverse.m[1][2]}};
}

// Whether every channel of the two canvases is within one step.
::testing::AssertionResult withinAStep(const Canvas& c) {
    for (size_t i = 0; i < c.ours.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((c.ours[i] >> shift) & 0xFF) - int((c.theirs[i] >> shift) & 0xFF)) > 1)
                return ::testing::AssertionFailure() << "pixel " << i % c.w << ", " << i / c.w << ": ours " << std::hex
                                                     << c.ours[i] << ", pixman " << c.theirs[i];
    return ::testing::AssertionSuccess();
}

// Through the renderer's entry: a turned, mirrored, tinted picture from an atlas, redrawn only
// inside two damage boxes, gives pixman's pixels for the same placement (to a step's rounding
// of the map, which is worked out apart here) and leaves the rest alone.
TEST(TurnedSampler, TurnedQuadsOfTheRendererGivePixmansPixels) {
    const int aw = 50, ah = 40, sx = 17, sy = 11, sw = 21, sh = 15;
    std::vector<uint32_t> atlas(static_cast<size_t>(aw) * ah, 0xffffffffu), picture = pattern(sw, sh, 11);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            atlas[static_cast<size_t>(y + sy) * aw + x + sx] = picture[static_cast<size_t>(y) * sw + x];
    RefPtr<Texture> texture = new Texture();
    texture->autorelease();
    ASSERT_TRUE(texture->initWithPixels(aw, ah, atlas));
    const int W = 64, H = 64;
    const double r = 27 * kPi / 180, k = 1.7;
    QuadCommand q;
    q.texture = texture;
    q.source = Rect(sx, sy, sw, sh);
    q.size = Size(sw, sh);
    q.flipX = true;
    q.color = Color4B(240, 200, 90, 230);
    q.transform = {float(k * std::cos(r)), float(k * std::sin(r)), float(-k * std::sin(r)), float(k * std::cos(r)),
                   30.25f, 12.5f};
    const TurnedMap map = placedMap(q, H);

    Canvas canvas(W, H, 0xff102030u);
    const std::vector<pixman_box32_t> boxes{{0, 0, 64, 30}, {20, 40, 64, 64}};
    test::compositeInsideBoxes(canvas.ours, W, H, q, boxes);
    for (const pixman_box32_t& b : boxes)
        pixmanDraw(canvas, picture, sw, sh, map, q.color, false, TurnedClip{b.x1, b.y1, b.x2, b.y2});

    ASSERT_TRUE(withinAStep(canvas));
    int changed = 0;
    for (size_t i = 0; i < canvas.ours.size(); ++i) changed += canvas.ours[i] != Canvas(W, H, 0xff102030u).ours[i];
    EXPECT_GT(changed, 200);
    // Rows 30 to 39 lie outside the damage, and so do the first 20 columns below them.
    const Canvas untouched(W, H, 0xff102030u);
    for (int y = 30; y < H; ++y)
        for (int x = 0; x < (y < 40 ? W : 20); ++x)
            ASSERT_EQ(canvas.ours[static_cast<size_t>(y) * W + x], untouched.ours[static_cast<size_t>(y) * W + x]) << x << "," << y;
}

// A picture with wide transparent margins is read only where it is not transparent, and what
// that is follows its pixels: changed, they show at once; all cleared, nothing is drawn.
TEST(TurnedSampler, OnlyWhatIsNotTransparentIsReadAsThePictureIsNow) {
    const int pw = 40, ph = 30, W = 64, H = 64;
    std::vector<uint32_t> pixels(static_cast<size_t>(pw) * ph, 0), inner = pattern(16, 12, 5);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) pixels[static_cast<size_t>(y + 8) * pw + x + 12] = inner[static_cast<size_t>(y) * 16 + x];
    RefPtr<Texture> texture = new Texture();
    texture->autorelease();
    ASSERT_TRUE(texture->initWithPixels(pw, ph, pixels));
    QuadCommand q;
    q.texture = texture;
    q.source = Rect(0, 0, pw, ph);
    q.size = Size(pw, ph);
    const double r = -33 * kPi / 180, k = 1.3;
    q.transform = {float(k * std::cos(r)), float(k * std::sin(r)), float(-k * std::sin(r)), float(k * std::cos(r)),
                   9.5f, 38.25f};
    const TurnedMap map = placedMap(q, H);
    struct Step {
        const char* name;
        void (*change)(uint32_t* texels, int pw);
        bool drawn;
    };
    const Step steps[] = {
        {"margins", nullptr, true},
        {"a texel set in the margin", [](uint32_t* t, int w) { t[28 * w + 2] = 0xffff0000u; }, true},
        {"every texel cleared", [](uint32_t* t, int w) { std::fill(t, t + w * 30, 0u); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.change) step.change(texture->pixels(), pw);  // moves the revision on
        std::vector<uint32_t> now(texture->pixels(), texture->pixels() + pixels.size());
        Canvas canvas(W, H, 0xff304050u);
        Framebuffer fb(W, H);
        std::copy(canvas.ours.begin(), canvas.ours.end(), fb.pixels());
        compositeQuad(fb, q);
        std::copy(fb.pixels(), fb.pixels() + canvas.ours.size(), canvas.ours.begin());
        pixmanDraw(canvas, now, pw, ph, map, q.color, false, TurnedClip{0, 0, W, H});
        EXPECT_TRUE(withinAStep(canvas));
        EXPECT_EQ(canvas.ours != Canvas(W, H, 0xff304050u).ours, step.drawn);
    }
}

// Maps that cannot be drawn (NaN, a picture with no texels) draw nothing and do not crash.
TEST(TurnedSampler, UndrawableMapsDrawNothing) {
    std::vector<uint32_t> texels = pattern(8, 8, 3);
    Framebuffer fb(16, 16);
    fb.clear(Color4B(0, 0, 0, 255));
    const std::vector<uint32_t> before(fb.pixels(), fb.pixels() + 256);
    const TurnedClip whole{0, 0, 16, 16}, outside{-50, -50, 80, 80};
    const double nan = std::nan("");
    drawTurnedQuad(fb, TurnedTexels{texels.data(), 8, 8, 8}, TurnedMap{{nan, 0, 0, 0, 1, 0}}, {255, 255, 255, 255},
                   false, &whole, 1);
    drawTurnedQuad(fb, TurnedTexels{texels.data(), 8, 0, 8}, turnedMap(8, 8, 30, 1, 0, 8, 8), {255, 255, 255, 255},
                   false, &whole, 1);
    // Far off: every footprint misses the texels.
    drawTurnedQuad(fb, TurnedTexels{texels.data(), 8, 8, 8}, turnedMap(8, 8, 30, 1, 0, 5e6, -3e7),
                   {255, 255, 255, 255}, false, &outside, 1);
    EXPECT_EQ(std::vector<uint32_t>(fb.pixels(), fb.pixels() + 256), before);
}

}  // namespace
