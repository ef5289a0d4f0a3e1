// Row-span forms of the paint modes. A point stamp's row is the run of x with dx² < r² - dy²,
// so the radius test moves out of the pixel loop and each row is one contiguous byte run;
// the runs are then painted in memory order.
#include "paint/PaintSpans.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace paint {
namespace {

// Largest k with k * k < n, for n > 0.
long long isqrtBelow(long long n) {
    long long m = n - 1;
    auto k = static_cast<long long>(std::sqrt(static_cast<double>(m)));
    while (k > 0 && k * k > m) --k;
    while ((k + 1) * (k + 1) <= m) ++k;
    return k;
}

bool usable(const Layers& layers) {
    return layers.canvas && layers.source && !layers.canvas->empty() && !layers.source->empty();
}

// Half-widths of a point stamp's rows: for |dy| < r, the largest k with k² + dy² < r².
const std::vector<int>& halfWidths(int radius) {
    static int built = -1;
    static std::vector<int> widths;
    if (built != radius) {
        built = radius;
        const long long r = std::llabs(static_cast<long long>(radius));  // only r² matters
        widths.resize(static_cast<size_t>(r));
        for (long long dy = 0; dy < r; ++dy) widths[static_cast<size_t>(dy)] = static_cast<int>(isqrtBelow(r * r - dy * dy));
    }
    return widths;
}

// Calls fn(stamp, y, a, b, rowStart) for each row of each stamp that lands on the canvas, x from
// a to b inclusive, in batch order; rowStart is the pixel index of the row's first pixel. Runs
// stop where the source's bytes end.
template <class Fn>
void forEachStampRow(const std::vector<DrawRect>& batch, int radius, const Layers& layers, Fn&& fn) {
    const long long width = layers.canvas->getWidth();
    const long long height = layers.canvas->getHeight();
    const long long sourcePixels = static_cast<long long>(layers.source->getDataLen() / 4);
    const std::vector<int>& widths = halfWidths(radius);
    const long long r = static_cast<long long>(widths.size());
    for (const DrawRect& s : batch) {
        // Row y = 0 lies below the image, so rows run from 1 to the height.
        long long y0 = std::max<long long>(s.bottom, 1), y1 = std::min<long long>(s.top, height);
        if (s.isPoint) {
            y0 = std::max(y0, s.centerY - r + 1);
            y1 = std::min(y1, s.centerY + r - 1);
        }
        const long long x0 = std::max<long long>(s.left, 0), x1 = std::min<long long>(s.right, width - 1);
        if (x0 > x1 || y0 > y1) continue;
        for (long long y = y0; y <= y1; ++y) {
            long long a = x0, b = x1;
            if (s.isPoint) {
                const long long k = widths[static_cast<size_t>(std::llabs(y - s.centerY))];
                a = std::max(a, s.centerX - k);
                b = std::min(b, s.centerX + k);
            }
            const long long rowStart = width * (height - y);
            b = std::min(b, sourcePixels - 1 - rowStart);
            if (a <= b) fn(s, static_cast<int>(y), static_cast<int>(a), static_cast<int>(b), rowStart);
        }
    }
}

// One row run of one stamp: `count` pixels from x0 on canvas row y, at byte `offset`.
struct Span {
    const DrawRect* stamp;
    int y;
    int x0;
    int count;
    size_t offset;
};

// Every row run of every stamp, in memory order: rows top first and, within a row, stamps in
// batch order. A pixel only ever reads itself, so keeping the batch order per row keeps every
// pixel's sequence of stamps, while the sweep through memory stays monotone instead of jumping
// a page per row.
const std::vector<Span>& spansInMemoryOrder(const std::vector<DrawRect>& batch, int radius, const Layers& layers) {
    static std::vector<Span> spans, ordered;
    static std::vector<uint32_t> rowStarts;
    spans.clear();
    forEachStampRow(batch, radius, layers, [](const DrawRect& s, int y, int a, int b, long long rowStart) {
        spans.push_back({&s, y, a, b - a + 1, static_cast<size_t>((rowStart + a) * 4)});
    });
    // A stable counting sort by row index (height - y).
    const size_t height = static_cast<size_t>(layers.canvas->getHeight());
    rowStarts.assign(height + 1, 0);
    for (const Span& span : spans) ++rowStarts[height - static_cast<size_t>(span.y) + 1];
    for (size_t i = 1; i < rowStarts.size(); ++i) rowStarts[i] += rowStarts[i - 1];
    ordered.resize(spans.size());
    for (const Span& span : spans) ordered[rowStarts[height - static_cast<size_t>(span.y)]++] = span;
    return ordered;
}

// The pixels a batch covers, one bit each, for the modes whose result does not depend on how
// often a pixel is painted (copy, dye): each pixel is then painted once, rows in memory order.
class Coverage {
public:
    template <class Fn>  // fn(y, x0, count, offset) for each run of covered pixels
    void paint(const std::vector<DrawRect>& batch, int radius, const Layers& layers, Fn&& fn) {
        const long long width = layers.canvas->getWidth(), height = layers.canvas->getHeight();
        words_ = static_cast<size_t>((width + 63) / 64);
        if (bits_.size() < words_ * static_cast<size_t>(height)) bits_.assign(words_ * static_cast<size_t>(height), 0);
        size_t first = SIZE_MAX, last = 0;
        forEachStampRow(batch, radius, layers, [&](const DrawRect&, int y, int a, int b, long long) {
            const size_t row = static_cast<size_t>(height - y);
            first = std::min(first, row);
            last = std::max(last, row);
            set(bits_.data() + row * words_, a, b);
        });
        if (first == SIZE_MAX) return;
        for (size_t row = first; row <= last; ++row) {
            const int y = static_cast<int>(height - static_cast<long long>(row));
            const size_t rowOffset = row * static_cast<size_t>(width) * 4;
            takeRuns(bits_.data() + row * words_, [&](int x0, int count) {
                fn(y, x0, count, rowOffset + static_cast<size_t>(x0) * 4);
            });
        }
    }

private:
    void set(uint64_t* row, int a, int b) {
        const size_t wa = static_cast<size_t>(a) / 64, wb = static_cast<size_t>(b) / 64;
        const uint64_t lo = ~0ull << (a % 64), hi = ~0ull >> (63 - b % 64);
        if (wa == wb) {
            row[wa] |= lo & hi;
            return;
        }
        row[wa] |= lo;
        for (size_t w = wa + 1; w < wb; ++w) row[w] = ~0ull;
        row[wb] |= hi;
    }
    // Reports the row's runs of set bits and clears the row for the next batch.
    template <class Emit>
    void takeRuns(uint64_t* row, Emit&& emit) {
        long long open = -1;
        for (size_t w = 0; w < words_; ++w) {
            const uint64_t x = row[w];
            if (x == 0 && open < 0) continue;
            row[w] = 0;
            int pos = 0;
            while (pos < 64) {
                if (open < 0) {
                    const uint64_t rest = x >> pos;
                    if (rest == 0) break;
                    pos += __builtin_ctzll(rest);
                    open = static_cast<long long>(w * 64) + pos;
                }
                const uint64_t gaps = ~x >> pos;
                if (gaps == 0) break;  // the run goes on into the next word
                pos += __builtin_ctzll(gaps);
                emit(static_cast<int>(open), static_cast<int>(static_cast<long long>(w * 64) + pos - open));
                open = -1;
            }
        }
        if (open >= 0) emit(static_cast<int>(open), static_cast<int>(static_cast<long long>(words_ * 64) - open));
    }

