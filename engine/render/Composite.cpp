// Compositing of queued commands into a framebuffer with pixman.
//
// Conventions. World units are framebuffer pixels, y up. The device space handed to pixman is
// the framebuffer's own: X = world x, Y = height - world y, so pixel (column i, row r) covers
// world [i, i+1) x [height-1-r, height-r) and its centre is world (i + 0.5, height - r - 0.5).
// pixman samples a source at the destination pixel centre pushed through the image transform, so
// every transform below maps continuous device coordinates to continuous texel coordinates.
// Axis-aligned quads cover the pixels whose centres lie inside them (hard edges); rotated or
// skewed quads cover their bounding box with the source clamped to transparent outside, so
// bilinear filtering softens their edges by half a texel.
#include <pixman.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/Texture.h"
#include "render/PictureSpans.h"
#include "render/MeshRows.h"
#include "render/Renderer.h"
#include "render/ScaledPictures.h"
#include "render/ScaledQuads.h"
#include "render/TurnedQuads.h"

namespace qe {
namespace {

// Device-to-texel map: u = m[0] X + m[1] Y + m[2], v = m[3] X + m[4] Y + m[5].
struct Map {
    double m[6];
    void apply(double x, double y, double& u, double& v) const {
        u = m[0] * x + m[1] * y + m[2];
        v = m[3] * x + m[4] * y + m[5];
    }
};

struct Box {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

constexpr double kEps = 1e-6;

bool near(double a, double b) { return std::fabs(a - b) < kEps; }
bool nearInteger(double a) { return near(a, std::round(a)); }
// Pixel coordinates from doubles that may be huge (a vast layer) or NaN: clamped, never UB.
int pixelFloor(double a) { return a != a ? 0 : static_cast<int>(std::clamp(std::floor(a), -1e9, 1e9)); }
int pixelCeil(double a) { return a != a ? 0 : static_cast<int>(std::clamp(std::ceil(a), -1e9, 1e9)); }

pixman_color_t pixmanColor(uint32_t argb) {
    auto wide = [](uint32_t c) { return static_cast<uint16_t>(c * 257); };
    return {wide((argb >> 16) & 0xFF), wide((argb >> 8) & 0xFF), wide(argb & 0xFF), wide(argb >> 24)};
}

// Owns one pixman image for the length of a call.
struct Pic {
    pixman_image_t* p = nullptr;
    explicit Pic(pixman_image_t* image) : p(image) {}
    Pic(const Pic&) = delete;
    Pic& operator=(const Pic&) = delete;
    ~Pic() {
        if (p) pixman_image_unref(p);
    }
};

pixman_image_t* wrap(Framebuffer& target) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, target.width(), target.height(), target.pixels(),
                                    target.width() * 4);
}

pixman_image_t* solid(uint32_t argb) {
    pixman_color_t c = pixmanColor(argb);
    return pixman_image_create_solid_fill(&c);
}

// A mask that multiplies each channel of the source: rgb by tint * opacity, alpha by opacity.
pixman_image_t* tintMask(Color4B color) {
    auto scale = [&](uint8_t c) { return static_cast<uint32_t>((c * color.a + 127) / 255); };
    uint32_t argb = (uint32_t(color.a) << 24) | (scale(color.r) << 16) | (scale(color.g) << 8) | scale(color.b);
    pixman_image_t* mask = solid(argb);
    pixman_image_set_component_alpha(mask, 1);
    return mask;
}

void setTransform(pixman_image_t* image, const Map& map) {
    pixman_f_transform f;
    pixman_f_transform_init_identity(&f);
    f.m[0][0] = map.m[0]; f.m[0][1] = map.m[1]; f.m[0][2] = map.m[2];
    f.m[1][0] = map.m[3]; f.m[1][1] = map.m[4]; f.m[1][2] = map.m[5];
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(image, &t);
}

Box clipTo(Box b, const Framebuffer& target) {
    return {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, target.width()), std::min(b.y1, target.height())};
}

// A scratch picture of w x h over the caller's reusable pixels.
pixman_image_t* scratchPicture(CompositeScratch& scratch, int w, int h) {
    const size_t count = static_cast<size_t>(w) * h;
    if (scratch.pixels.size() < count) scratch.pixels.resize(count);
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, scratch.pixels.data(), w * 4);
}

// Draws `src` over `box` of the target, the box's corner read at (sx, sy) of the source (the
// box's own corner for a source transformed to device space): tinted and faded by `color`.
// pixman has no per-channel multiply that keeps OVER's alpha, so a tinted OVER goes through a
// scratch picture: scratch = src x tint (SRC), then scratch OVER target (an untransformed copy).
// An opaque source drawn plain replaces what is under it: a copy, not a blend.
void compositeSource(pixman_image_t* dst, pixman_image_t* src, Box box, int sx, int sy, Color4B color,
                     bool additive, bool opaque, CompositeScratch& scratch) {
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    const pixman_op_t op = additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    const bool white = color.r == 255 && color.g == 255 && color.b == 255;
    if (white && color.a == 255) {
        pixman_image_composite32(opaque && !additive ? PIXMAN_OP_SRC : op, src, nullptr, dst, sx, sy, 0, 0, box.x0,
                                 box.y0, w, h);
    } else if (white) {
        Pic mask(solid(uint32_t(color.a) << 24));
        pixman_image_composite32(op, src, mask.p, dst, sx, sy, 0, 0, box.x0, box.y0, w, h);
    } else if (additive) {
        // ADD has no alpha term, so the per-channel mask is exact in one step.
        Pic mask(tintMask(color));
        pixman_image_composite32(op, src, mask.p, dst, sx, sy, 0, 0, box.x0, box.y0, w, h);
    } else {
        Pic temp(scratchPicture(scratch, w, h));
        Pic mask(tintMask(color));
        pixman_image_composite32(PIXMAN_OP_SRC, src, mask.p, temp.p, sx, sy, 0, 0, 0, 0, w, h);
        pixman_image_composite32(PIXMAN_OP_OVER, temp.p, nullptr, dst, 0, 0, 0, 0, box.x0, box.y0, w, h);
    }
}

