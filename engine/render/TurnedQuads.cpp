// Turned quads by our own sampler; see TurnedQuads.h. A quad's pixman transform would be its
// map rounded to 16.16 entries, each pixel centre pushed through it with pixman's rounding and
// then stepped along the row, so the same integer arithmetic here reads the same texels with
// the same weights.
#include "render/TurnedQuads.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "render/Framebuffer.h"

namespace qe {
namespace {

// A map entry as a 16.16 transform entry (rounded to nearest, as pixman converts doubles).
// Clamped so that stepping over any target keeps to 64 bits (pixman refuses such maps anyway).
int64_t fixedEntry(double a) { return static_cast<int64_t>(std::floor(std::clamp(a, -1e9, 1e9) * 65536.0 + 0.5)); }

int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// Narrows [first, last] to the integers x with lo <= step x + at <= hi.
void keepWhere(int64_t step, int64_t at, int64_t lo, int64_t hi, int64_t& first, int64_t& last) {
    if (step == 0) {
        if (at < lo || at > hi) last = first - 1;
        return;
    }
    if (step > 0) {
        first = std::max(first, ceilDiv(lo - at, step));
        last = std::min(last, floorDiv(hi - at, step));
    } else {
        first = std::max(first, ceilDiv(hi - at, step));
        last = std::min(last, floorDiv(lo - at, step));
    }
}

// The per-channel multiplier of a tinted or faded draw, b, g, r, a as the pixel's bytes.
struct Tint {
    uint32_t b, g, r, a;
};

#if defined(__SSE2__)
// Bilinear weights of 7 bits as pixman takes them: the sum of the four texels weighed by
// (128 - dx or dx)(128 - dy or dy), truncated; columns first, so each step fits its lanes.
// `top` holds the top left texel and, above it, the top right one; `bottom` likewise.
inline __m128i sample(uint64_t top, uint64_t bottom, int dx, int dy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(top)), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(bottom)), zero);
    const __m128i columns = _mm_add_epi16(_mm_mullo_epi16(t, _mm_set1_epi16(static_cast<short>(128 - dy))),
                                          _mm_mullo_epi16(b, _mm_set1_epi16(static_cast<short>(dy))));
    const __m128i pairs = _mm_unpacklo_epi16(columns, _mm_srli_si128(columns, 8));
    const __m128i sum = _mm_madd_epi16(pairs, _mm_set1_epi32((dx << 16) | (128 - dx)));
    return _mm_packs_epi32(_mm_srli_epi32(sum, 14), zero);  // b, g, r, a in 16-bit lanes
}

// x * y / 255 per 16-bit lane, rounded as pixman's combiners do.
inline __m128i multiply(__m128i x, __m128i y) {
    return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(x, y), _mm_set1_epi16(0x80)), _mm_set1_epi16(0x0101));
}

template <bool Tinted, bool Additive>
inline void blend(uint32_t& pixel, __m128i s, __m128i tint) {
    if (Tinted) s = multiply(s, tint);
    const __m128i zero = _mm_setzero_si128();
    const uint32_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(s, zero)));
    if (packed == 0) return;
    const __m128i d = _mm_cvtsi32_si128(static_cast<int>(pixel));
    if (Additive) {
        pixel = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_adds_epu8(_mm_packus_epi16(s, zero), d)));
        return;
    }
    const uint32_t alpha = packed >> 24;
    if (alpha == 255) {
        pixel = packed;
        return;
    }
    const __m128i keep = _mm_set1_epi16(static_cast<short>(255 - alpha));
    const __m128i under = multiply(_mm_unpacklo_epi8(d, zero), keep);
    pixel = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_adds_epu8(_mm_packus_epi16(s, zero), _mm_packus_epi16(under, zero))));
}
#else
inline uint32_t channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }
inline uint32_t multiply(uint32_t x, uint32_t y) {
    const uint32_t t = x * y + 0x80;
    return (t + (t >> 8)) >> 8;
}
#endif

// One pixel from four texels (zero where outside), the top two in `top` (left one low), the
// bottom two in `bottom`, with weights dx, dy of 128.
template <bool Tinted, bool Additive>
inline void drawPixel(uint32_t& pixel, uint64_t top, uint64_t bottom, int dx, int dy,
                      [[maybe_unused]] const Tint& tint, [[maybe_unused]] const void* tintLanes) {
    if ((top | bottom) == 0) return;
    // Inside a flat colour (most of a drawn picture) the weights cancel out exactly.
    const uint32_t tl = static_cast<uint32_t>(top);
    const bool flat = top == bottom && tl == static_cast<uint32_t>(top >> 32);
    if (flat && !Tinted && !Additive && tl >> 24 == 255) {
        pixel = tl;
        return;
    }
#if defined(__SSE2__)
    const __m128i s = flat ? _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(tl)), _mm_setzero_si128())
                           : sample(top, bottom, dx, dy);
    blend<Tinted, Additive>(pixel, s, *static_cast<const __m128i*>(tintLanes));
