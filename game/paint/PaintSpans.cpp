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
#include <immintrin.h>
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
struct HalfWidths {
    long long built = -1;  // keyed on |radius|, so no radius matches the unbuilt table
    std::vector<int> widths;

    const std::vector<int>& of(int radius) {
        const long long r = std::llabs(static_cast<long long>(radius));  // only r² matters
        if (built != r) {
            built = r;
            widths.resize(static_cast<size_t>(r));
            for (long long dy = 0; dy < r; ++dy)
                widths[static_cast<size_t>(dy)] = static_cast<int>(isqrtBelow(r * r - dy * dy));
        }
        return widths;
    }
};

// Calls fn(stamp, y, a, b, rowStart) for each row of each stamp that lands on the canvas, x from
// a to b inclusive, in batch order; rowStart is the pixel index of the row's first pixel. Runs
// stop where the source's bytes end.
template <class Fn>
void forEachStampRow(const std::vector<DrawRect>& batch, const std::vector<int>& widths, const Layers& layers, Fn&& fn) {
    const long long width = layers.canvas->getWidth();
    const long long height = layers.canvas->getHeight();
    const long long sourcePixels = static_cast<long long>(layers.source->getDataLen() / 4);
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
struct SpanLists {
    HalfWidths halfWidths;
    std::vector<Span> spans, ordered;
    std::vector<uint32_t> rowStarts;
};

const std::vector<Span>& spansInMemoryOrder(const std::vector<DrawRect>& batch, int radius, const Layers& layers,
                                            SpanLists& lists) {
    std::vector<Span>& spans = lists.spans;
    std::vector<Span>& ordered = lists.ordered;
    std::vector<uint32_t>& rowStarts = lists.rowStarts;
    spans.clear();
    forEachStampRow(batch, lists.halfWidths.of(radius), layers,
                    [&spans](const DrawRect& s, int y, int a, int b, long long rowStart) {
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

// The union of a batch's row runs, for the modes whose result does not depend on how often a
// pixel is painted (copy, dye): each covered pixel is painted once, rows in memory order. Each row
// keeps one interval, grown straight from the stamps' row spans; a row where a span neither
// overlaps nor touches the interval so far is marked split and merged exactly afterwards. The
// stamps of a stroke overlap their neighbours, so split rows are the exception.
class RowUnion {
public:
    template <class Fn>  // fn(y, x0, count, offset) for each run of covered pixels
    void paint(const std::vector<DrawRect>& batch, int radius, const Layers& layers, Fn&& fn) {
        if (!clip(batch, radius, layers)) return;
        for (const Clipped& c : clipped_) addRows(c);
        if (anySplit_) collectSplitRows();
        size_t piece = 0;
        for (int q = first_; q <= last_; ++q) {
            const int y = height_ - q;
            const size_t rowOffset = static_cast<size_t>(q) * static_cast<size_t>(width_) * 4;
            if (split_[q]) {
                // Pieces are sorted by row, then by left end: merge the ones that touch.
                int a = pieces_[piece].a, b = pieces_[piece].b;
                for (++piece; piece < pieces_.size() && pieces_[piece].q == q; ++piece) {
                    if (pieces_[piece].a > b + 1) {
                        fn(y, a, b - a + 1, rowOffset + static_cast<size_t>(a) * 4);
                        a = pieces_[piece].a;
                    }
                    b = std::max(b, pieces_[piece].b);
                }
                fn(y, a, b - a + 1, rowOffset + static_cast<size_t>(a) * 4);
            } else if (lo_[q] <= hi_[q]) {
                fn(y, lo_[q], hi_[q] - lo_[q] + 1, rowOffset + static_cast<size_t>(lo_[q]) * 4);
            }
            lo_[q] = kEmptyLo;
            hi_[q] = kEmptyHi;
            split_[q] = 0;
        }
    }

private:
    static constexpr int32_t kEmptyLo = 1 << 30, kEmptyHi = -(1 << 30);
    static constexpr int32_t kWide = 1 << 29;  // a half-width that the clip always cuts
    static constexpr int kLanes = 8;  // padding for the widest vector loop's spare lanes

    // One stamp cut to the canvas (and to the rows the source fully holds), in row indices
    // q = height - y. Row q's span is [max(x0, c - t[q]), min(x1, c + t[q])].
    struct Clipped {
        int q0, q1, x0, x1, c;
        const int32_t* t;  // indexed by q - q0
        int partialX1;     // the source's partial row, when the stamp reaches it; else -1
    };
    struct Piece {
        int q, a, b;
    };

    bool clip(const std::vector<DrawRect>& batch, int radius, const Layers& layers) {
        width_ = layers.canvas->getWidth();
        height_ = layers.canvas->getHeight();
        const long long sourcePixels = static_cast<long long>(layers.source->getDataLen() / 4);
        // Rows the source holds whole, and the row it ends part way through.
        const long long fullRows = std::min<long long>(height_, sourcePixels / width_);
        const long long partialEnd = fullRows < height_ ? sourcePixels % width_ : 0;
        const long long r = std::llabs(static_cast<long long>(radius));  // only r² matters
        buildTables(r);
        const size_t rows = static_cast<size_t>(height_) + kLanes;
        if (lo_.size() < rows) {
            lo_.assign(rows, kEmptyLo);
            hi_.assign(rows, kEmptyHi);
            split_.assign(rows, 0);
        }
        clipped_.clear();
        first_ = height_;
        last_ = -1;
        anySplit_ = false;
        auto add = [&](const DrawRect& s) {
            long long y0 = std::max<long long>(s.bottom, 1), y1 = std::min<long long>(s.top, height_);
            if (s.isPoint) {
                y0 = std::max(y0, s.centerY - r + 1);
                y1 = std::min(y1, s.centerY + r - 1);
            }
            const long long x0 = std::max<long long>(s.left, 0), x1 = std::min<long long>(s.right, width_ - 1);
            if (x0 > x1 || y0 > y1) return;
            long long q0 = height_ - y1, q1 = height_ - y0;
            Clipped c{static_cast<int>(q0), 0, static_cast<int>(x0), static_cast<int>(x1), 0, wide_.data() + kLanes, -1};
            if (s.isPoint) {
                // Far-off centres only matter through spans the clip cuts anyway.
                c.c = static_cast<int>(std::clamp<long long>(s.centerX, -kWide, kWide));
                c.t = disc_.data() + kLanes + (q0 - (height_ - s.centerY) + r - 1);
            }
            if (q0 <= fullRows && fullRows <= q1 && partialEnd > 0) c.partialX1 = static_cast<int>(partialEnd - 1);
            c.q1 = static_cast<int>(std::min(q1, fullRows - 1));
            if (c.q0 > c.q1 && c.partialX1 < 0) return;
            first_ = std::min(first_, c.q0);
            last_ = std::max(last_, c.partialX1 >= 0 ? static_cast<int>(fullRows) : c.q1);
            clipped_.push_back(c);
        };
        // The union does not depend on the order, but fewer rows split when each stamp meets
        // what it overlaps: a move queues its point stamp before the strips that lead up to it,
        // so such a point goes in after its strips.
        const DrawRect* held = nullptr;
        for (size_t i = 0; i < batch.size(); ++i) {
            const DrawRect& s = batch[i];
            const bool stripsFollow = i + 1 < batch.size() && !batch[i + 1].isPoint;
            if (s.isPoint && stripsFollow) {
                if (held) add(*held);
                held = &s;
                continue;
            }
            add(s);
            if (held && !stripsFollow) {
                add(*held);
                held = nullptr;
            }
        }
        if (held) add(*held);
        return !clipped_.empty();
    }

    // disc_: half-widths of a point stamp's rows by dy + r - 1 (for |dy| < r, the largest k with
    // k² + dy² < r²); disc_ and wide_ have kLanes of padding each side for the spare lanes.
    void buildTables(long long r) {
        if (r != discRadius_) {
            discRadius_ = r;
            const size_t n = r > 0 ? static_cast<size_t>(2 * r - 1) : 0;
            disc_.assign(n + 2 * kLanes, 0);
            for (long long dy = 1 - r; dy < r; ++dy)
                disc_[static_cast<size_t>(dy + r - 1) + kLanes] = static_cast<int32_t>(std::min<long long>(isqrtBelow(r * r - dy * dy), kWide));
        }
        if (wide_.size() < static_cast<size_t>(height_) + 2 * kLanes) wide_.assign(static_cast<size_t>(height_) + 2 * kLanes, kWide);
    }

    static int spanStart(const Clipped& c, int q) { return std::max(c.x0, c.c - c.t[q - c.q0]); }
    static int spanEnd(const Clipped& c, int q) {
        const int b = std::min(c.x1, c.c + c.t[q - c.q0]);
        return q > c.q1 ? std::min(b, c.partialX1) : b;
    }

    void addSpan(int q, int a, int b) {
        if (a > b) return;
        if (lo_[q] <= hi_[q] && (b + 1 < lo_[q] || a > hi_[q] + 1)) split_[q] = 1, anySplit_ = true;
        lo_[q] = std::min(lo_[q], a);
        hi_[q] = std::max(hi_[q], b);
    }

    void addRows(const Clipped& c) {
        if (c.q0 <= c.q1) {
#if defined(__SSE2__)
            const bool split = hasAvx2() ? addRowsAvx2(c, lo_.data(), hi_.data(), split_.data())
                                         : addRowsSse2(c, lo_.data(), hi_.data(), split_.data());
            if (split) anySplit_ = true;
#else
            for (int q = c.q0; q <= c.q1; ++q) addSpan(q, spanStart(c, q), spanEnd(c, q));
#endif
        }
        if (c.partialX1 >= 0) addSpan(c.q1 + 1, spanStart(c, c.q1 + 1), spanEnd(c, c.q1 + 1));
    }

#if defined(__SSE2__)
    static bool hasAvx2() {
        static const bool has = __builtin_cpu_supports("avx2");
        return has;
    }

    // addSpan for rows q0..q1, several rows at a time in groups aligned to the lane count, so
    // that a load meets the store of an earlier stamp whole and is forwarded. Lanes outside
    // q0..q1 keep their values. Both answer whether a row became split.
    static bool addRowsSse2(const Clipped& c, int32_t* loRows, int32_t* hiRows, int32_t* splitRows) {
        auto min32 = [](__m128i x, __m128i y) { const __m128i m = _mm_cmpgt_epi32(x, y); return _mm_or_si128(_mm_and_si128(m, y), _mm_andnot_si128(m, x)); };
        auto max32 = [](__m128i x, __m128i y) { const __m128i m = _mm_cmpgt_epi32(x, y); return _mm_or_si128(_mm_and_si128(m, x), _mm_andnot_si128(m, y)); };
        auto select = [](__m128i m, __m128i x, __m128i y) { return _mm_or_si128(_mm_and_si128(m, x), _mm_andnot_si128(m, y)); };
        const __m128i x0 = _mm_set1_epi32(c.x0), x1 = _mm_set1_epi32(c.x1), centre = _mm_set1_epi32(c.c);
        const __m128i one = _mm_set1_epi32(1), step = _mm_set1_epi32(4);
        const __m128i begin = _mm_set1_epi32(c.q0 - 1), end = _mm_set1_epi32(c.q1 + 1);
        int q = c.q0 & ~3;
        __m128i lane = _mm_setr_epi32(q, q + 1, q + 2, q + 3);
        __m128i split = _mm_setzero_si128();
        for (; q <= c.q1; q += 4, lane = _mm_add_epi32(lane, step)) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.t + (q - c.q0)));
            const __m128i a = max32(x0, _mm_sub_epi32(centre, t)), b = min32(x1, _mm_add_epi32(centre, t));
            const __m128i inside = _mm_and_si128(_mm_cmpgt_epi32(lane, begin), _mm_cmpgt_epi32(end, lane));
            const __m128i valid = _mm_andnot_si128(_mm_cmpgt_epi32(a, b), inside);
            __m128i* loAt = reinterpret_cast<__m128i*>(loRows + q);
            __m128i* hiAt = reinterpret_cast<__m128i*>(hiRows + q);
            __m128i* splitAt = reinterpret_cast<__m128i*>(splitRows + q);
            const __m128i lo = _mm_loadu_si128(loAt), hi = _mm_loadu_si128(hiAt);
            const __m128i gap = _mm_or_si128(_mm_cmpgt_epi32(lo, _mm_add_epi32(b, one)), _mm_cmpgt_epi32(a, _mm_add_epi32(hi, one)));
            const __m128i splits = _mm_andnot_si128(_mm_cmpgt_epi32(lo, hi), _mm_and_si128(valid, gap));
            split = _mm_or_si128(split, splits);
            _mm_storeu_si128(splitAt, _mm_or_si128(_mm_loadu_si128(splitAt), _mm_and_si128(splits, one)));
            _mm_storeu_si128(loAt, select(valid, min32(lo, a), lo));
            _mm_storeu_si128(hiAt, select(valid, max32(hi, b), hi));
        }
        return _mm_movemask_epi8(split) != 0;
    }

    __attribute__((target("avx2"))) static bool addRowsAvx2(const Clipped& c, int32_t* loRows, int32_t* hiRows, int32_t* splitRows) {
        const __m256i x0 = _mm256_set1_epi32(c.x0), x1 = _mm256_set1_epi32(c.x1), centre = _mm256_set1_epi32(c.c);
        const __m256i one = _mm256_set1_epi32(1), step = _mm256_set1_epi32(8);
        const __m256i begin = _mm256_set1_epi32(c.q0 - 1), end = _mm256_set1_epi32(c.q1 + 1);
        int q = c.q0 & ~7;
        __m256i lane = _mm256_add_epi32(_mm256_set1_epi32(q), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        __m256i split = _mm256_setzero_si256();
        for (; q <= c.q1; q += 8, lane = _mm256_add_epi32(lane, step)) {
            const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.t + (q - c.q0)));
            const __m256i a = _mm256_max_epi32(x0, _mm256_sub_epi32(centre, t)), b = _mm256_min_epi32(x1, _mm256_add_epi32(centre, t));
            const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi32(lane, begin), _mm256_cmpgt_epi32(end, lane));
            const __m256i valid = _mm256_andnot_si256(_mm256_cmpgt_epi32(a, b), inside);
            __m256i* loAt = reinterpret_cast<__m256i*>(loRows + q);
            __m256i* hiAt = reinterpret_cast<__m256i*>(hiRows + q);
            __m256i* splitAt = reinterpret_cast<__m256i*>(splitRows + q);
            const __m256i lo = _mm256_loadu_si256(loAt), hi = _mm256_loadu_si256(hiAt);
            const __m256i gap = _mm256_or_si256(_mm256_cmpgt_epi32(lo, _mm256_add_epi32(b, one)), _mm256_cmpgt_epi32(a, _mm256_add_epi32(hi, one)));
            const __m256i splits = _mm256_andnot_si256(_mm256_cmpgt_epi32(lo, hi), _mm256_and_si256(valid, gap));
            split = _mm256_or_si256(split, splits);
            _mm256_storeu_si256(splitAt, _mm256_or_si256(_mm256_loadu_si256(splitAt), _mm256_and_si256(splits, one)));
            _mm256_storeu_si256(loAt, _mm256_blendv_epi8(lo, _mm256_min_epi32(lo, a), valid));
            _mm256_storeu_si256(hiAt, _mm256_blendv_epi8(hi, _mm256_max_epi32(hi, b), valid));
        }
        return _mm256_movemask_epi8(split) != 0;
    }