// The texel rectangle a command reads, whole pixels inside the texture.
Box sourceBox(const Texture& texture, const Rect& source) {
    Box b{pixelFloor(source.getMinX() + 1e-3), pixelFloor(source.getMinY() + 1e-3), pixelCeil(source.getMaxX() - 1e-3),
          pixelCeil(source.getMaxY() - 1e-3)};
    b.x0 = std::clamp(b.x0, 0, texture.getPixelsWide());
    b.x1 = std::clamp(b.x1, 0, texture.getPixelsWide());
    b.y0 = std::clamp(b.y0, 0, texture.getPixelsHigh());
    b.y1 = std::clamp(b.y1, 0, texture.getPixelsHigh());
    return b;
}

// A pixman view of part of a texture (no copy: the texture is only read).
pixman_image_t* view(const Texture& texture, Box b) {
    auto* bits = const_cast<uint32_t*>(texture.pixels()) + static_cast<size_t>(b.y0) * texture.getPixelsWide() + b.x0;
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, b.x1 - b.x0, b.y1 - b.y0, bits, texture.getPixelsWide() * 4);
}

// A convex polygon cut to a guard box a little larger than the target, as a fan of triangles in
// pixman's 16.16 fixed point (which cannot hold coordinates of vast layers). Returns the count.
int clippedFan(const double* x, const double* y, int n, const Framebuffer& target, pixman_triangle_t* out) {
    constexpr int kMax = 4 + 4;  // a convex quad cut by four lines gains at most four corners
    double px[kMax * 2], py[kMax * 2], qx[kMax * 2], qy[kMax * 2];
    int count = n;
    for (int i = 0; i < n; ++i) px[i] = x[i], py[i] = y[i];
    const double guard = 64;
    const double lo[2] = {-guard, -guard}, hi[2] = {target.width() + guard, target.height() + guard};
    for (int edge = 0; edge < 4 && count > 0; ++edge) {
        const int axis = edge & 1;
        const bool upper = edge >= 2;
        const double bound = upper ? hi[axis] : lo[axis];
        auto inside = [&](int i) { double c = axis ? py[i] : px[i]; return upper ? c <= bound : c >= bound; };
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const bool in = inside(i), nextIn = inside(j);
            if (in) qx[kept] = px[i], qy[kept] = py[i], ++kept;
            if (in != nextIn) {
                double ci = axis ? py[i] : px[i], cj = axis ? py[j] : px[j];
                double t = (bound - ci) / (cj - ci);
                qx[kept] = px[i] + (px[j] - px[i]) * t;
                qy[kept] = py[i] + (py[j] - py[i]) * t;
                ++kept;
            }
        }
        count = std::min(kept, kMax);
        for (int i = 0; i < count; ++i) px[i] = qx[i], py[i] = qy[i];
    }
    auto pt = [&](int i) { return pixman_point_fixed_t{pixman_double_to_fixed(px[i]), pixman_double_to_fixed(py[i])}; };
    int tris = 0;
    for (int i = 1; i + 1 < count; ++i) out[tris++] = {pt(0), pt(i), pt(i + 1)};
    return tris;
}

// Where a quad lands on the target: its device corners and the pixels it may cover.
struct Placement {
    double dx[4], dy[4];
    double det;        // of the quad's transform; the quad is flat when it is 0
    bool axisAligned;  // edges along the pixel grid (whole quarter turns and mirrors included)
    Box box;           // covered pixels, clipped to the target
    Box draw;          // the part of `box` to draw now (inside the damage being redrawn)
};

// Stage 1: the device corners of the local quad (0,0), (w,0), (w,h), (0,h) and the box they
// cover. False when nothing of the quad reaches the target.
bool place(const Framebuffer& target, const QuadCommand& cmd, Placement& at) {
    const AffineTransform& t = cmd.transform;
    const double H = target.height();
    const double lx[4] = {0, cmd.size.width, cmd.size.width, 0};
    const double ly[4] = {0, 0, cmd.size.height, cmd.size.height};
    for (int i = 0; i < 4; ++i) {
        at.dx[i] = t.a * lx[i] + t.c * ly[i] + t.tx;
        at.dy[i] = H - (t.b * lx[i] + t.d * ly[i] + t.ty);
    }
    const double minX = *std::min_element(at.dx, at.dx + 4), maxX = *std::max_element(at.dx, at.dx + 4);
    const double minY = *std::min_element(at.dy, at.dy + 4), maxY = *std::max_element(at.dy, at.dy + 4);
    at.det = double(t.a) * t.d - double(t.b) * t.c;
    if (std::fabs(at.det) < 1e-12) return false;
    // Rotations by whole quarter turns come with float noise in the zero terms.
    const double scale = std::max({std::fabs(t.a), std::fabs(t.b), std::fabs(t.c), std::fabs(t.d)});
    auto zero = [&](float e) { return std::fabs(e) <= 1e-6 * scale; };
    at.axisAligned = (zero(t.b) && zero(t.c)) || (zero(t.a) && zero(t.d));
    // Axis-aligned: pixels whose centres are inside. Otherwise: every pixel touched.
    Box box = at.axisAligned
                  ? Box{pixelCeil(minX - 0.5), pixelCeil(minY - 0.5), pixelCeil(maxX - 0.5), pixelCeil(maxY - 0.5)}
                  : Box{pixelFloor(minX), pixelFloor(minY), pixelCeil(maxX), pixelCeil(maxY)};
    if (maxX < 0 || maxY < 0 || minX > target.width() || minY > target.height()) return false;
    at.box = clipTo(box, target);
    at.draw = at.box;
    return !at.box.empty();
}

