// Copy mode: the batch as row spans, and the single-position operation it must match.
#include "paint/DrawCopyManager.h"

#include <cstring>

#include "paint/PaintSpans.h"

void DrawCopyManager::drawCopyData() {
    _canvasChanged = paint::copyBatch(_stampBatch, getRadius(), {getInitImage(), getDrawImage(), getRangeImage()},
                                     _batchScratch);
}

void DrawCopyManager::onDrawCopyImage(int x, int y) {
    const long long o = sharedPixelOffset(x, y);
    if (o < 0 || !getIsRange(x, y)) return;
    qe::Image* canvas = getInitImage();
    const qe::Image* source = getDrawImage();
    memcpy(canvas->getData() + o, source->getData() + o, 4);
    _canvasChanged = true;
}