#else
    const uint32_t tr = static_cast<uint32_t>(top >> 32), bl = static_cast<uint32_t>(bottom),
                   br = static_cast<uint32_t>(bottom >> 32);
    uint32_t s[4];
    const uint32_t factor[4] = {tint.b, tint.g, tint.r, tint.a};
    for (int k = 0; k < 4; ++k) {
        const int shift = 8 * k;
        const uint32_t top = channel(tl, shift) * (128 - dx) + channel(tr, shift) * dx;
        const uint32_t bottom = channel(bl, shift) * (128 - dx) + channel(br, shift) * dx;
        s[k] = (top * (128 - dy) + bottom * dy) >> 14;
        if (Tinted) s[k] = multiply(s[k], factor[k]);
    }
    const uint32_t packed = s[0] | s[1] << 8 | s[2] << 16 | s[3] << 24;
    if (packed == 0) return;
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const int shift = 8 * k;
        const uint32_t under = Additive ? channel(pixel, shift) : multiply(channel(pixel, shift), 255 - s[3]);
        out |= std::min<uint32_t>(255, s[k] + under) << shift;
    }
    pixel = out;
#endif
}

template <bool Tinted, bool Additive>
void drawRows(Framebuffer& target, const TurnedTexels& texels, const TurnedMap& map, const Tint& tint,
              const TurnedClip& clip) {
    // In the texels' own coordinates: a whole-texel move, exact in 16.16.
    const int64_t mu[3] = {fixedEntry(map.m[0]), fixedEntry(map.m[1]), fixedEntry(map.m[2]) - int64_t(texels.x) * 65536};
    const int64_t mv[3] = {fixedEntry(map.m[3]), fixedEntry(map.m[4]), fixedEntry(map.m[5]) - int64_t(texels.y) * 65536};
    // The pixel centre's half in pixman's rounding of a transformed point, then the half texel
    // its bilinear filter steps back: sample (X, Y) reads from step * X + row(Y).
    const int64_t centreU = ((mu[0] + mu[1]) * 32768 + 32768) >> 16, centreV = ((mv[0] + mv[1]) * 32768 + 32768) >> 16;
    const int tw = texels.width, th = texels.height, pitch = texels.stride;
    const uint32_t* tex = texels.base;
    const int64_t one = 65536;
#if defined(__SSE2__)
    const __m128i lanes = _mm_set_epi16(0, 0, 0, 0, static_cast<short>(tint.a), static_cast<short>(tint.r),
                                        static_cast<short>(tint.g), static_cast<short>(tint.b));
    const void* tintLanes = &lanes;
#else
    const void* tintLanes = nullptr;
#endif
    auto pair = [](uint32_t left, uint32_t right) { return left | static_cast<uint64_t>(right) << 32; };
    auto texel = [&](int64_t x, int64_t y) -> uint32_t {
        return x >= 0 && x < tw && y >= 0 && y < th ? tex[static_cast<size_t>(y) * pitch + x] : 0;
    };
    for (int row = clip.y0; row < clip.y1; ++row) {
        const int64_t rowU = mu[1] * row + mu[2] + centreU - 32768, rowV = mv[1] * row + mv[2] + centreV - 32768;
        // Pixels whose footprint touches a texel, and those whose footprint lies inside.
        int64_t first = clip.x0, last = clip.x1 - 1;
        keepWhere(mu[0], rowU, -one, tw * one - 1, first, last);
        keepWhere(mv[0], rowV, -one, th * one - 1, first, last);
        if (first > last) continue;
        int64_t innerFirst = first, innerLast = last;
        keepWhere(mu[0], rowU, 0, (tw - 1) * one - 1, innerFirst, innerLast);
        keepWhere(mv[0], rowV, 0, (th - 1) * one - 1, innerFirst, innerLast);
        if (innerFirst > innerLast) innerFirst = last + 1, innerLast = last;
        uint32_t* out = target.pixels() + static_cast<size_t>(row) * target.width();
        auto edge = [&](int64_t from, int64_t to) {
            for (int64_t x = from; x <= to; ++x) {
                const int64_t u = mu[0] * x + rowU, v = mv[0] * x + rowV;
                const int64_t ix = u >> 16, iy = v >> 16;
                drawPixel<Tinted, Additive>(out[x], pair(texel(ix, iy), texel(ix + 1, iy)),
                                            pair(texel(ix, iy + 1), texel(ix + 1, iy + 1)),
                                            static_cast<int>((u >> 9) & 0x7F), static_cast<int>((v >> 9) & 0x7F), tint,
                                            tintLanes);
            }
        };
        edge(first, innerFirst - 1);
        // Inside, every sample lies in [0, 2^31): 32-bit steps, wrapping harmlessly past the end.
        uint32_t u = static_cast<uint32_t>(mu[0] * innerFirst + rowU), v = static_cast<uint32_t>(mv[0] * innerFirst + rowV);
        const uint32_t du = static_cast<uint32_t>(mu[0]), dv = static_cast<uint32_t>(mv[0]);
        uint32_t* const end = out + innerLast + 1;
        for (uint32_t* d = out + innerFirst; d != end; ++d, u += du, v += dv) {
            const uint32_t* p = tex + (v >> 16) * static_cast<size_t>(pitch) + (u >> 16);
            uint64_t top, bottom;
            std::memcpy(&top, p, sizeof top);
            std::memcpy(&bottom, p + pitch, sizeof bottom);
            drawPixel<Tinted, Additive>(*d, top, bottom, static_cast<int>((u >> 9) & 0x7F), static_cast<int>((v >> 9) & 0x7F),
                                        tint, tintLanes);
        }
        edge(innerLast + 1, last);
    }
}

