// Mesh rows; see MeshRows.h. A tint of all 256s leaves a sample as it is, a sample of nothing
// blends to the pixel under it (x * 255 / 255 rounds back to x) and OVER by an opaque sample
// keeps nothing under it, so one path serves every tint and blend without changing a pixel.
#include "render/MeshRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

namespace qe {
namespace {

// The tint as 0..256 factors per channel (a, r, g, b), as the quads' tint mask does.
struct Factors {
    uint32_t a, r, g, b;
};

Factors factorsOf(Color4B color) {
    auto factor = [](uint32_t v) { return v + (v >> 7); };
    return {factor(color.a), factor((color.r * color.a + 127u) / 255u), factor((color.g * color.a + 127u) / 255u),
            factor((color.b * color.a + 127u) / 255u)};
}

// A footprint's four texels: the pair at (ix, iy) and the pair below, clamped when not inside.
struct Footprint {
    uint32_t p00, p01, p10, p11;
};

template <bool Inside>
inline Footprint footprintAt(const MeshTexels& t, int64_t U, int64_t V) {
    const int64_t ix = U >> 16, iy = V >> 16;
    if (Inside) {
        const uint32_t* r0 = t.base + static_cast<size_t>(iy) * t.stride + ix;
        return {r0[0], r0[1], r0[t.stride], r0[t.stride + 1]};
    }
    const int xa = static_cast<int>(std::clamp<int64_t>(ix, 0, t.width - 1)),
              xb = static_cast<int>(std::clamp<int64_t>(ix + 1, 0, t.width - 1));
    const int ya = static_cast<int>(std::clamp<int64_t>(iy, 0, t.height - 1)),
              yb = static_cast<int>(std::clamp<int64_t>(iy + 1, 0, t.height - 1));
    const uint32_t* r0 = t.base + static_cast<size_t>(ya) * t.stride;
    const uint32_t* r1 = t.base + static_cast<size_t>(yb) * t.stride;
    return {r0[xa], r0[xb], r1[xa], r1[xb]};
}

template <bool Inside>
void scalarRow(uint32_t* d, int n, MeshSpan s, const MeshTexels& t, Color4B color, bool additive) {
    const Factors f = factorsOf(color);
    // Two channels at a time in 16-bit lanes.
    auto lerp = [](uint32_t p, uint32_t q, uint32_t w) {
        const uint32_t rb = ((p & 0x00FF00FF) * (256 - w) + (q & 0x00FF00FF) * w) >> 8 & 0x00FF00FF;
        const uint32_t ag = (((p >> 8) & 0x00FF00FF) * (256 - w) + ((q >> 8) & 0x00FF00FF) * w) & 0xFF00FF00;
        return rb | ag;
    };
    int64_t U = s.u, V = s.v;
    for (int col = 0; col < n; ++col, U += s.du, V += s.dv) {
        const Footprint p = footprintAt<Inside>(t, U, V);
        if ((p.p00 | p.p01 | p.p10 | p.p11) == 0) continue;
        const uint32_t wx = static_cast<uint32_t>(U >> 8) & 0xFF, wy = static_cast<uint32_t>(V >> 8) & 0xFF;
        // Down each column first, then across, as the vector lanes do.
        uint32_t c = lerp(lerp(p.p00, p.p10, wy), lerp(p.p01, p.p11, wy), wx);
        const uint32_t sa = (c >> 24) * f.a >> 8, sr = ((c >> 16) & 0xFF) * f.r >> 8, sg = ((c >> 8) & 0xFF) * f.g >> 8,
                       sb = (c & 0xFF) * f.b >> 8;
        c = (sa << 24) | (sr << 16) | (sg << 8) | sb;
        if (c == 0) continue;
        uint32_t& o = d[col];
        if (additive) {
            uint32_t sum = 0;
            for (int shift = 0; shift < 32; shift += 8)
                sum |= std::min<uint32_t>(255, ((c >> shift) & 0xFF) + ((o >> shift) & 0xFF)) << shift;
            o = sum;
        } else {
            const uint32_t keep = 255 - (c >> 24);
            uint32_t rb = (o & 0x00FF00FF) * keep + 0x00800080;
            rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
            uint32_t ag = ((o >> 8) & 0x00FF00FF) * keep + 0x00800080;
            ag = (ag + ((ag >> 8) & 0x00FF00FF)) & 0xFF00FF00;
            o = c + (rb | ag);
        }
    }
}

#if defined(__SSE2__)
// x * y / 255 per 16-bit lane, rounded as the scalar blend does.
inline __m128i multiply(__m128i x, __m128i y) {
    return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(x, y), _mm_set1_epi16(0x80)), _mm_set1_epi16(0x0101));
}