Box intersect(Box a, Box b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Limits drawing to the damage being redrawn, when there is one: the destination's clip and the
// box of the command. False when the command lies outside it.
bool clipToDamage(pixman_image_t* dst, const CompositeScratch& scratch, Box& box) {
    if (!scratch.damage) return true;
    const DamageBox& d = scratch.damageExtents;
    box = intersect(box, Box{d.x0, d.y0, d.x1, d.y1});
    if (box.empty()) return false;
    pixman_image_set_clip_region32(dst, const_cast<pixman_region32_t*>(scratch.damage));
    return true;
}

// Stage 2, without a texture: a solid fill of the box, or of the turned quad's triangles.
void fillSolid(pixman_image_t* dst, const Framebuffer& target, const QuadCommand& cmd, const Placement& at) {
    const pixman_op_t op = cmd.additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    Pic src(solid(premultiply(cmd.color.r, cmd.color.g, cmd.color.b, cmd.color.a)));
    if (at.axisAligned) {
        pixman_op_t fillOp = (!cmd.additive && cmd.color.a == 255) ? PIXMAN_OP_SRC : op;
        pixman_image_composite32(fillOp, src.p, nullptr, dst, 0, 0, 0, 0, at.draw.x0, at.draw.y0,
                                 at.draw.x1 - at.draw.x0, at.draw.y1 - at.draw.y0);
        return;
    }
    pixman_triangle_t tris[8];
    int n = clippedFan(at.dx, at.dy, 4, target, tris);
    if (n > 0) pixman_composite_triangles(op, src.p, dst, PIXMAN_a8, 0, 0, 0, 0, n, tris);
}

// Stage 3: device -> world -> local (inverse transform) -> texel inside the source view `sb`.
Map textureMap(const QuadCommand& cmd, const Placement& at, Box sb, double H) {
    const AffineTransform& t = cmd.transform;
    const double det = at.det;
    const double ia = t.d / det, ib = -t.b / det, ic = -t.c / det, id = t.a / det;
    const double itx = -(ia * t.tx + ic * t.ty), ity = -(ib * t.tx + id * t.ty);
    // local x,y (world y up) from device X,Y: world = (X, H - Y).
    const double lX[3] = {ia, -ic, ic * H + itx};  // lx = lX0 X + lX1 Y + lX2
    const double lY[3] = {ib, -id, id * H + ity};
    const double su = cmd.source.size.width / cmd.size.width, sv = cmd.source.size.height / cmd.size.height;
    // u = sx + lx su (or sx + sw - lx su when flipped); v = sy + sh - ly sv (or sy + ly sv when flipped).
    const double uScale = cmd.flipX ? -su : su;
    const double uOff = (cmd.flipX ? cmd.source.getMaxX() : cmd.source.getMinX()) - sb.x0;
    const double vScale = cmd.flipY ? sv : -sv;
    const double vOff = (cmd.flipY ? cmd.source.getMinY() : cmd.source.getMaxY()) - sb.y0;
    return Map{{uScale * lX[0], uScale * lX[1], uScale * lX[2] + uOff, vScale * lY[0], vScale * lY[1],
                vScale * lY[2] + vOff}};
}

// Whole-texel moves and mirrors sample texel centres exactly: nearest keeps them exact.
bool samplesTexelCentres(const Map& map) {
    auto unitOrZero = [](double a) { return near(a, 0) || near(std::fabs(a), 1); };
    double cu, cv;
    map.apply(0.5, 0.5, cu, cv);
    return unitOrZero(map.m[0]) && unitOrZero(map.m[1]) && unitOrZero(map.m[3]) && unitOrZero(map.m[4]) &&
           nearInteger(cu - 0.5) && nearInteger(cv - 0.5);
}

// Stage 4: a plain whole-pixel offset, untinted or additive, needs no transform at all, so
// pixman takes its fastest copies. False when the quad is not such a copy.
bool copyPlainOffset(pixman_image_t* dst, pixman_image_t* src, const QuadCommand& cmd, const Placement& at,
                     const Map& map) {
    if (!(near(map.m[0], 1) && near(map.m[4], 1) && near(map.m[1], 0) && near(map.m[3], 0))) return false;
    const bool white = cmd.color.r == 255 && cmd.color.g == 255 && cmd.color.b == 255;
    if (!white && !cmd.additive) return false;
    const int ox = static_cast<int>(std::lround(map.m[2])), oy = static_cast<int>(std::lround(map.m[5]));
    const Box& box = at.draw;
    const bool plain = white && cmd.color.a == 255;
    Pic mask(plain ? nullptr : white ? solid(uint32_t(cmd.color.a) << 24) : tintMask(cmd.color));
    const pixman_op_t op = cmd.additive ? PIXMAN_OP_ADD
                           : plain && cmd.texture->isOpaque() ? PIXMAN_OP_SRC
                                                              : PIXMAN_OP_OVER;
    pixman_image_composite32(op, src, mask.p, dst, box.x0 + ox, box.y0 + oy, 0, 0, box.x0, box.y0,
                             box.x1 - box.x0, box.y1 - box.y0);
    return true;
}

// The texels a draw reads: a rectangle of a texture, samples clamped to its edges.
struct Texels {
    const uint32_t* base;
    int stride, width, height;
};

Texels texelsOf(const Texture& texture, Box b) {
    return {texture.pixels() + static_cast<size_t>(b.y0) * texture.getPixelsWide() + b.x0, texture.getPixelsWide(),
            b.x1 - b.x0, b.y1 - b.y0};
}

// Where a draw of our own may write: `within`, cut to each box of the damage being redrawn.
std::vector<Box> drawBoxes(const CompositeScratch& scratch, Box within) {
    std::vector<Box> boxes;
    if (!scratch.damage) {
        if (!within.empty()) boxes.push_back(within);
        return boxes;
    }
    int n = 0;
    const pixman_box32_t* rects = pixman_region32_rectangles(const_cast<pixman_region32_t*>(scratch.damage), &n);
    // Bands run down the target: those above the box end before it, those below start after.
    const pixman_box32_t* first =
        std::partition_point(rects, rects + n, [&](const pixman_box32_t& r) { return r.y2 <= within.y0; });
    for (int i = static_cast<int>(first - rects); i < n; ++i) {
        if (rects[i].y1 >= within.y1) break;
        Box b = intersect(within, Box{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
        if (!b.empty()) boxes.push_back(b);
    }
    return boxes;
}

// Stage 5, a turned or skewed quad: our own sampler over its box (cut to the damage), reading
// only the texels of its source rectangle, transparent outside them, which shapes its edges
// (and only the part of them that is not transparent, which gives the same pixels).
void drawTurned(Framebuffer& target, const Texture& texture, Box sb, const Map& map, const QuadCommand& cmd,
                const Placement& at, const CompositeScratch& scratch) {
    const Texels t = texelsOf(texture, sb);
    const TurnedTexels visible =
        visiblePart(TurnedTexels{t.base, t.stride, t.width, t.height}, texture.identity(), texture.revision(), sb.x0, sb.y0);
    if (visible.width <= 0) return;
    const std::vector<Box> boxes = drawBoxes(scratch, at.draw);
    std::vector<TurnedClip> clips;
    clips.reserve(boxes.size());
    for (const Box& b : boxes) clips.push_back({b.x0, b.y0, b.x1, b.y1});
    drawTurnedQuad(target, visible, TurnedMap{{map.m[0], map.m[1], map.m[2], map.m[3], map.m[4], map.m[5]}},
                   cmd.color, cmd.additive, clips.data(), clips.size());
}

// One textured triangle straight into the target, inside `clip`: the pixels whose centres lie in
// it (an edge shared by two triangles gives its pixels to exactly one of them, so meshes have
// no seams and no pixel blended twice), each a bilinear sample of the texture (clamped at its
// edges) at the pixel centre pushed through `map`, multiplied by the colour and blended.
void rasterTriangle(Framebuffer& target, const Texels& texels, const double (&px)[3], const double (&py)[3],
                    const Map& map, Color4B color, bool additive, Box clip) {
    double x[3] = {px[0], px[1], px[2]}, y[3] = {py[0], py[1], py[2]};
    if ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]) < 0) {
        std::swap(x[1], x[2]);
        std::swap(y[1], y[2]);
    }
    Box box{pixelFloor(std::min({x[0], x[1], x[2]})), pixelFloor(std::min({y[0], y[1], y[2]})),
            pixelCeil(std::max({x[0], x[1], x[2]})), pixelCeil(std::max({y[0], y[1], y[2]}))};
    box = intersect(box, clip);
    if (box.empty()) return;
    // Edge i runs from corner i to i + 1; inside is E = a X + b Y + c >= 0 on every edge.
    double a[3], b[3], c[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        a[i] = y[i] - y[j];
        b[i] = x[j] - x[i];
        c[i] = x[i] * y[j] - x[j] * y[i];
    }
    const int tw = texels.width, th = texels.height;
    const MeshTexels rows{texels.base, texels.stride, tw, th};
    // 16.16 fixed point along a row (far-off texels clamp to the edge anyway).
    auto toFixed = [](double a) { return static_cast<int64_t>(std::llround(std::clamp(a, -1e9, 1e9) * 65536.0)); };
    const int64_t dU = toFixed(map.m[0]), dV = toFixed(map.m[3]);
    uint32_t* out = target.pixels();
    const int stride = target.width();
    for (int row = box.y0; row < box.y1; ++row) {
        const double Y = row + 0.5;
        double lo = box.x0 + 0.5, hi = box.x1 - 0.5;
        bool empty = false;
        for (int i = 0; i < 3 && !empty; ++i) {
            const double rest = b[i] * Y + c[i];
            if (a[i] > 0) lo = std::max(lo, -rest / a[i]);
            else if (a[i] < 0) hi = std::min(hi, -rest / a[i] - 1e-9);  // the far edge is not ours
            else empty = rest < 0 || (rest == 0 && b[i] < 0);
        }
        if (empty) continue;
        const int x0 = std::max(box.x0, pixelCeil(lo - 0.5)), x1 = std::min(box.x1 - 1, pixelFloor(hi - 0.5));
        if (x0 > x1) continue;
        double u, v;
        map.apply(x0 + 0.5, Y, u, v);
        const int64_t U = toFixed(u - 0.5), V = toFixed(v - 0.5);
        // The samples move linearly along the row: when both ends read inside the texels, every
        // sample between does, and needs no clamping.
        const int64_t lastU = U + dU * (x1 - x0), lastV = V + dV * (x1 - x0);
        auto within = [](int64_t a, int64_t b, int size) {
            return std::min(a, b) >= 0 && (std::max(a, b) >> 16) <= size - 2;
        };
        const MeshSpan span{U, V, dU, dV, within(U, lastU, tw) && within(V, lastV, th)};
        drawMeshRow(out + static_cast<size_t>(row) * stride + x0, x1 - x0 + 1, span, rows, color, additive);
    }
}

