// A quad drawn through compositeQuad into pixels the test keeps, clipped to damage boxes, as a
// partly redrawn frame draws it.
#pragma once
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/Framebuffer.h"
#include "render/Renderer.h"

namespace qe::test {

inline void compositeInsideBoxes(std::vector<uint32_t>& pixels, int w, int h, const QuadCommand& q,
                                 const std::vector<pixman_box32_t>& boxes) {
    Framebuffer fb(w, h);
    std::copy(pixels.begin(), pixels.end(), fb.pixels());
    pixman_region32_t damage;
    pixman_region32_init_rects(&damage, boxes.data(), static_cast<int>(boxes.size()));
    const pixman_box32_t* e = pixman_region32_extents(&damage);
    CompositeScratch scratch;
    scratch.damage = &damage;
    scratch.damageExtents = DamageBox{e->x1, e->y1, e->x2, e->y2};
    compositeQuad(fb, q, scratch);
    pixman_region32_fini(&damage);
    std::copy(fb.pixels(), fb.pixels() + pixels.size(), pixels.begin());
}

}  // namespace qe::test
