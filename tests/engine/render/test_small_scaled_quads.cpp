// Small scaled quads along the pixel grid (particles) drawn in one pass give the pixels pixman
// gives for a bilinear source padded at its edges, tinted by a mask (through a picture of its
// own for a tinted OVER): at every scale and mirror, tint, fade and blend, cut by the target
// and by the boxes being redrawn, and reading only their frame of an atlas.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DamagedComposite.h"
#include "RenderTestUtil.h"
#include "render/Renderer.h"
#include "render/ScaledQuads.h"

using namespace qe;

namespace {

// Premultiplied texels: clear, translucent and opaque, noisy and flat, with a frame of other
// texels around them (an atlas) that padding must never read.
std::vector<uint32_t> atlas(int w, int h, unsigned seed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool frame = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            unsigned k = seed + 2654435761u * static_cast<unsigned>(x * 131 + y * 977);
            uint32_t a = frame ? 255 : (x + y) % 5 == 0 ? 0 : x > w / 2 ? 255 : (k >> 8) & 0xFF;
            auto c = [&](int shift) { return frame ? 0xFFu * (shift == 0) : (x > w / 2 ? 0x60 : ((k >> shift) & 0xFF)) * a / 255; };
            px[static_cast<size_t>(y) * w + x] = a << 24 | c(0) << 16 | c(11) << 8 | c(21);
        }
    return px;
}

pixman_image_t* bits(uint32_t* px, int w, int h, int stride) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, px, stride * 4);
}

struct Canvas {
    int w, h;
    std::vector<uint32_t> ours, theirs;
    Canvas(int width, int height) : w(width), h(height), ours(static_cast<size_t>(w) * h) {
        for (size_t i = 0; i < ours.size(); ++i) ours[i] = (i % 7 == 0) ? 0x80402010u : (i % 5 == 0) ? 0xFFF0F0F0u : 0xFF203040u;
        theirs = ours;
    }
    std::string firstDifference() const {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                if (ours[i] != theirs[i]) {
                    char text[96];
                    std::snprintf(text, sizeof text, "(%d, %d): ours %08x, pixman %08x", x, y, ours[i], theirs[i]);
                    return text;
                }
            }
        return "";
    }
};

// pixman's draw of the texels through the map over `box`, inside the clips, as the quads' paths
// ask it: a padded bilinear source, a solid mask of the tint, a scratch picture for a tinted OVER.
void pixmanDraw(Canvas& canvas, const ScaledTexels& t, const ScaledMap& map, Color4B color, bool additive,
                ScaledClip box, const std::vector<ScaledClip>& clips) {
    pixman_image_t* dst = bits(canvas.theirs.data(), canvas.w, canvas.h, canvas.w);
    std::vector<pixman_box32_t> rects;
    for (const ScaledClip& c : clips) rects.push_back({c.x0, c.y0, c.x1, c.y1});
    pixman_region32_t region;
    pixman_region32_init_rects(&region, rects.data(), static_cast<int>(rects.size()));
    pixman_image_set_clip_region32(dst, &region);
    pixman_image_t* src = bits(const_cast<uint32_t*>(t.base), t.width, t.height, t.stride);
    pixman_f_transform f;
    pixman_f_transform_init_identity(&f);
    f.m[0][0] = map.scaleU, f.m[0][2] = map.originU, f.m[1][1] = map.scaleV, f.m[1][2] = map.originV;
    pixman_transform tr;
    pixman_transform_from_pixman_f_transform(&tr, &f);
    pixman_image_set_transform(src, &tr);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    auto wide = [](uint32_t c) { return static_cast<uint16_t>(c * 257); };
    auto scale = [&](uint8_t c) { return static_cast<uint32_t>((c * color.a + 127) / 255); };
    const bool white = color.r == 255 && color.g == 255 && color.b == 255;
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (white && color.a == 255) {
        pixman_image_composite32(additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER, src, nullptr, dst, box.x0, box.y0, 0, 0,
                                 box.x0, box.y0, w, h);
    } else {
        pixman_color_t m = white ? pixman_color_t{0, 0, 0, wide(color.a)}
                                 : pixman_color_t{wide(scale(color.r)), wide(scale(color.g)), wide(scale(color.b)), wide(color.a)};
        pixman_image_t* mask = pixman_image_create_solid_fill(&m);
        pixman_image_set_component_alpha(mask, !white);
        if (additive || white) {
            pixman_image_composite32(additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER, src, mask, dst, box.x0, box.y0, 0, 0,
                                     box.x0, box.y0, w, h);
        } else {
            std::vector<uint32_t> temp(static_cast<size_t>(w) * h);
            pixman_image_t* scratch = bits(temp.data(), w, h, w);
            pixman_image_composite32(PIXMAN_OP_SRC, src, mask, scratch, box.x0, box.y0, 0, 0, 0, 0, w, h);
            pixman_image_composite32(PIXMAN_OP_OVER, scratch, nullptr, dst, 0, 0, 0, 0, box.x0, box.y0, w, h);
            pixman_image_unref(scratch);
        }
        pixman_image_unref(mask);
    }
    pixman_image_unref(src);
    pixman_region32_fini(&region);
    pixman_image_unref(dst);
}

