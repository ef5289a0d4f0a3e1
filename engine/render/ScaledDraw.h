// A small picture drawn scaled along the pixel grid without going through pixman: a particle or a
// bone's picture costs a few hundred pixels, and pixman's set-up of images, transform and mask
// costs as much again for each. The samples, weights and rounding are pixman's own (its 16.16
// steps from the same fixed-point transform, 7-bit bilinear weights, edges clamped, products
// rounded by 255), so the pixels are the ones pixman gives.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qe {

struct ScaledTexels {
    const uint32_t* base;  // premultiplied a8r8g8b8, the texel rectangle read
    int stride, width, height;
};

// A target rectangle [x0, x1) x [y0, y1).
struct TargetBox {
    int x0, y0, x1, y1;
};

// Draws `count` boxes of the target (rows of `stride` pixels) from `texels` through the device-to-texel
// map u = su X + ou, v = sv Y + ov (no turn), each sample multiplied by `opacity` and blended
// OVER (or ADD when `additive`).
void drawScaledDirect(uint32_t* target, int stride, const ScaledTexels& texels, double su, double ou, double sv,
                      double ov, const TargetBox* boxes, size_t count, uint8_t opacity, bool additive);

}  // namespace qe
