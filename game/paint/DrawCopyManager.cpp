// Copy mode: the batch as row spans, and the single-position operation it must match.
#include "paint/DrawCopyManager.h"

#include <cstring>

#include "paint/PaintSpans.h"

void DrawCopyManager::drawCopyData() {
    _canvasChanged = paint::copyBatch(_stampBatch, getRadius(), {getInitImage(), getDrawImage(), getRangeImage()});
}

void DrawCopyManager::onDrawCopyImage(int x, int y) {
    qe::Image* canvas = getInitImage();
    const qe::Image* source = getDrawImage();
    if (!canvas || !source || !getIsRange(x, y)) return;
    const long long o = paint::pixelOffset(canvas->getWidth(), canvas->getHeight(), x, y);
    if (o < 0 || o + 4 > static_cast<long long>(canvas->getDataLen()) ||
        o + 4 > static_cast<long long>(source->getDataLen()))
        return;
    memcpy(canvas->getData() + o, source->getData() + o, 4);
    _canvasChanged = true;
}