struct QuadCase {
    const char* name;
    int tw, th;             // the frame read, inside an atlas one texel larger on each side
    double sx, sy, x, y;    // device size of a texel (negative mirrors) and the quad's left, top
    Color4B color;
    bool additive;
    bool damage;            // drawn inside two boxes being redrawn, not all of it
};

TEST(SmallScaledQuads, GivePixmansPixels) {
    const Color4B plain{255, 255, 255, 255};
    const QuadCase cases[] = {
        {"magnified, plain", 9, 7, 3.3, 3.3, 5.2, 4.7, plain, false, false},
        {"shrunk, plain", 40, 33, 0.61, 0.61, 7.4, 8.1, plain, false, false},
        {"stretched unevenly", 12, 20, 2.37, 0.83, 3.5, 6.25, plain, false, false},
        {"mirrored across", 16, 11, -2.1, 1.7, 40.3, 3.3, plain, false, false},
        {"mirrored both ways", 13, 13, -1.45, -1.45, 30.6, 29.9, plain, false, false},
        {"one texel high", 20, 1, 2.2, 4.0, 2.1, 10.6, plain, false, false},
        {"one texel wide, faded", 1, 9, 7.5, 2.5, 20.2, 3.3, {255, 255, 255, 140}, false, false},
        {"two texels wide, tinted", 2, 6, 9.1, 3.0, 12.7, 5.5, {120, 255, 200, 230}, false, false},
        {"faded", 21, 14, 1.9, 1.9, 6.6, 5.4, {255, 255, 255, 100}, false, false},
        {"tinted", 21, 14, 1.3, 2.6, 4.2, 3.9, {250, 120, 10, 255}, false, false},
        {"tinted and faded", 15, 15, 2.75, 2.75, 2.3, 1.8, {40, 200, 160, 190}, false, false},
        {"additive", 17, 17, 2.0, 2.0, 9.5, 9.5, plain, true, false},
        {"additive, faded", 17, 17, 1.5, 1.5, 9.3, 9.8, {255, 255, 255, 77}, true, false},
        {"additive, tinted", 17, 12, 0.8, 3.1, 11.1, 2.2, {40, 200, 255, 222}, true, false},
        {"over the target's corner", 30, 30, 1.8, 1.8, -11.3, 40.2, {200, 90, 255, 160}, false, false},
        {"inside boxes being redrawn", 25, 19, 2.1, 2.1, 3.3, 4.4, {255, 170, 60, 210}, false, true},
        {"additive inside boxes", 25, 19, 1.6, 2.2, 8.3, 1.4, {90, 255, 60, 255}, true, true},
    };
    const int W = 64, H = 64;
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int aw = c.tw + 2, ah = c.th + 2;
        std::vector<uint32_t> texels = atlas(aw, ah, static_cast<unsigned>(c.tw * 31 + c.th));
        const ScaledTexels frame{texels.data() + aw + 1, aw, c.tw, c.th};
        // The quad covers [x, x + tw |sx|) x [y, y + th |sy|); a mirror reads from the far side.
        const double w = c.tw * std::fabs(c.sx), h = c.th * std::fabs(c.sy);
        const ScaledMap map{1 / c.sx, c.sx > 0 ? -c.x / c.sx : c.tw - (c.x + w) / c.sx, 1 / c.sy,
                            c.sy > 0 ? -c.y / c.sy : c.th - (c.y + h) / c.sy};
        const ScaledClip box{std::max(0, int(std::ceil(c.x - 0.5))), std::max(0, int(std::ceil(c.y - 0.5))),
                             std::min(W, int(std::ceil(c.x + w - 0.5))), std::min(H, int(std::ceil(c.y + h - 0.5)))};
        std::vector<ScaledClip> clips{box};
        if (c.damage) clips = {{0, 0, 20, 12}, {15, 30, 64, 41}};
        // Ours cut to the quad's box too, as the quads' path does; a clip past the target is cut by it.
        std::vector<ScaledClip> ours;
        for (const ScaledClip& k : clips)
            ours.push_back({std::max(k.x0, box.x0), std::max(k.y0, box.y0), std::min(k.x1, box.x1),
                            std::min(k.y1, box.y1)});
        Canvas canvas(W, H);
        Framebuffer target(W, H);
        std::copy(canvas.ours.begin(), canvas.ours.end(), target.pixels());
        drawScaledQuad(target, frame, map, c.color, c.additive, ours.data(), ours.size());
        std::copy(target.pixels(), target.pixels() + W * H, canvas.ours.begin());
        pixmanDraw(canvas, frame, map, c.color, c.additive, box, clips);
        EXPECT_EQ(canvas.firstDifference(), "");
        EXPECT_NE(canvas.ours, Canvas(W, H).ours) << "nothing was drawn";
    }
}