// pixman's own 16.16 fixed point, in which it steps through the source.
int64_t fixed(double a) { return static_cast<int64_t>(std::llround(std::clamp(a, -1e12, 1e12) * 65536.0)); }

// Quads of at most this many pixels are not drawn from results of another phase when they move.
constexpr long kSmallScaled = 128 * 128;

// The resampled picture a scaled quad along the pixel grid would be drawn from.
ScaledPictures::Draw scaledDraw(const Framebuffer& target, const QuadCommand& cmd, const Placement& at, const Map& map,
                                Box sb) {
    ScaledPictures::Draw draw;
    draw.key = {cmd.texture->identity(), cmd.texture->revision(), sb.x0, sb.y0, sb.x1, sb.y1, fixed(map.m[0]),
                fixed(map.m[4])};
    draw.scaleU = map.m[0];
    draw.scaleV = map.m[4];
    draw.originU = map.m[2];
    draw.originV = map.m[5];
    draw.visible = {at.box.x0, at.box.y0, at.box.x1, at.box.y1};
    const double minX = *std::min_element(at.dx, at.dx + 4), maxX = *std::max_element(at.dx, at.dx + 4);
    const double minY = *std::min_element(at.dy, at.dy + 4), maxY = *std::max_element(at.dy, at.dy + 4);
    draw.whole = {pixelCeil(minX - 0.5), pixelCeil(minY - 0.5), pixelCeil(maxX - 0.5), pixelCeil(maxY - 0.5)};
    // A moving picture's result reaches half a target past each side at most.
    const int W = target.width(), H = target.height();
    draw.window = {-W / 2, -H / 2, W + W / 2, H + H / 2};
    draw.clip = {0, 0, W, H};
    // Small moving quads (particles, many of one size) are drawn directly: cheaper than a
    // result for each place one of them needs.
    draw.shiftable = long(draw.whole.x1 - draw.whole.x0) * (draw.whole.y1 - draw.whole.y0) > kSmallScaled;
    return draw;
}