    std::vector<uint64_t> bits_;
    size_t words_ = 0;
};

Coverage& coverage() {
    static Coverage instance;
    return instance;
}

// The stencil test along one canvas row, with the stencil's own width and height.
class StencilRow {
public:
    StencilRow(const qe::Image* range, int y)
        : data_(range->getData()),
          length_(static_cast<long long>(range->getDataLen())),
          rowStart_(static_cast<long long>(range->getWidth()) * (static_cast<long long>(range->getHeight()) - y)) {}
    bool allows(int x) const {
        const long long offset = (x + rowStart_) * 4;
        return offset < 0 || offset >= length_ || data_[offset + 3] != 0;
    }

private:
    const uint8_t* data_;
    long long length_;
    long long rowStart_;
};

// (c * 307 + s * 205 + 51) >> 9 equals the single-precision c * 0.6 + s * 0.4 truncated, for
// every pair of bytes (the tests check all 65536), and is far cheaper in 16-bit lanes.
inline uint8_t clearFixed(uint32_t c, uint32_t s) { return static_cast<uint8_t>((c * 307 + s * 205 + 51) >> 9); }

void clearRun(uint8_t* __restrict canvas, const uint8_t* __restrict source, size_t bytes) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights = _mm_set1_epi32(205 << 16 | 307);  // (canvas, source) word pairs
    const __m128i bias = _mm_set1_epi32(51);
    for (; i + 16 <= bytes; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(canvas + i));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i lo = _mm_unpacklo_epi8(c, s), hi = _mm_unpackhi_epi8(c, s);
        auto blend = [&](__m128i pairs) {  // 8 (canvas, source) byte pairs to 8 results as words
            const __m128i a = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), weights), bias), 9);
            const __m128i b = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), weights), bias), 9);
            return _mm_packs_epi32(a, b);
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(canvas + i), _mm_packus_epi16(blend(lo), blend(hi)));
    }
