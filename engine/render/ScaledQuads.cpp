// Small scaled quads in one pass; see ScaledQuads.h. pixman's transform would be the map
// rounded to 16.16 entries and each row's first pixel centre pushed through it with its
// rounding, then stepped along the row; padding clamps both texels of a pair to the edge,
// which its bilinear loops give too (a pair of one texel weighs the same whatever the weight).
#include "render/ScaledQuads.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/Framebuffer.h"

namespace qe {
namespace {

// A map entry as a 16.16 transform entry (rounded to nearest, as pixman converts doubles).
int64_t fixedEntry(double a) { return static_cast<int64_t>(std::floor(std::clamp(a, -1e9, 1e9) * 65536.0 + 0.5)); }

// The texel position a pixel's bilinear sample starts from along one axis: pixman's rounding
// of the transformed centre, less the half texel its filter steps back.
int64_t startOf(int64_t scale, int64_t origin, int pixel) {
    return scale * pixel + origin + ((scale * 32768 + 32768) >> 16) - 32768;
}

// Where one row reads: its two rows' offsets and the weight of the second, of 128.
struct Step {
    int first, second, weight;
};

inline Step stepAt(int64_t at, int size) {
    const int64_t i = at >> 16;
    return {static_cast<int>(std::clamp<int64_t>(i, 0, size - 1)), static_cast<int>(std::clamp<int64_t>(i + 1, 0, size - 1)),
            static_cast<int>((at >> 9) & 0x7F)};
}

// Where one column reads: a pair of neighbouring texels from `first` and the weight of the
// second, of 128 (and both weights as 16-bit lanes, the first texel's low). Past an edge the pair stays inside and the weight takes all of the edge
// texel, which is what clamping both texels to it gives (texels at least two wide).
struct Column {
    int first, weight;
    int32_t weights;
};

inline Column columnAt(int64_t at, int size) {
    const int64_t i = at >> 16;
    const int first = i < 0 ? 0 : i >= size - 1 ? size - 2 : static_cast<int>(i);
    const int weight = i < 0 ? 0 : i >= size - 1 ? 128 : static_cast<int>((at >> 9) & 0x7F);
    return {first, weight, weight << 16 | (128 - weight)};
}

// The tint as the quads' mask: b, g, r, a factors of 255 (rgb by tint * opacity, a by opacity).
struct Tint {
    uint32_t b, g, r, a;
};

#if defined(__SSE2__)
// x * y / 255 per 16-bit lane, rounded as pixman's combiners do.
inline __m128i multiply(__m128i x, __m128i y) {
    return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(x, y), _mm_set1_epi16(0x80)), _mm_set1_epi16(0x0101));
}

#else
inline uint32_t multiply(uint32_t x, uint32_t y) {
    const uint32_t t = x * y + 0x80;
    return (t + (t >> 8)) >> 8;
}
#endif

#if !defined(__SSE2__)
// One pixel from its footprint's texel pairs (the left one low), weights dx, dy of 128.
template <bool Additive>
inline void drawPixel(uint32_t& pixel, uint64_t top, uint64_t bottom, int dx, int dy, const Tint& tint) {
    if ((top | bottom) == 0) return;
    const uint32_t tl = static_cast<uint32_t>(top), tr = static_cast<uint32_t>(top >> 32),
                   bl = static_cast<uint32_t>(bottom), br = static_cast<uint32_t>(bottom >> 32);
    const uint32_t factor[4] = {tint.b, tint.g, tint.r, tint.a};
    uint32_t s[4];
    for (int k = 0; k < 4; ++k) {
        const int shift = 8 * k;
        auto c = [shift](uint32_t p) { return (p >> shift) & 0xFF; };
        const uint32_t upper = c(tl) * (128 - dx) + c(tr) * dx, lower = c(bl) * (128 - dx) + c(br) * dx;
        s[k] = multiply((upper * (128 - dy) + lower * dy) >> 14, factor[k]);
    }
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const int shift = 8 * k;
        const uint32_t d = (pixel >> shift) & 0xFF;
        out |= std::min<uint32_t>(255, s[k] + (Additive ? d : multiply(d, 255 - s[3]))) << shift;
    }
    pixel = out;
}
#endif

