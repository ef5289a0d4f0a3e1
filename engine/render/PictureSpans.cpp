#include "render/PictureSpans.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace qe {
namespace {

int blocksPerRow(int w) { return (w + kSpanBlock - 1) / kSpanBlock; }

// s OVER d for one pixel: s + d (255 - sa) / 255, each product rounded as pixman does.
inline uint32_t over(uint32_t s, uint32_t d) {
    const uint32_t keep = 255 - (s >> 24);
    if (keep == 0) return s;
    if (keep == 255) return d;
    uint32_t rb = (d & 0x00FF00FF) * keep + 0x00800080;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    uint32_t ag = ((d >> 8) & 0x00FF00FF) * keep + 0x00800080;
    ag = (ag + ((ag >> 8) & 0x00FF00FF)) & 0xFF00FF00;
    return s + (rb | ag);
}

void overRun(uint32_t* d, const uint32_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80), div = _mm_set1_epi16(0x0101),
                  full = _mm_set1_epi16(0xFF);
    // Four at a time in 16-bit lanes: d x (255 - sa), rounded (t + 0x80) * 257 >> 16, plus s.
    auto blend = [&](__m128i src, __m128i dst) {
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        __m128i t = _mm_adds_epu16(_mm_mullo_epi16(dst, _mm_xor_si128(a, full)), half);
        return _mm_adds_epu8(src, _mm_mulhi_epu16(t, div));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = blend(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero));
        const __m128i hi = blend(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) d[i] = over(s[i], d[i]);
}

}  // namespace

std::vector<uint8_t> sortBlocks(const uint32_t* pixels, int w, int h) {
    const int per = blocksPerRow(w);
    std::vector<uint8_t> blocks(static_cast<size_t>(per) * std::max(h, 0));
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * w;
        for (int b = 0; b < per; ++b) {
            const int x0 = b * kSpanBlock, x1 = std::min(w, x0 + kSpanBlock);
            uint32_t any = 0, all = 0xFF000000u;
            for (int x = x0; x < x1; ++x) any |= row[x], all &= row[x];
            blocks[static_cast<size_t>(y) * per + b] =
                any == 0 ? kBlockClear : (all & 0xFF000000u) == 0xFF000000u ? kBlockOpaque : kBlockMixed;
        }
    }
    return blocks;
}

void drawOverBySpans(uint32_t* target, int targetStride, const uint32_t* picture, int pw,
                     const std::vector<uint8_t>& blocks, int sx, int sy, int tx, int ty, int w, int h) {
    if (w <= 0 || h <= 0) return;
    const int per = blocksPerRow(pw);
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = picture + static_cast<size_t>(sy + y) * pw;
        uint32_t* dst = target + static_cast<size_t>(ty + y) * targetStride + (tx - sx);
        const uint8_t* kinds = blocks.data() + static_cast<size_t>(sy + y) * per;
        // Runs of blocks of one kind, cut to [sx, sx + w).
        int x = sx;
        const int end = sx + w;
        while (x < end) {
            const uint8_t kind = kinds[x / kSpanBlock];
            int next = (x / kSpanBlock + 1) * kSpanBlock;
            while (next < end && kinds[next / kSpanBlock] == kind) next += kSpanBlock;
            next = std::min(next, end);
            if (kind == kBlockOpaque)
                std::memcpy(dst + x, src + x, static_cast<size_t>(next - x) * sizeof(uint32_t));
            else if (kind == kBlockMixed)
                overRun(dst + x, src + x, next - x);
            x = next;
        }
    }
}

}  // namespace qe