#endif
    for (; i < bytes; ++i) canvas[i] = clearFixed(canvas[i], source[i]);
}

void coverPixel(uint8_t* canvas, const uint8_t* source, float strength, float keep) {
#if defined(__SSE2__)
    // The four channels in one register: the same single-precision operations, lane by lane.
    const __m128i zero = _mm_setzero_si128();
    auto widen = [&](const uint8_t* p) {
        int32_t word;
        memcpy(&word, p, 4);
        const __m128i bytes = _mm_cvtsi32_si128(word);
        return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
    };
    __m128 v = _mm_add_ps(_mm_mul_ps(widen(canvas), _mm_set1_ps(keep)), _mm_mul_ps(widen(source), _mm_set1_ps(strength)));
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));  // max first: NaN becomes 0
    const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(v), zero);
    const int32_t out = _mm_cvtsi128_si32(_mm_packus_epi16(words, zero));
    memcpy(canvas, &out, 4);
#else
    for (int c = 0; c < 4; ++c) canvas[c] = toByte(canvas[c] * keep + source[c] * strength);
#endif
}

// Cover strengths by offset from the stamp centre, |dy| rows of 2E + 1 entries indexed by dx + E,
// so a row span reads its strengths contiguously. Rebuilt only when the radius or extent changes.
struct CoverTable {
    static constexpr long long kMaxExtent = 160;
    int radius = 0;
    long long extent = -1;
    std::vector<float> strength, keep;

    void build(int r, long long e) {
        if (r == radius && e == extent) return;
        radius = r;
        extent = e;
        const long long stride = 2 * e + 1;
        strength.resize(static_cast<size_t>((e + 1) * stride));
        keep.resize(strength.size());
        for (long long dy = 0; dy <= e; ++dy)
            for (long long dx = -e; dx <= e; ++dx) {
                float a = coverStrength(r, coverDistance(static_cast<int>(dx), static_cast<int>(dy)));
                strength[static_cast<size_t>(dy * stride + dx + e)] = a;
                keep[static_cast<size_t>(dy * stride + dx + e)] = 1.0f - a;
            }
    }
};

long long stampExtent(const DrawRect& s) {
    return std::max({std::llabs(static_cast<long long>(s.left) - s.centerX),
                     std::llabs(static_cast<long long>(s.right) - s.centerX),
                     std::llabs(static_cast<long long>(s.bottom) - s.centerY),
                     std::llabs(static_cast<long long>(s.top) - s.centerY)});
}

}  // namespace

