// The paint modes applied a row at a time: each stamp is clipped to the canvas once and painted
// as contiguous row spans. The bytes are exactly those of visiting every position one by one.
#pragma once
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "base/Color.h"
#include "image/Image.h"
#include "paint/BatchScratch.h"
#include "paint/DrawManager.h"

namespace paint {

// The images one batch works on. The source is read at the canvas's byte offsets; where it is
// shorter than the canvas nothing is painted. The stencil may be null.
struct Layers {
    qe::Image* canvas = nullptr;
    const qe::Image* source = nullptr;
    const qe::Image* range = nullptr;
};

// Each applies the stamps in order with `radius` as the brush radius and answers whether a
// canvas pixel was written; `scratch` is the painting manager's.
bool copyBatch(const std::vector<DrawRect>& batch, int radius, const Layers& layers, BatchScratch& scratch);
bool clearBatch(const std::vector<DrawRect>& batch, int radius, const Layers& layers, BatchScratch& scratch);
bool coverBatch(const std::vector<DrawRect>& batch, int radius, const Layers& layers, BatchScratch& scratch);
bool ranseBatch(const std::vector<DrawRect>& batch, int radius, const Layers& layers, qe::Color3B dye,
                BatchScratch& scratch);

// Byte offset of canvas position (x, y): y counts up from below the bottom row.
inline long long pixelOffset(int width, int height, int x, int y) {
    return (static_cast<long long>(x) + static_cast<long long>(width) * (static_cast<long long>(height) - y)) * 4;
}

// Whether the stencil lets (x, y) be painted: no stencil, outside it, or alpha not 0.
bool stencilAllows(const qe::Image* range, int x, int y);

// Float results are stored by truncation; the clamp only matters for a stamp queued with a
// larger radius than the one now set, whose cover strength goes negative.
inline uint8_t toByte(float v) {
    if (v >= 255.0f) return 255;
    return v > 0.0f ? static_cast<uint8_t>(v) : 0;
}

inline uint8_t clearChannel(uint8_t canvas, uint8_t source) { return toByte(canvas * 0.6f + source * 0.4f); }

// Distance as the cover mode measures it: exact along the centre's row and column, else the
// truncated square root.
int coverDistance(int dx, int dy);

inline float coverStrength(int radius, int distance) {
    return static_cast<float>(radius - distance) / static_cast<float>(radius) * 0.2f;
}

inline uint8_t coverChannel(uint8_t canvas, uint8_t source, float strength) {
    return toByte(canvas * (1.0f - strength) + source * strength);
}

// A touch coordinate kept far beyond any canvas, and far from int overflow when a radius is
// added; NaN becomes 0.
inline float clampPosition(float v) {
    constexpr float kLimit = 1 << 28;
    return v == v ? std::clamp(v, -kLimit, kLimit) : 0.0f;
}

// Float to canvas position: truncation toward zero.
inline int toPosition(float v) { return static_cast<int>(clampPosition(v)); }

// A stamp bound: v + offset in single precision, then truncated, so a strip centred at x = -0.5
// with half-width 5 reaches x = 4. Saturates at the int range.
inline int toBound(float v, int offset) {
    const float at = clampPosition(v) + static_cast<float>(offset);
    if (at >= 2147483648.0f) return INT_MAX;
    if (at <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(at);
}

}  // namespace paint
