// Row-span forms of the paint modes. A point stamp's row is the run of x with dx² < r² - dy²,
// so the radius test moves out of the pixel loop and each row is one contiguous byte run.
#include "paint/PaintSpans.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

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

// Calls fn(stamp, y, x0, count, offset) for every row span of every stamp that lands on the
// canvas (and inside the source's bytes), stamps in batch order.
template <class Fn>
void forEachSpan(const std::vector<DrawRect>& batch, int radius, const Layers& layers, Fn&& fn) {
    const long long width = layers.canvas->getWidth();
    const long long height = layers.canvas->getHeight();
    const long long sourcePixels = static_cast<long long>(layers.source->getDataLen() / 4);
    const long long r2 = static_cast<long long>(radius) * radius;
    for (const DrawRect& s : batch) {
        // Row y = 0 lies below the image, so rows run from 1 to the height.
        const long long x0 = std::max<long long>(s.left, 0), x1 = std::min<long long>(s.right, width - 1);
        const long long y0 = std::max<long long>(s.bottom, 1), y1 = std::min<long long>(s.top, height);
        if (x0 > x1 || y0 > y1) continue;
        for (long long y = y0; y <= y1; ++y) {
            long long a = x0, b = x1;
            if (s.isPoint) {
                const long long dy = y - s.centerY;
                const long long rest = r2 - dy * dy;
                if (rest <= 0) continue;
                const long long k = isqrtBelow(rest);
                a = std::max(a, s.centerX - k);
                b = std::min(b, s.centerX + k);
            }
            const long long rowStart = width * (height - y);
            b = std::min(b, sourcePixels - 1 - rowStart);
            if (a > b) continue;
            fn(s, static_cast<int>(y), static_cast<int>(a), static_cast<int>(b - a + 1),
               static_cast<size_t>((rowStart + a) * 4));
        }
    }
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

void clearRun(uint8_t* __restrict canvas, const uint8_t* __restrict source, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
        float v = canvas[i] * 0.6f + source[i] * 0.4f;
        v = std::min(255.0f, std::max(0.0f, v));  // the clamp of toByte, in a form that vectorises
        canvas[i] = static_cast<uint8_t>(v);
    }
}

void coverPixel(uint8_t* canvas, const uint8_t* source, float strength, float keep) {
    for (int c = 0; c < 4; ++c) {
        float v = canvas[c] * keep + source[c] * strength;
        v = std::min(255.0f, std::max(0.0f, v));
        canvas[c] = static_cast<uint8_t>(v);
    }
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
        forEachSpan(batch, radius, layers, [&](const DrawRect&, int, int, int count, size_t o) {
            memcpy(canvas + o, source + o, static_cast<size_t>(count) * 4);
            changed = true;
        });
        return changed;
    }
    forEachSpan(batch, radius, layers, [&](const DrawRect&, int y, int x0, int count, size_t o) {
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
    bool changed = false;
    // The clear mode has no stencil test.
    forEachSpan(batch, radius, layers, [&](const DrawRect&, int, int, int count, size_t o) {
        clearRun(canvas + o, source + o, static_cast<size_t>(count) * 4);
        changed = true;
    });
    return changed;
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
    forEachSpan(batch, radius, layers, [&](const DrawRect& s, int y, int x0, int count, size_t o) {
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
            return;
        }
        for (int i = 0; i < count; ++i, o += 4) {
            if (stencil && !stencil->allows(x0 + i)) continue;
            const float a = coverStrength(radius, coverDistance(x0 + i - s.centerX, dy));
            coverPixel(canvas + o, source + o, a, 1.0f - a);
            changed = true;
        }
    });
    return changed;
}

bool ranseBatch(const std::vector<DrawRect>& batch, int radius, const Layers& layers, qe::Color3B dye) {
    if (!usable(layers)) return false;
    uint8_t* canvas = layers.canvas->getData();
    const uint8_t* source = layers.source->getData();
    bool changed = false;
    forEachSpan(batch, radius, layers, [&](const DrawRect&, int y, int x0, int count, size_t o) {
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