// A draw of another phase covers the pixels its picture's draw covered, moved: that with the
// picture and the move is where it shows, whatever the sub-pixel place the command asks for.
ScaledPlacement placementOf(const ScaledPictures::Found& found, const QuadCommand& cmd, const Placement& at,
                            const Framebuffer& target) {
    const ScaledPictures::Rect& w = found.picture->whole;
    const Box moved{w.x0 + found.dx, w.y0 + found.dy, w.x1 + found.dx, w.y1 + found.dy};
    const Box box = found.exact ? at.box : clipTo(moved, target);
    return {found.picture->serial, found.dx, found.dy, found.exact, {box.x0, box.y0, box.x1, box.y1}, cmd.color,
            cmd.additive};
}

// Stage 6, a scaled quad along the pixel grid: drawn from a resampled picture when there is one
// (made now when the same draw was seen the frame before). A still quad's picture is sampled at
// the very texel positions a direct draw uses, so the copy gives the direct draw's pixels; a
// moving one's is of another phase, moved by whole pixels (within half a pixel of the quad).
// Says how it was drawn in `scratch.placed`. False when the quad is to be drawn
// directly.
bool drawScaled(Framebuffer& target, pixman_image_t* dst, pixman_image_t* src, const QuadCommand& cmd,
                const Placement& at, const Map& map, Box sb, CompositeScratch& scratch) {
    if (!scratch.scaled || !near(map.m[1], 0) || !near(map.m[3], 0)) return false;
    ScaledPictures::Draw draw = scaledDraw(target, cmd, at, map, sb);
    if (scratch.unshifted) draw.shiftable = false;
    if (scratch.damage) {
        const DamageBox& d = scratch.damageExtents;
        const Box clip = clipTo(Box{d.x0, d.y0, d.x1, d.y1}, target);
        draw.clip = {clip.x0, clip.y0, clip.x1, clip.y1};
    }
    const ScaledPictures::Found found =
        scratch.scaled->find(draw, {at.draw.x0, at.draw.y0, at.draw.x1, at.draw.y1}, scratch.pinned);
    ScaledPictures::Picture* picture = found.picture;
    if (!picture) return false;
    if (scratch.placed) *scratch.placed = placementOf(found, cmd, at, target);
    const Box box{found.box.x0, found.box.y0, found.box.x1, found.box.y1};
    if (box.empty()) return true;
    Pic cached(pixman_image_create_bits(PIXMAN_a8r8g8b8, picture->width, picture->height, picture->pixels.get(),
                                        picture->width * 4));
    if (found.fresh) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, cached.p, picture->x0, picture->y0, 0, 0, 0, 0,
                                 picture->width, picture->height);
        picture->opaque = cmd.texture->isOpaque();
    }
    const int sx = box.x0 - found.dx - picture->x0, sy = box.y0 - found.dy - picture->y0;
    const Color4B c = cmd.color;
    // Its blocks are sorted when it is next drawn: the frame that made it has paid enough.
    if (!found.fresh && !picture->opaque && !cmd.additive && c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255) {
        if (picture->blocks.empty()) picture->blocks = sortBlocks(picture->pixels.get(), picture->width, picture->height);
        // Plain OVER: what the picture leaves clear is not read at all.
        for (const Box& b : drawBoxes(scratch, box))
            drawOverBySpans(target.pixels(), target.width(), picture->pixels.get(), picture->width, picture->blocks,
                            sx + b.x0 - box.x0, sy + b.y0 - box.y0, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        return true;
    }
    compositeSource(dst, cached.p, box, sx, sy, c, cmd.additive, picture->opaque, scratch);
    return true;
}

