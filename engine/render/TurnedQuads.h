// Turned and skewed textured quads drawn by our own sampler instead of pixman's general affine
// fetch: per row only the pixels whose filter footprint touches the texels are visited, and
// transparent footprints are skipped. The samples, weights and blends are pixman's own (16.16
// steps from the pixel centre, 7-bit bilinear weights, texels transparent outside the view,
// OVER and ADD rounded as its combiners do), so the pixels are the ones pixman would give.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/Color.h"

namespace qe {

class Framebuffer;

// The texels a turned quad reads (premultiplied a8r8g8b8, rows top first); outside them it is
// transparent, which shapes its edges. They start at column x, row y of the texels the map
// addresses.
struct TurnedTexels {
    const uint32_t* base;
    int stride, width, height;
    int x = 0, y = 0;
};

// `texels` cut to the smallest box that holds every texel that is not transparent (width 0
// when none is): the same pixels come of drawing it, from fewer rows and shorter spans. Worked
// out once per picture, named by its identity and revision and where the texels lie in it
// (column atX, row atY), and kept for the last few hundred drawn turned.
TurnedTexels visiblePart(const TurnedTexels& texels, uint64_t identity, uint64_t revision, int atX, int atY);

// Pixels [x0, x1) x [y0, y1) of the target, rows top first.
struct TurnedClip {
    int x0, y0, x1, y1;
};

// Device to texel: u = m[0] X + m[1] Y + m[2], v = m[3] X + m[4] Y + m[5], X, Y continuous
// target coordinates (pixel centres at + 0.5), u, v continuous texel coordinates.
struct TurnedMap {
    double m[6];
};

// Draws the texels through `map` over every pixel of the clips (cut to the target),
// multiplied by `color` (rgb tints, a fades) and blended over or added.
void drawTurnedQuad(Framebuffer& target, const TurnedTexels& texels, const TurnedMap& map, Color4B color,
                    bool additive, const TurnedClip* clips, size_t clipCount);

}  // namespace qe