#endif

    // Every span that falls on a split row, sorted by row and then by left end.
    void collectSplitRows() {
        splitRows_.clear();
        for (int q = first_; q <= last_; ++q)
            if (split_[q]) splitRows_.push_back(q);
        pieces_.clear();
        for (const Clipped& c : clipped_) {
            const int top = c.partialX1 >= 0 ? c.q1 + 1 : c.q1;
            for (auto it = std::lower_bound(splitRows_.begin(), splitRows_.end(), c.q0); it != splitRows_.end() && *it <= top; ++it) {
                const int a = spanStart(c, *it), b = spanEnd(c, *it);
                if (a <= b) pieces_.push_back({*it, a, b});
            }
        }
        // A counting sort by row, then each row's pieces by left end.
        rowStarts_.assign(static_cast<size_t>(last_ - first_ + 2), 0);
        for (const Piece& p : pieces_) ++rowStarts_[static_cast<size_t>(p.q - first_ + 1)];
        for (size_t i = 1; i < rowStarts_.size(); ++i) rowStarts_[i] += rowStarts_[i - 1];
        sorted_.resize(pieces_.size());
        for (const Piece& p : pieces_) sorted_[rowStarts_[static_cast<size_t>(p.q - first_)]++] = p;
        size_t begin = 0;
        while (begin < sorted_.size()) {
            size_t end = begin + 1;
            while (end < sorted_.size() && sorted_[end].q == sorted_[begin].q) ++end;
            std::sort(sorted_.begin() + static_cast<std::ptrdiff_t>(begin), sorted_.begin() + static_cast<std::ptrdiff_t>(end),
                      [](const Piece& x, const Piece& y) { return x.a < y.a; });
            begin = end;
        }
        pieces_.swap(sorted_);
    }

    int width_ = 0, height_ = 0, first_ = 0, last_ = -1;
    bool anySplit_ = false;
    long long discRadius_ = -1;
    std::vector<int32_t> lo_, hi_, split_, disc_, wide_;
    std::vector<int> splitRows_;
    std::vector<uint32_t> rowStarts_;
    std::vector<Clipped> clipped_;
    std::vector<Piece> pieces_, sorted_;
};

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

