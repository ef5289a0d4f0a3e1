#include "render/ScaledDraw.h"

#include <pixman.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <vector>

namespace qe {
namespace {

// a x b / 255, rounded as pixman rounds.
[[maybe_unused]] inline uint32_t mul255(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 0x80;
    return (t + (t >> 8)) >> 8;
}

#if !defined(__SSE2__)
// The bilinear sample of four texels, weights of 128: pixman's vertical then horizontal sums.
inline uint32_t sample(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t wr, uint32_t wb) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t l = ((tl >> shift) & 0xFF) * (128 - wb) + ((bl >> shift) & 0xFF) * wb;
        const uint32_t r = ((tr >> shift) & 0xFF) * (128 - wb) + ((br >> shift) & 0xFF) * wb;
        out |= ((l * (128 - wr) + r * wr) >> 14) << shift;
    }
    return out;
}
#endif

}  // namespace

void drawScaledDirect(uint32_t* target, int stride, const ScaledTexels& texels, double su, double ou, double sv,
                      double ov, const TargetBox* boxes, size_t count, uint8_t opacity, bool additive) {
    if (texels.width <= 0 || texels.height <= 0) return;
    // The very transform pixman would be given, so its fixed-point steps are ours.
    pixman_f_transform f;
    pixman_f_transform_init_identity(&f);
    f.m[0][0] = su;
    f.m[0][2] = ou;
    f.m[1][1] = sv;
    f.m[1][2] = ov;
    pixman_transform t;
    if (!pixman_transform_from_pixman_f_transform(&t, &f)) return;
    const pixman_fixed_t half = pixman_fixed_1 / 2, unitX = t.matrix[0][0], unitY = t.matrix[1][1];
    const int tw = texels.width, th = texels.height;
    struct Column {
        int a, b;  // the texels left and right of the sample, clamped
        uint32_t weight;
    };
    thread_local std::vector<Column> columns;
    for (size_t box = 0; box < count; ++box) {
        const TargetBox& b = boxes[box];
        if (b.x0 >= b.x1 || b.y0 >= b.y1) continue;
        pixman_vector v = {{pixman_int_to_fixed(b.x0) + half, pixman_int_to_fixed(b.y0) + half, pixman_fixed_1}};
        if (!pixman_transform_point_3d(&t, &v)) continue;
        const pixman_fixed_t startX = v.vector[0] - half;
        pixman_fixed_t vy = v.vector[1] - half;
        // Every row reads the same columns with the same weights.
        const int width = b.x1 - b.x0;
        columns.resize(static_cast<size_t>(width));
        pixman_fixed_t vx = startX;
        for (int i = 0; i < width; ++i, vx += unitX) {
            const int x = vx >> 16;
            columns[i] = {std::clamp(x, 0, tw - 1), std::clamp(x + 1, 0, tw - 1),
                          static_cast<uint32_t>(vx >> 9) & 0x7F};
        }
        for (int row = b.y0; row < b.y1; ++row, vy += unitY) {
            const uint32_t wb = static_cast<uint32_t>(vy >> 9) & 0x7F;
            const int y = vy >> 16;
            const uint32_t* top = texels.base + static_cast<size_t>(std::clamp(y, 0, th - 1)) * texels.stride;
            const uint32_t* bottom = texels.base + static_cast<size_t>(std::clamp(y + 1, 0, th - 1)) * texels.stride;
            uint32_t* d = target + static_cast<size_t>(row) * stride;
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128(), half8 = _mm_set1_epi16(0x80), div = _mm_set1_epi16(0x0101),
                          full = _mm_set1_epi16(0xFF), fade = _mm_set1_epi16(short(opacity));
            const __m128i wTop = _mm_set1_epi16(short(128 - wb)), wBottom = _mm_set1_epi16(short(wb));
            // a x b / 255 in 16-bit lanes, rounded as pixman does.
            auto mul = [&](__m128i a, __m128i b) { return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(a, b), half8), div); };
#endif
            for (int col = b.x0; col < b.x1; ++col) {
                const Column& c = columns[col - b.x0];
                const uint32_t tl = top[c.a], tr = top[c.b], bl = bottom[c.a], br = bottom[c.b];
                if ((tl | tr | bl | br) == 0) continue;
                const uint32_t wr = c.weight;
#if defined(__SSE2__)
                const __m128i up = _mm_unpacklo_epi8(
                    _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(tl)), _mm_cvtsi32_si128(int(tr))), zero);
                const __m128i down = _mm_unpacklo_epi8(
                    _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(bl)), _mm_cvtsi32_si128(int(br))), zero);
                const __m128i a = _mm_add_epi16(_mm_mullo_epi16(up, wTop), _mm_mullo_epi16(down, wBottom));
                const __m128i pairs = _mm_unpackhi_epi16(_mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)), a);
                const __m128i w = _mm_shuffle_epi32(_mm_cvtsi32_si128(int((wr << 16) | (128 - wr))), 0);
                __m128i sv16 = _mm_packs_epi32(_mm_srli_epi32(_mm_madd_epi16(pairs, w), 14), zero);
                if (opacity != 255) sv16 = mul(sv16, fade);
                uint32_t& p = d[col];
                const __m128i dv16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), zero);
                __m128i out;
                if (additive) {
                    out = _mm_adds_epu8(sv16, dv16);
                } else {
                    const __m128i alpha = _mm_shufflelo_epi16(sv16, _MM_SHUFFLE(3, 3, 3, 3));
                    out = _mm_adds_epu8(sv16, mul(dv16, _mm_xor_si128(alpha, full)));
                }
                p = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(out, zero)));
#else
                uint32_t s = sample(tl, tr, bl, br, wr, wb);
                if (opacity != 255)
                    s = (mul255(s >> 24, opacity) << 24) | (mul255((s >> 16) & 0xFF, opacity) << 16) |
                        (mul255((s >> 8) & 0xFF, opacity) << 8) | mul255(s & 0xFF, opacity);
                if (s == 0) continue;
                uint32_t& p = d[col];
                const uint32_t keep = additive ? 255 : 255 - (s >> 24);
                uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const uint32_t under = (p >> shift) & 0xFF;
                    out |= std::min<uint32_t>(255, ((s >> shift) & 0xFF) + (additive ? under : mul255(under, keep)))
                           << shift;
                }
                p = out;
#endif
            }
        }
    }
}

}  // namespace qe
