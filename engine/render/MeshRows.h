// One row of a textured mesh triangle: each pixel a bilinear sample (8-bit weights, texels
// clamped to the edges) stepped along the row in 16.16, multiplied by the tint and blended over
// or added. The vector loop takes two pixels at a time with no branch but for clear footprints;
// the scalar loop is the same arithmetic one pixel at a time, for builds without vector lanes.
#pragma once
#include <cstdint>

#include "base/Color.h"

namespace qe {

// Premultiplied a8r8g8b8 texels, rows top first.
struct MeshTexels {
    const uint32_t* base;
    int stride, width, height;
};

// Where a row reads: its first pixel's sample at (u, v), half a texel already taken off, and
// the step to the next pixel, all in 16.16. `inside` when every sample's footprint lies in the
// texels (no clamping needed).
struct MeshSpan {
    int64_t u, v, du, dv;
    bool inside;
};

// Draws `count` pixels from `out` on.
void drawMeshRow(uint32_t* out, int count, const MeshSpan& span, const MeshTexels& texels, Color4B color,
                 bool additive);
void drawMeshRowScalar(uint32_t* out, int count, const MeshSpan& span, const MeshTexels& texels, Color4B color,
                       bool additive);

}  // namespace qe