// On cache lines of its own: the row tables are written by every tick (measured: the copy
// tick is a few percent slower when they share a line with whatever the allocator put beside them).
struct alignas(64) BatchScratch::Tables {
    SpanLists spans;
    RowUnion rowUnion;
    CoverTable cover;
};

BatchScratch::BatchScratch() : tables_(std::make_unique<Tables>()) {}
BatchScratch::~BatchScratch() = default;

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

bool copyBatch(const std::vector<DrawRect>& batch, int radius, const Layers& layers, BatchScratch& scratch) {
    if (!usable(layers)) return false;
    uint8_t* canvas = layers.canvas->getData();
    const uint8_t* source = layers.source->getData();
    bool changed = false;
    if (!layers.range) {
        scratch.tables().rowUnion.paint(batch, radius, layers, [&](int, int, int count, size_t o) {
            memcpy(canvas + o, source + o, static_cast<size_t>(count) * 4);
            changed = true;
        });
        return changed;
    }
    scratch.tables().rowUnion.paint(batch, radius, layers, [&](int y, int x0, int count, size_t o) {
        const StencilRow stencil(layers.range, y);
        for (int x = x0; x < x0 + count; ++x, o += 4)
            if (stencil.allows(x)) {
                memcpy(canvas + o, source + o, 4);
                changed = true;
            }
    });
    return changed;
}