// Through the renderer's entry: a mirrored, tinted particle from an atlas, redrawn only inside
// two damage boxes, takes the one pass and gives pixman's pixels for the same placement, and
// leaves the rest alone.
TEST(SmallScaledQuads, ParticlesOfTheRendererGivePixmansPixels) {
    const int aw = 50, ah = 40, sx = 17, sy = 11, sw = 21, sh = 15;
    std::vector<uint32_t> pixels = atlas(aw, ah, 5);
    RefPtr<Texture> texture = new Texture();
    texture->autorelease();
    ASSERT_TRUE(texture->initWithPixels(aw, ah, pixels));
    const int W = 64, H = 64;
    const double k = 2.5, tx = 6.25, ty = 10.75;
    struct Variant {
        const char* name;
        bool flipX, additive;
        Color4B color;
    };
    for (const Variant& v : {Variant{"mirrored, tinted", true, false, {240, 200, 90, 230}},
                             Variant{"faded, additive", false, true, {255, 255, 255, 150}}}) {
        SCOPED_TRACE(v.name);
        QuadCommand q;
        q.texture = texture;
        q.source = Rect(sx, sy, sw, sh);
        q.size = Size(sw, sh);
        q.flipX = v.flipX;
        q.additive = v.additive;
        q.color = v.color;
        q.transform = {float(k), 0, 0, float(k), float(tx), float(ty)};
        // Device X = tx + k lx, Y = H - ty - k ly; the frame's rows run down from its top.
        const ScaledMap map{v.flipX ? -1 / k : 1 / k, v.flipX ? sw + tx / k : -tx / k, 1 / k, sh - (H - ty) / k};
        const ScaledClip box{int(std::ceil(tx - 0.5)), int(std::ceil(H - ty - sh * k - 0.5)),
                             int(std::ceil(tx + sw * k - 0.5)), int(std::ceil(H - ty - 0.5))};

        Canvas canvas(W, H);
        test::compositeInsideBoxes(canvas.ours, W, H, q, {{0, 0, 64, 30}, {20, 40, 64, 64}});
        const ScaledTexels frame{pixels.data() + sy * aw + sx, aw, sw, sh};
        pixmanDraw(canvas, frame, map, q.color, q.additive, box, {{0, 0, 64, 30}, {20, 40, 64, 64}});
        EXPECT_EQ(canvas.firstDifference(), "");
        // Rows 30 to 39 lie outside the damage, and so do the first 20 columns below them.
        const Canvas untouched(W, H);
        int changed = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const size_t i = static_cast<size_t>(y) * W + x;
                changed += canvas.ours[i] != untouched.ours[i];
                if (y >= 30 && x < (y < 40 ? W : 20)) {
                    ASSERT_EQ(canvas.ours[i], untouched.ours[i]) << x << "," << y;
                }
            }
        EXPECT_GT(changed, 500);
    }
}

// A clip reaching past the target draws what lies on it and nothing past its edges.
TEST(SmallScaledQuads, ClipsPastTheTargetAreCutByIt) {
    std::vector<uint32_t> texels = atlas(10, 10, 7);
    const ScaledTexels t{texels.data(), 10, 10, 10};
    Framebuffer target(16, 16);
    target.clear(Color4B(0, 0, 0, 0));
    const ScaledClip clip{-40, -40, 400, 400};
    drawScaledQuad(target, t, ScaledMap{0.5, 0, 0.5, 0}, Color4B(255, 255, 255, 255), false, &clip, 1);
    // The corner pixel reads before the first texel: padded to it. The rest of the target is
    // drawn, from the texels' first half.
    EXPECT_EQ(target.pixels()[0], texels[0]);
    for (int i = 0; i < 16 * 16; ++i) ASSERT_NE(target.pixels()[i], 0u) << "pixel " << i;
}

}  // namespace
