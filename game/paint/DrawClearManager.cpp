// Clear mode: the batch as row spans, and the single-position operation it must match.
#include "paint/DrawClearManager.h"

#include "paint/PaintSpans.h"

void DrawClearManager::drawClearData() {
    _canvasChanged = paint::clearBatch(_stampBatch, getRadius(), {getInitImage(), getDrawImage(), getRangeImage()},
                                     _batchScratch);
}

void DrawClearManager::onDrawClearImage(int x, int y) {
    const long long o = sharedPixelOffset(x, y);
    if (o < 0) return;
    qe::Image* canvas = getInitImage();
    const qe::Image* source = getDrawImage();
    uint8_t* c = canvas->getData() + o;
    const uint8_t* s = source->getData() + o;
    for (int i = 0; i < 4; ++i) c[i] = paint::clearChannel(c[i], s[i]);
    _canvasChanged = true;
}