struct PartKey {
    uint64_t identity, revision;
    int x, y, width, height;
    bool operator==(const PartKey&) const = default;
};
struct PartHash {
    size_t operator()(const PartKey& k) const {
        uint64_t h = k.identity * 0x9E3779B97F4A7C15ull ^ k.revision;
        for (int v : {k.x, k.y, k.width, k.height}) h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull;
        return static_cast<size_t>(h);
    }
};
// Visible boxes by picture: [x0, x1) x [y0, y1) of its texels.
std::unordered_map<PartKey, TurnedClip, PartHash> visibleBoxes;

TurnedClip visibleBox(const TurnedTexels& t) {
    TurnedClip box{t.width, t.height, 0, 0};
    for (int y = 0; y < t.height; ++y) {
        const uint32_t* row = t.base + static_cast<size_t>(y) * t.stride;
        int first = 0, last = t.width - 1;
        while (first <= last && row[first] == 0) ++first;
        if (first > last) continue;
        while (row[last] == 0) --last;
        box = {std::min(box.x0, first), std::min(box.y0, y), std::max(box.x1, last + 1), y + 1};
    }
    return box.x0 < box.x1 ? box : TurnedClip{0, 0, 0, 0};
}

}  // namespace

TurnedTexels visiblePart(const TurnedTexels& texels, uint64_t identity, uint64_t revision, int atX, int atY) {
    const PartKey key{identity, revision, atX, atY, texels.width, texels.height};
    auto found = visibleBoxes.find(key);
    if (found == visibleBoxes.end()) {
        constexpr size_t kKept = 512;
        if (visibleBoxes.size() >= kKept) visibleBoxes.clear();
        found = visibleBoxes.emplace(key, visibleBox(texels)).first;
    }
    const TurnedClip& b = found->second;
    return {texels.base + static_cast<size_t>(b.y0) * texels.stride + b.x0, texels.stride, b.x1 - b.x0, b.y1 - b.y0,
            texels.x + b.x0, texels.y + b.y0};
}

void drawTurnedQuad(Framebuffer& target, const TurnedTexels& texels, const TurnedMap& map, Color4B color,
                    bool additive, const TurnedClip* clips, size_t clipCount) {
    if (texels.width <= 0 || texels.height <= 0 || color.a == 0) return;
    for (double m : map.m)
        if (!std::isfinite(m)) return;
    // The tint as the quads' mask: rgb by tint * opacity, alpha by opacity.
    auto scale = [&](uint8_t c) { return static_cast<uint32_t>((c * color.a + 127) / 255); };
    const Tint tint{scale(color.b), scale(color.g), scale(color.r), color.a};
    const bool tinted = !(color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255);
    for (size_t i = 0; i < clipCount; ++i) {
        TurnedClip c = clips[i];
        c.x0 = std::max(c.x0, 0), c.y0 = std::max(c.y0, 0);
        c.x1 = std::min(c.x1, target.width()), c.y1 = std::min(c.y1, target.height());
        if (c.x0 >= c.x1 || c.y0 >= c.y1) continue;
        if (tinted && additive) drawRows<true, true>(target, texels, map, tint, c);
        else if (tinted) drawRows<true, false>(target, texels, map, tint, c);
        else if (additive) drawRows<false, true>(target, texels, map, tint, c);
        else drawRows<false, false>(target, texels, map, tint, c);
    }
}

}  // namespace qe
