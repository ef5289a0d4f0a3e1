// Cover mode: the batch as row spans, and the single-position operation it must match.
#include "paint/DrawCoverManager.h"

#include "paint/PaintSpans.h"

// Overwrites _canvasChanged with the batch's result, whereas the single-position form below only
// raises it.
void DrawCoverManager::drawCoverData() {
    _canvasChanged = paint::coverBatch(_stampBatch, getRadius(), {getInitImage(), getDrawImage(), getRangeImage()},
                                     _batchScratch);
}

void DrawCoverManager::onDrawCoverImage(const DrawRect& stamp, int x, int y) {
    const long long o = sharedPixelOffset(x, y);
    if (o < 0 || !getIsRange(x, y)) return;
    qe::Image* canvas = getInitImage();
    const qe::Image* source = getDrawImage();
    // Strength depends on the distance from the stamp's centre, not its edges, so overlapping
    // stamps blend the same pixel by different amounts.
    const float a = paint::coverStrength(getRadius(), paint::coverDistance(x - stamp.centerX, y - stamp.centerY));
    uint8_t* c = canvas->getData() + o;
    const uint8_t* s = source->getData() + o;
    // Alpha is blended along with the colour channels.
    for (int i = 0; i < 4; ++i) c[i] = paint::coverChannel(c[i], s[i], a);
    _canvasChanged = true;
}
