// The paint modes in their plainest per-pixel form: every position of every stamp visited,
// x outer and y inner. The fast forms in game/paint must give these bytes.
#pragma once
#include <vector>

#include "base/Color.h"
#include "image/Image.h"
#include "paint/DrawManager.h"

namespace paintref {

// Applies `batch` to `canvas` in `mode` and answers whether a canvas pixel was written.
// `range` may be null. A source shorter than the canvas is read only where it has bytes.
bool applyBatch(DRAWTYPE mode, const std::vector<DrawRect>& batch, int radius, qe::Image* canvas,
                const qe::Image* source, const qe::Image* range, qe::Color3B dye = {0, 0, 0});

}  // namespace paintref