// Stage 7, a small scaled quad along the pixel grid drawn directly (a particle): sampled,
// tinted and blended in one pass of our own rather than pixman's set-up, and its scratch
// picture and second composite for a tint. False when the quad is not such a quad.
bool drawSmallScaled(Framebuffer& target, const Texture& texture, Box sb, const Map& map, const QuadCommand& cmd,
                     const Placement& at, const CompositeScratch& scratch) {
    if (!near(map.m[1], 0) || !near(map.m[3], 0)) return false;
    const long area = long(at.box.x1 - at.box.x0) * (at.box.y1 - at.box.y0);
    if (area > kSmallScaled) return false;
    // pixman draws a plain quad in one step of its own as fast (a tinted OVER it draws in two).
    const Color4B c = cmd.color;
    if (c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255) return false;
    const Texels t = texelsOf(texture, sb);
    const ScaledTexels texels{t.base, t.stride, t.width, t.height};
    const ScaledMap scaled{map.m[0], map.m[2], map.m[4], map.m[5]};
    // Most frames are drawn whole: one clip, and nothing allocated for each of many particles.
    if (!scratch.damage) {
        const ScaledClip clip{at.draw.x0, at.draw.y0, at.draw.x1, at.draw.y1};
        drawScaledQuad(target, texels, scaled, cmd.color, cmd.additive, &clip, 1);
        return true;
    }
    const std::vector<Box> boxes = drawBoxes(scratch, at.draw);
    std::vector<ScaledClip> clips;
    clips.reserve(boxes.size());
    for (const Box& b : boxes) clips.push_back({b.x0, b.y0, b.x1, b.y1});
    drawScaledQuad(target, texels, scaled, cmd.color, cmd.additive, clips.data(), clips.size());
    return true;
}

}  // namespace

DamageBox quadBounds(const Framebuffer& target, const QuadCommand& cmd) {
    Placement at;
    if (target.width() <= 0 || target.height() <= 0 || cmd.size.width <= 0 || cmd.size.height <= 0 ||
        !place(target, cmd, at))
        return {};
    // A filtered edge may reach a pixel past the box.
    const Box b = clipTo(Box{at.box.x0 - 1, at.box.y0 - 1, at.box.x1 + 1, at.box.y1 + 1}, target);
    return {b.x0, b.y0, b.x1, b.y1};
}

DamageBox meshBounds(const Framebuffer& target, const MeshCommand& cmd) {
    if (target.width() <= 0 || target.height() <= 0 || cmd.vertices.empty()) return {};
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    const double H = target.height();
    for (uint16_t index : cmd.indices) {
        if (index >= cmd.vertices.size()) continue;
        const Vec2& p = cmd.vertices[index].position;
        x0 = std::min(x0, double(p.x));
        x1 = std::max(x1, double(p.x));
        y0 = std::min(y0, H - p.y);
        y1 = std::max(y1, H - p.y);
    }
    if (x0 > x1) return {};
    const Box b = clipTo(Box{pixelFloor(x0) - 1, pixelFloor(y0) - 1, pixelCeil(x1) + 1, pixelCeil(y1) + 1}, target);
    return b.empty() ? DamageBox{} : DamageBox{b.x0, b.y0, b.x1, b.y1};
}

bool coversTarget(const Framebuffer& target, const QuadCommand& cmd) {
    if (target.width() <= 0 || target.height() <= 0 || cmd.color.a != 255 || cmd.additive) return false;
    if (cmd.size.width <= 0 || cmd.size.height <= 0) return false;
    if (cmd.texture && (cmd.source.size.width <= 0 || cmd.source.size.height <= 0)) return false;
    if (cmd.texture && sourceBox(*cmd.texture, cmd.source).empty()) return false;
    Placement at;
    if (!place(target, cmd, at) || !at.axisAligned) return false;
    if (at.box.x0 != 0 || at.box.y0 != 0 || at.box.x1 != target.width() || at.box.y1 != target.height()) return false;
    return !cmd.texture || cmd.texture->isOpaque();  // last: it may read every texel
}

namespace {

// Where a quad lands; false when it draws nothing.
bool placeCommand(const Framebuffer& target, const QuadCommand& cmd, Placement& at) {
    if (target.width() <= 0 || target.height() <= 0 || cmd.color.a == 0) return false;
    if (cmd.size.width <= 0 || cmd.size.height <= 0) return false;
    if (cmd.texture && (cmd.texture->empty() || cmd.source.size.width <= 0 || cmd.source.size.height <= 0)) return false;
    return place(target, cmd, at);
}

// The texels a placed quad with a texture reads, and how; false when it reads none.
bool texelsRead(const Framebuffer& target, const QuadCommand& cmd, const Placement& at, Box& sb, Map& map) {
    sb = sourceBox(*cmd.texture, cmd.source);
    if (sb.empty()) return false;
    map = textureMap(cmd, at, sb, target.height());
    return true;
}

}  // namespace

