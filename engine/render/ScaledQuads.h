// Small scaled quads along the pixel grid (particles) drawn in one pass: each pixel sampled,
// tinted and blended where pixman would need a scratch picture and a second composite for a
// tint. The samples, weights and blends are pixman's own for a bilinear source padded at its
// edges (16.16 steps from the pixel centre, 7-bit weights, OVER and ADD rounded as its
// combiners do), so the pixels are the ones pixman gives.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/Color.h"

namespace qe {

class Framebuffer;

// The texels a quad reads (premultiplied a8r8g8b8, rows top first); samples past them take
// the nearest edge texel.
struct ScaledTexels {
    const uint32_t* base;
    int stride, width, height;
};

// Device to texel along the axes: u = scaleU X + originU, v = scaleV Y + originV, X, Y
// continuous target coordinates (pixel centres at + 0.5).
struct ScaledMap {
    double scaleU, originU, scaleV, originV;
};

// Pixels [x0, x1) x [y0, y1) of the target, rows top first.
struct ScaledClip {
    int x0, y0, x1, y1;
};

// Draws the texels through `map` over every pixel of the clips (cut to the target),
// multiplied by `color` (rgb tints, a fades) and blended over or added.
void drawScaledQuad(Framebuffer& target, const ScaledTexels& texels, const ScaledMap& map, Color4B color,
                    bool additive, const ScaledClip* clips, size_t clipCount);

}  // namespace qe