// Two 8-bit weights as 16-bit lanes, the first pixel's in the low four.
inline __m128i weights(uint32_t first, uint32_t second) {
    return _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(first)), _mm_set1_epi16(static_cast<short>(second)));
}

template <bool Inside, bool Additive>
void vectorRow(uint32_t* d, int n, MeshSpan s, const MeshTexels& t, Color4B color) {
    const Factors f = factorsOf(color);
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), all = _mm_set1_epi16(256);
    const __m128i tints =
        _mm_set_epi16(static_cast<short>(f.a), static_cast<short>(f.r), static_cast<short>(f.g), static_cast<short>(f.b),
                      static_cast<short>(f.a), static_cast<short>(f.r), static_cast<short>(f.g), static_cast<short>(f.b));
    // A footprint's pair of texels at the top and the pair below it, the left texel low.
    struct Pairs {
        __m128i top, bottom;
    };
    auto pairsAt = [&](int64_t U, int64_t V) {
        if (Inside) {
            const uint32_t* r0 = t.base + static_cast<size_t>(V >> 16) * t.stride + (U >> 16);
            return Pairs{_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0)),
                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + t.stride))};
        }
        const Footprint p = footprintAt<false>(t, U, V);
        auto pair = [](uint32_t a, uint32_t b) {
            return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b)));
        };
        return Pairs{pair(p.p00, p.p01), pair(p.p10, p.p11)};
    };
    // Two pixels' samples, tinted and blended with `dst` (their pixels as bytes); the result as bytes.
    auto draw = [&](const Pairs& a, const Pairs& b, int64_t Ua, int64_t Va, int64_t Ub, int64_t Vb, __m128i dst) {
        // Lanes of bytes: the first pixel's left texel, the second's, the first's right, the second's.
        const __m128i top = _mm_unpacklo_epi32(a.top, b.top), bottom = _mm_unpacklo_epi32(a.bottom, b.bottom);
        const __m128i y = weights(static_cast<uint32_t>(Va >> 8) & 0xFF, static_cast<uint32_t>(Vb >> 8) & 0xFF);
        const __m128i x = weights(static_cast<uint32_t>(Ua >> 8) & 0xFF, static_cast<uint32_t>(Ub >> 8) & 0xFF);
        const __m128i iy = _mm_sub_epi16(all, y), ix = _mm_sub_epi16(all, x);
        const __m128i left = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), iy),
                                                          _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), y)),
                                            8);
        const __m128i right = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(top, zero), iy),
                                                           _mm_mullo_epi16(_mm_unpackhi_epi8(bottom, zero), y)),
                                             8);
        const __m128i sample =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, ix), _mm_mullo_epi16(right, x)), 8);
        const __m128i src = _mm_srli_epi16(_mm_mullo_epi16(sample, tints), 8);
        if (Additive) return _mm_adds_epu8(_mm_packus_epi16(src, zero), dst);
        const __m128i keep = _mm_sub_epi16(full, _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF));
        const __m128i under = multiply(_mm_unpacklo_epi8(dst, zero), keep);
        return _mm_adds_epu8(_mm_packus_epi16(src, zero), _mm_packus_epi16(under, zero));
    };
    auto clear = [&](__m128i texels) { return _mm_movemask_epi8(_mm_cmpeq_epi8(texels, zero)) == 0xFFFF; };
    int64_t U = s.u, V = s.v;
    int i = 0;
    for (; i + 1 < n; i += 2, U += 2 * s.du, V += 2 * s.dv) {
        const Pairs a = pairsAt(U, V), b = pairsAt(U + s.du, V + s.dv);
        if (clear(_mm_or_si128(_mm_or_si128(a.top, a.bottom), _mm_or_si128(b.top, b.bottom)))) continue;
        __m128i* at = reinterpret_cast<__m128i*>(d + i);
        _mm_storel_epi64(at, draw(a, b, U, V, U + s.du, V + s.dv, _mm_loadl_epi64(at)));
    }
    if (i < n) {
        const Pairs a = pairsAt(U, V);
        if (clear(_mm_or_si128(a.top, a.bottom))) return;
        d[i] = static_cast<uint32_t>(
            _mm_cvtsi128_si32(draw(a, a, U, V, U, V, _mm_cvtsi32_si128(static_cast<int>(d[i])))));
    }
}
#endif

}  // namespace