bool clearBatch(const std::vector<DrawRect>& batch, int radius, const Layers& layers, BatchScratch& scratch) {
    if (!usable(layers)) return false;
    uint8_t* canvas = layers.canvas->getData();
    const uint8_t* source = layers.source->getData();
    // The clear mode has no stencil test.
    const std::vector<Span>& spans = spansInMemoryOrder(batch, radius, layers, scratch.tables().spans);
    for (const Span& span : spans)
        clearRun(canvas + span.offset, source + span.offset, static_cast<size_t>(span.count) * 4);
    return !spans.empty();
}

bool coverBatch(const std::vector<DrawRect>& batch, int radius, const Layers& layers, BatchScratch& scratch) {
    if (!usable(layers)) return false;
    uint8_t* canvas = layers.canvas->getData();
    const uint8_t* source = layers.source->getData();
    long long extent = 0;
    for (const DrawRect& s : batch) extent = std::max(extent, stampExtent(s));
    CoverTable& table = scratch.tables().cover;
    const bool useTable = extent <= CoverTable::kMaxExtent;
    if (useTable) table.build(radius, extent);
    const long long stride = 2 * extent + 1;
    bool changed = false;
    for (const Span& span : spansInMemoryOrder(batch, radius, layers, scratch.tables().spans)) {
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

bool ranseBatch(const std::vector<DrawRect>& batch, int radius, const Layers& layers, qe::Color3B dye,
                BatchScratch& scratch) {
    if (!usable(layers)) return false;
    uint8_t* canvas = layers.canvas->getData();
    const uint8_t* source = layers.source->getData();
    bool changed = false;
    scratch.tables().rowUnion.paint(batch, radius, layers, [&](int y, int x0, int count, size_t o) {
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