ScaledPlacement planScaled(const Framebuffer& target, const QuadCommand& cmd, ScaledPictures& scaled) {
    Placement at;
    Box sb{};
    Map map{};
    // Only what drawScaled() would draw from a result.
    if (!cmd.texture || !placeCommand(target, cmd, at) || !at.axisAligned || !texelsRead(target, cmd, at, sb, map) ||
        samplesTexelCentres(map) || !near(map.m[1], 0) || !near(map.m[3], 0))
        return {};
    const ScaledPictures::Draw draw = scaledDraw(target, cmd, at, map, sb);
    if (!draw.shiftable) return {};
    const ScaledPictures::Found found = scaled.plan(draw, {at.box.x0, at.box.y0, at.box.x1, at.box.y1});
    return found.picture ? placementOf(found, cmd, at, target) : ScaledPlacement{};
}

void compositeQuad(Framebuffer& target, const QuadCommand& cmd, CompositeScratch& scratch) {
    Placement at;
    if (!placeCommand(target, cmd, at)) return;
    Pic dst(wrap(target));
    if (!clipToDamage(dst.p, scratch, at.draw)) return;
    // Drawn now: how, if from a result, drawScaled() says.
    if (scratch.placed) *scratch.placed = {};
    if (!cmd.texture) {
        fillSolid(dst.p, target, cmd, at);
        return;
    }
    Box sb{};
    Map map{};
    if (!texelsRead(target, cmd, at, sb, map)) return;
    const Texture& texture = *cmd.texture;
    if (!at.axisAligned) {
        drawTurned(target, texture, sb, map, cmd, at, scratch);
        return;
    }
    Pic src(view(texture, sb));
    const bool exact = samplesTexelCentres(map);
    if (exact && copyPlainOffset(dst.p, src.p, cmd, at, map)) return;
    setTransform(src.p, map);
    pixman_image_set_filter(src.p, exact ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Axis-aligned quads are cut by the box, so clamping gives hard, GPU-like edges.
    pixman_image_set_repeat(src.p, PIXMAN_REPEAT_PAD);
    if (!exact && drawScaled(target, dst.p, src.p, cmd, at, map, sb, scratch)) return;
    if (!exact && drawSmallScaled(target, texture, sb, map, cmd, at, scratch)) return;
    compositeSource(dst.p, src.p, at.draw, at.draw.x0, at.draw.y0, cmd.color, cmd.additive, texture.isOpaque(),
                    scratch);
}

void compositeQuad(Framebuffer& target, const QuadCommand& cmd) {
    CompositeScratch scratch;
    compositeQuad(target, cmd, scratch);
}

void compositeMesh(Framebuffer& target, const MeshCommand& cmd) {
    CompositeScratch scratch;
    compositeMesh(target, cmd, scratch);
}

namespace {

// Two triangles of a mesh that together make a rectangle along the pixel grid, its texture only
// scaled, moved or mirrored (a grid cell of a flat page, a bone's picture that is not turned):
// the quad that draws the same, so it takes the quads' paths (plain copies, resampled pictures).
bool rectangleQuad(const MeshCommand& cmd, size_t tri, const Map& map, double H, QuadCommand& out) {
    if ((tri + 2) * 3 > cmd.indices.size()) return false;
    if (!near(map.m[1], 0) || !near(map.m[3], 0) || near(map.m[0], 0) || near(map.m[4], 0)) return false;
    const MeshVertex* v[6];
    for (int k = 0; k < 6; ++k) {
        const uint16_t index = cmd.indices[tri * 3 + k];
        if (index >= cmd.vertices.size()) return false;
        v[k] = &cmd.vertices[index];
    }
    if (!(v[0]->color == v[3]->color)) return false;
    double xs[2], ys[2];
    int nx = 0, ny = 0;
    auto add = [](double* list, int& n, double a) {
        for (int i = 0; i < n; ++i)
            if (std::fabs(list[i] - a) < 1e-4) return true;
        if (n == 2) return false;
        list[n++] = a;
        return true;
    };
    for (const MeshVertex* p : v)
        if (!add(xs, nx, p->position.x) || !add(ys, ny, p->position.y)) return false;
    if (nx != 2 || ny != 2) return false;
    // Each triangle takes three corners, and together all four: then the edge they share is a
    // diagonal and they cover the rectangle once.
    auto corner = [&](const MeshVertex* p) {
        return (std::fabs(p->position.x - xs[0]) < 1e-4 ? 0 : 1) + (std::fabs(p->position.y - ys[0]) < 1e-4 ? 0 : 2);
    };
    int first = 0, second = 0;
    for (int k = 0; k < 3; ++k) first |= 1 << corner(v[k]), second |= 1 << corner(v[k + 3]);
    if (__builtin_popcount(first) != 3 || __builtin_popcount(second) != 3 || (first | second) != 15) return false;
    // The second triangle's texels follow the first one's map.
    for (int k = 3; k < 6; ++k) {
        double u, w;
        map.apply(v[k]->position.x, H - v[k]->position.y, u, w);
        if (std::fabs(u - v[k]->uv.x) > 1e-2 || std::fabs(w - v[k]->uv.y) > 1e-2) return false;
    }
    const double x0 = std::min(xs[0], xs[1]), x1 = std::max(xs[0], xs[1]);
    const double y0 = std::min(ys[0], ys[1]), y1 = std::max(ys[0], ys[1]);
    const double uLeft = map.m[0] * x0 + map.m[2], uRight = map.m[0] * x1 + map.m[2];
    const double vTop = map.m[4] * (H - y1) + map.m[5], vBottom = map.m[4] * (H - y0) + map.m[5];
    out = QuadCommand{};
    out.texture = cmd.texture;
    out.source = Rect(static_cast<float>(std::min(uLeft, uRight)), static_cast<float>(std::min(vTop, vBottom)),
                      static_cast<float>(std::fabs(uRight - uLeft)), static_cast<float>(std::fabs(vBottom - vTop)));
    out.size = Size(static_cast<float>(x1 - x0), static_cast<float>(y1 - y0));
    out.transform = AffineTransform::translation(static_cast<float>(x0), static_cast<float>(y0));
    out.flipX = map.m[0] < 0;
    out.flipY = map.m[4] < 0;
    out.color = v[0]->color;
    out.additive = cmd.additive;
    out.globalZ = cmd.globalZ;
    return out.source.size.width > 0 && out.source.size.height > 0;
}

// Triangle `tri` of a mesh: its vertices and device corners; false when an index is out of range.
bool triangleAt(const MeshCommand& cmd, size_t tri, double H, const MeshVertex* (&v)[3], double (&px)[3],
                double (&py)[3]) {
    for (int k = 0; k < 3; ++k) {
        const uint16_t index = cmd.indices[tri * 3 + k];
        if (index >= cmd.vertices.size()) return false;
        v[k] = &cmd.vertices[index];
        px[k] = v[k]->position.x;
        py[k] = H - v[k]->position.y;
    }
    return true;
}

// The device-to-texel map of a triangle with device corners (px, py): false when it is flat.
bool triangleMap(const MeshVertex* const (&v)[3], const double (&px)[3], const double (&py)[3], Map& map) {
    // Device edges P = [p1-p0, p2-p0]; texel edges U likewise; device->uv = U P^-1.
    const double p00 = px[1] - px[0], p01 = px[2] - px[0], p10 = py[1] - py[0], p11 = py[2] - py[0];
    const double det = p00 * p11 - p01 * p10;
    if (std::fabs(det) < 1e-9) return false;
    const double q00 = p11 / det, q01 = -p01 / det, q10 = -p10 / det, q11 = p00 / det;
    const double u00 = v[1]->uv.x - v[0]->uv.x, u01 = v[2]->uv.x - v[0]->uv.x;
    const double u10 = v[1]->uv.y - v[0]->uv.y, u11 = v[2]->uv.y - v[0]->uv.y;
    map.m[0] = u00 * q00 + u01 * q10;
    map.m[1] = u00 * q01 + u01 * q11;
    map.m[3] = u10 * q00 + u11 * q10;
    map.m[4] = u10 * q01 + u11 * q11;
    map.m[2] = v[0]->uv.x - map.m[0] * px[0] - map.m[1] * py[0];
    map.m[5] = v[0]->uv.y - map.m[3] * px[0] - map.m[4] * py[0];
    return true;
}

}  // namespace

ScaledPlacement planScaled(const Framebuffer& target, const MeshCommand& cmd, ScaledPictures& scaled) {
    // A mesh that is one rectangle along the pixel grid (a bone's picture) is drawn as its quad.
    if (target.width() <= 0 || target.height() <= 0 || !cmd.texture || cmd.texture->empty() || cmd.indices.size() != 6)
        return {};
    const MeshVertex* v[3];
    double px[3], py[3];
    const double H = target.height();
    Map map;
    QuadCommand rectangle;
    if (!triangleAt(cmd, 0, H, v, px, py) || v[0]->color.a == 0 || !triangleMap(v, px, py, map) ||
        !rectangleQuad(cmd, 0, map, H, rectangle))
        return {};
    return planScaled(target, rectangle, scaled);
}

// Each triangle maps uv to position affinely and is drawn with its first vertex's colour (tint
// and opacity) by rasterTriangle. Two triangles that make a rectangle along the pixel grid with
// an unturned texture are drawn as the quad they are.
void compositeMesh(Framebuffer& target, const MeshCommand& cmd, CompositeScratch& scratch) {
    if (target.width() <= 0 || target.height() <= 0) return;
    if (!cmd.texture || cmd.texture->empty()) return;
    const Texture& texture = *cmd.texture;
    const double H = target.height();
    const size_t count = cmd.indices.size() / 3;
    if (count == 0) return;

    const std::vector<Box> clips = drawBoxes(scratch, Box{0, 0, target.width(), target.height()});
    if (clips.empty()) return;
    const Texels texels = texelsOf(texture, Box{0, 0, texture.getPixelsWide(), texture.getPixelsHigh()});

    for (size_t tri = 0; tri < count; ++tri) {
        const MeshVertex* v[3];
        double px[3], py[3];
        if (!triangleAt(cmd, tri, H, v, px, py)) continue;
        const Color4B color = v[0]->color;
        if (color.a == 0) continue;
        Map map;
        if (!triangleMap(v, px, py, map)) continue;
        QuadCommand rectangle;
        if (rectangleQuad(cmd, tri, map, H, rectangle)) {
            compositeQuad(target, rectangle, scratch);
            ++tri;
            continue;
        }
        // Far outside (a vast layer): nothing to draw, and no huge loops.
        if (std::max({px[0], px[1], px[2]}) < 0 || std::min({px[0], px[1], px[2]}) > target.width() ||
            std::max({py[0], py[1], py[2]}) < 0 || std::min({py[0], py[1], py[2]}) > target.height())
            continue;
        for (const Box& clip : clips) rasterTriangle(target, texels, px, py, map, color, cmd.additive, clip);
    }
}

}  // namespace qe