void drawMeshRowScalar(uint32_t* out, int count, const MeshSpan& span, const MeshTexels& texels, Color4B color,
                       bool additive) {
    if (span.inside) scalarRow<true>(out, count, span, texels, color, additive);
    else scalarRow<false>(out, count, span, texels, color, additive);
}

namespace {

// The pixels k in [first, last) of a row of `count` at which lo <= a + k step <= hi.
void withinBounds(int64_t a, int64_t step, int64_t lo, int64_t hi, int count, int& first, int& last) {
    auto floorDiv = [](int64_t x, int64_t y) { return x / y - ((x % y != 0) && ((x < 0) != (y < 0))); };
    auto ceilDiv = [&](int64_t x, int64_t y) { return -floorDiv(-x, y); };
    int64_t k0 = 0, k1 = count - 1;
    if (step == 0) {
        if (a < lo || a > hi) k1 = -1;
    } else if (step > 0) {
        k0 = std::max(k0, ceilDiv(lo - a, step));
        k1 = std::min(k1, floorDiv(hi - a, step));
    } else {
        k0 = std::max(k0, ceilDiv(hi - a, step));
        k1 = std::min(k1, floorDiv(lo - a, step));
    }
    first = std::max(first, static_cast<int>(std::clamp<int64_t>(k0, 0, count)));
    last = std::min(last, static_cast<int>(std::clamp<int64_t>(k1 + 1, 0, count)));
}

}  // namespace

void drawMeshRow(uint32_t* out, int count, const MeshSpan& span, const MeshTexels& texels, Color4B color,
                 bool additive) {
#if defined(__SSE2__)
    auto run = [&](uint32_t* d, int n, const MeshSpan& s) {
        if (n <= 0) return;
        if (s.inside) {
            if (additive) vectorRow<true, true>(d, n, s, texels, color);
            else vectorRow<true, false>(d, n, s, texels, color);
        } else {
            if (additive) vectorRow<false, true>(d, n, s, texels, color);
            else vectorRow<false, false>(d, n, s, texels, color);
        }
    };
    // A picture drawn to its edges reads past them only at the ends of a row: the pixels between
    // take the loop that does not clamp (the same samples, so the same pixels).
    if (!span.inside && count >= 8 && texels.width >= 2 && texels.height >= 2) {
        int first = 0, last = count;
        withinBounds(span.u, span.du, 0, (int64_t(texels.width - 1) << 16) - 1, count, first, last);
        withinBounds(span.v, span.dv, 0, (int64_t(texels.height - 1) << 16) - 1, count, first, last);
        if (last - first >= 4) {
            auto at = [&](int k, bool inside) {
                return MeshSpan{span.u + k * span.du, span.v + k * span.dv, span.du, span.dv, inside};
            };
            run(out, first, at(0, false));
            run(out + first, last - first, at(first, true));
            run(out + last, count - last, at(last, false));
            return;
        }
    }
    run(out, count, span);
#else
    drawMeshRowScalar(out, count, span, texels, color, additive);
#endif
}

}  // namespace qe