template <bool Additive>
void drawRows(Framebuffer& target, const ScaledTexels& texels, const ScaledMap& map, const Tint& tint,
              const ScaledClip& clip, const Column* columns) {
    const int64_t sv = fixedEntry(map.scaleV), ov = fixedEntry(map.originV);
    const int n = clip.x1 - clip.x0;
#if defined(__SSE2__)
    // Every step in the vector lanes, no branch but the clear footprints': a blend of nothing
    // leaves the pixel as it is (x * 255 / 255 rounds back to x), and no tint is a tint of 255.
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i tints = _mm_set_epi16(static_cast<short>(tint.a), static_cast<short>(tint.r), static_cast<short>(tint.g),
                                        static_cast<short>(tint.b), static_cast<short>(tint.a), static_cast<short>(tint.r),
                                        static_cast<short>(tint.g), static_cast<short>(tint.b));
    {
        for (int row = clip.y0; row < clip.y1; ++row) {
            const Step r = stepAt(startOf(sv, ov, row), texels.height);
            const uint32_t* top = texels.base + static_cast<size_t>(r.first) * texels.stride;
            const uint32_t* bottom = texels.base + static_cast<size_t>(r.second) * texels.stride;
            uint32_t* out = target.pixels() + static_cast<size_t>(row) * target.width() + clip.x0;
            const Column* c = columns;
            const __m128i upper = _mm_set1_epi16(static_cast<short>(128 - r.weight)), lower = _mm_set1_epi16(static_cast<short>(r.weight));
            // The bilinear sum of column i's footprint, b, g, r, a as 32-bit lanes.
            auto sum = [&](int i, __m128i t8, __m128i b8) {
                const __m128i v = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t8, zero), upper),
                                                _mm_mullo_epi16(_mm_unpacklo_epi8(b8, zero), lower));
                const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
                return _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32(c[i].weights)), 14);
            };
            auto load = [](const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
            // One or two pixels at once: `src` holds their tinted samples in 16-bit lanes, `d`
            // the target's pixels as bytes; the blend of both, as bytes.
            auto blendTo = [&](__m128i src, __m128i d) {
                src = multiply(src, tints);
                if (Additive) return _mm_adds_epu8(_mm_packus_epi16(src, zero), d);
                const __m128i keep = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF));
                const __m128i under = multiply(_mm_unpacklo_epi8(d, zero), keep);
                return _mm_adds_epu8(_mm_packus_epi16(src, zero), _mm_packus_epi16(under, zero));
            };
            int i = 0;
            for (; i + 1 < n; i += 2) {
                const __m128i ta = load(top + c[i].first), ba = load(bottom + c[i].first);
                const __m128i tb = load(top + c[i + 1].first), bb = load(bottom + c[i + 1].first);
                const __m128i any = _mm_or_si128(_mm_or_si128(ta, ba), _mm_or_si128(tb, bb));
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF) continue;
                const __m128i src = _mm_packs_epi32(sum(i, ta, ba), sum(i + 1, tb, bb));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), blendTo(src, load(out + i)));
            }
            if (i < n) {
                const __m128i t8 = load(top + c[i].first), b8 = load(bottom + c[i].first);
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(t8, b8), zero)) == 0xFFFF) continue;
                const __m128i src = _mm_packs_epi32(sum(i, t8, b8), zero);
                out[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(blendTo(src, _mm_cvtsi32_si128(static_cast<int>(out[i])))));
            }
        }
    }
#else
    for (int row = clip.y0; row < clip.y1; ++row) {
        const Step r = stepAt(startOf(sv, ov, row), texels.height);
        const uint32_t* top = texels.base + static_cast<size_t>(r.first) * texels.stride;
        const uint32_t* bottom = texels.base + static_cast<size_t>(r.second) * texels.stride;
        uint32_t* out = target.pixels() + static_cast<size_t>(row) * target.width() + clip.x0;
        for (int i = 0; i < n; ++i) {
            uint64_t t, b;
            std::memcpy(&t, top + columns[i].first, sizeof t);
            std::memcpy(&b, bottom + columns[i].first, sizeof b);
            drawPixel<Additive>(out[i], t, b, columns[i].weight, r.weight, tint);
        }
    }
#endif
}

}  // namespace

void drawScaledQuad(Framebuffer& target, const ScaledTexels& texels, const ScaledMap& map, Color4B color,
                    bool additive, const ScaledClip* clips, size_t clipCount) {
    if (texels.width <= 0 || texels.height <= 0 || color.a == 0) return;
    for (double m : {map.scaleU, map.originU, map.scaleV, map.originV})
        if (!std::isfinite(m)) return;
    auto scale = [&](uint8_t c) { return static_cast<uint32_t>((c * color.a + 127) / 255); };
    const Tint tint{scale(color.b), scale(color.g), scale(color.r), color.a};
    // Every clip's columns read where the quad's do: worked out once, over the columns of all.
    int from = target.width(), to = 0;
    for (size_t i = 0; i < clipCount; ++i)
        if (clips[i].x0 < clips[i].x1) from = std::min(from, std::max(clips[i].x0, 0)), to = std::max(to, std::min(clips[i].x1, target.width()));
    if (from >= to) return;
    // One texel wide: read from a copy two wide, each texel twice, so every pair is a pair.
    ScaledTexels t = texels;
    thread_local std::vector<uint32_t> doubled;
    if (t.width == 1) {
        doubled.resize(static_cast<size_t>(t.height) * 2);
        for (int y = 0; y < t.height; ++y) doubled[2 * y] = doubled[2 * y + 1] = t.base[static_cast<size_t>(y) * t.stride];
        t = {doubled.data(), 2, 2, t.height};
    }
    thread_local std::vector<Column> steps;
    steps.resize(static_cast<size_t>(to - from));
    const int64_t su = fixedEntry(map.scaleU), ou = fixedEntry(map.originU);
    for (int x = from; x < to; ++x) steps[x - from] = columnAt(startOf(su, ou, x), t.width);
    for (size_t i = 0; i < clipCount; ++i) {
        ScaledClip c = clips[i];
        c.x0 = std::max(c.x0, 0), c.y0 = std::max(c.y0, 0);
        c.x1 = std::min(c.x1, target.width()), c.y1 = std::min(c.y1, target.height());
        if (c.x0 >= c.x1 || c.y0 >= c.y1) continue;
        const Column* columns = steps.data() + (c.x0 - from);
        if (additive) drawRows<true>(target, t, map, tint, c, columns);
        else drawRows<false>(target, t, map, tint, c, columns);
    }
}

}  // namespace qe