int toPosition(float v) {
    constexpr float kLimit = 1 << 28;  // far beyond any canvas, far from overflow when a radius is added
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

bool stencilAllows(const qe::Image* range, int x, int y) {
    if (!range) return true;
    return StencilRow(range, y).allows(x);
}

int coverDistance(int dx, int dy) {
    if (dx == 0) return std::abs(dy);
    if (dy == 0) return std::abs(dx);
    const double squared = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
    return static_cast<int>(std::sqrt(squared));
}

bool copyBatch(const std::vector<DrawRect>& batch, int radius, const Layers& layers) {
    if (!usable(layers)) return false;
    uint8_t* canvas = layers.canvas->getData();
    const uint8_t* source = layers.source->getData();
    bool changed = false;
    if (!layers.range) {
        coverage().paint(batch, radius, layers, [&](int, int, int count, size_t o) {
            memcpy(canvas + o, source + o, static_cast<size_t>(count) * 4);
            changed = true;
        });
        return changed;
    }
    coverage().paint(batch, radius, layers, [&](int y, int x0, int count, size_t o) {
        const StencilRow stencil(layers.range, y);
        for (int x = x0; x < x0 + count; ++x, o += 4)
            if (stencil.allows(x)) {
                memcpy(canvas + o, source + o, 4);
                changed = true;
            }
    });
    return changed;
}

bool clearBatch(const std::vector<DrawRect>& batch, int radius, const Layers& layers) {
    if (!usable(layers)) return false;
    uint8_t* canvas = layers.canvas->getData();
    const uint8_t* source = layers.source->getData();
    // The clear mode has no stencil test.
    const std::vector<Span>& spans = spansInMemoryOrder(batch, radius, layers);
    for (const Span& span : spans)
        clearRun(canvas + span.offset, source + span.offset, static_cast<size_t>(span.count) * 4);
    return !spans.empty();
}

bool coverBatch(const std::vector<DrawRect>& batch, int radius, const Layers& layers) {
    if (!usable(layers)) return false;
    uint8_t* canvas = layers.canvas->getData();
    const uint8_t* source = layers.source->getData();
    long long extent = 0;
    for (const DrawRect& s : batch) extent = std::max(extent, stampExtent(s));
    static CoverTable table;
    const bool useTable = extent <= CoverTable::kMaxExtent;
    if (useTable) table.build(radius, extent);
    const long long stride = 2 * extent + 1;
    bool changed = false;
    for (const Span& span : spansInMemoryOrder(batch, radius, layers)) {
        const DrawRect& s = *span.stamp;
        const int y = span.y, x0 = span.x0, count = span.count;
        size_t o = span.offset;
        const int dy = y - s.centerY;
        std::optional<StencilRow> stencil;
        if (layers.range) stencil.emplace(layers.range, y);
        if (useTable) {
            const size_t first = static_cast<size_t>(std::abs(dy) * stride + (x0 - s.centerX) + extent);
            const float* strength = table.strength.data() + first;
            const float* keep = table.keep.data() + first;
            for (int i = 0; i < count; ++i, o += 4) {
                if (stencil && !stencil->allows(x0 + i)) continue;
                coverPixel(canvas + o, source + o, strength[i], keep[i]);
                changed = true;
            }
            continue;
        }
        for (int i = 0; i < count; ++i, o += 4) {
            if (stencil && !stencil->allows(x0 + i)) continue;
            const float a = coverStrength(radius, coverDistance(x0 + i - s.centerX, dy));
            coverPixel(canvas + o, source + o, a, 1.0f - a);
            changed = true;
        }
    }
    return changed;
}

bool ranseBatch(const std::vector<DrawRect>& batch, int radius, const Layers& layers, qe::Color3B dye) {
    if (!usable(layers)) return false;
    uint8_t* canvas = layers.canvas->getData();
    const uint8_t* source = layers.source->getData();
    bool changed = false;
    coverage().paint(batch, radius, layers, [&](int y, int x0, int count, size_t o) {
        std::optional<StencilRow> stencil;
        if (layers.range) stencil.emplace(layers.range, y);
        for (int x = x0; x < x0 + count; ++x, o += 4) {
            if (source[o + 3] <= 9 || (stencil && !stencil->allows(x))) continue;
            canvas[o] = dye.r;
            canvas[o + 1] = dye.g;
            canvas[o + 2] = dye.b;
            canvas[o + 3] = 255;
            changed = true;
        }
    });
    return changed;
}

}  // namespace paint
