// Strokes: touch points become stamps, and the tick paints a bounded number of them in the
// current mode, then hands the canvas to the sprite.
#include "paint/DrawImageManager.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "core/Director.h"
#include "paint/PaintSpans.h"

using namespace qe;

DrawImageManager* DrawImageManager::_s_instance = nullptr;

namespace {

// Twenty ticks a second; with the caps in drawTick() that is at most 2000 stamps a second, or 1000
// in cover mode.
constexpr float kTickInterval = 0.05f;
const char* const kTickKey = "DrawImageManager.tick";

// Strips between two touch points: round(|d|) as the truncation of |d ± 0.5|; 0 for NaN, and
// saturated far beyond any canvas for an infinite or huge distance.
long long stepCount(float d) {
    const float v = d > 0 ? std::fabs(d + 0.5f) : std::fabs(d - 0.5f);
    constexpr float kHuge = 4.0e18f;
    if (!(v < kHuge)) return v == v ? static_cast<long long>(kHuge) : 0;
    return static_cast<long long>(v);
}

// The strips i in [first, last] of a line of `count`, strip i at major + sign * i along the
// line's main axis and minor + rate * i across it, whose stamps may land within `box` (the
// canvas with a wide margin). The others paint nothing in any mode, so leaving them out keeps
// every byte; a point far off the canvas costs what a stroke across it costs, not its distance.
struct Interval {
    double lo, hi;
};
struct StripRange {
    long long first = 0, last = -1;
};

StripRange stripsNear(long long count, double major, double sign, Interval majorBox, double minor, double rate,
                      Interval minorBox, double margin) {
    if (count <= 0 || !std::isfinite(rate)) return {};
    double lo = sign > 0 ? majorBox.lo - major : major - majorBox.hi;
    double hi = sign > 0 ? majorBox.hi - major : major - majorBox.lo;
    if (rate == 0) {
        if (minor < minorBox.lo || minor > minorBox.hi) return {};
    } else {
        const double a = (minorBox.lo - minor) / rate, b = (minorBox.hi - minor) / rate;
        lo = std::max(lo, std::min(a, b));
        hi = std::min(hi, std::max(a, b));
    }
    // Positions are summed in floats: past 2^24 they round by more than a pixel.
    const double slack = 2 + std::min(margin, (std::fabs(major) + std::fabs(minor) + static_cast<double>(count)) * 0x1p-22);
    lo = std::max(std::floor(lo - slack), 0.0);
    hi = std::min(std::ceil(hi + slack), static_cast<double>(count - 1));
    if (!(lo <= hi)) return {};
    return {static_cast<long long>(lo), static_cast<long long>(hi)};
}

}  // namespace

DrawImageManager* DrawImageManager::getInstance() {
    if (_s_instance) return _s_instance;
    _s_instance = create();
    if (Scene* scene = Director::getInstance()->getRunningScene()) scene->addChild(_s_instance, 1000);
    qe::debug("DrawImageManger");
    return _s_instance;
}

DrawImageManager::~DrawImageManager() {
    if (_s_instance == this) _s_instance = nullptr;
}

void DrawImageManager::onEnter() {
    DrawCopyManager::onEnter();
    schedule([this](float dt) { drawTick(dt); }, kTickInterval, kRepeatForever, 0, kTickKey);
}

void DrawImageManager::onExit() {
    unschedule(kTickKey);
    DrawCopyManager::onExit();
}

// Waiting stamps keep the extents they were queued with, but the tick reads mode, radius and
// images when it paints, so a change here also affects stamps still in the queue.
void DrawImageManager::addDrawImage(Sprite* sprite, std::string initName, std::string drawName,
                                    std::string rangeName, DRAWTYPE drawType, int radius, bool isAuto) {
    _targetSprite = sprite;
    setIsAuto(isAuto);
    setRadius(radius);
    setDrawType(drawType);
    setInitImage(getInitImageIcon(initName));
    setDrawImage(getDrawImageIcon(drawName));
    setRangeImage(getRangeImageIcon(rangeName));
}

void DrawImageManager::onBeganTouch(const Vec2& point) {
    // Cancels a pending end, so the tick does not release the images under the new stroke.
    _isEnd = false;
    _lastPoint = point;
    decodePointVector(point);
}

void DrawImageManager::onMovedTouch(const Vec2& point, bool updateLast) {
    decodePointVector(point);
    if (getIsAuto()) {
        const Vec2 last = _lastPoint;
        const float dx = point.x - last.x, dy = point.y - last.y;
        const float slope = dy / dx;
        const Image* canvas = getInitImage();
        const double width = canvas ? canvas->getWidth() : 0, height = canvas ? canvas->getHeight() : 0;
        const double margin = std::max({width, height, 1024.0}) + std::abs(static_cast<double>(getRadius())) + 8;
        const Interval xs{-margin, width + margin}, ys{-margin, height + margin};
        if (std::fabs(dx) > std::fabs(dy)) {
            const double sign = dx > 0 ? 1 : -1;
            const StripRange r = stripsNear(stepCount(dx), last.x, sign, xs, last.y, sign * slope, ys, margin);
            for (long long i = r.first; i <= r.last; ++i) {
                const float s = static_cast<float>(dx > 0 ? i : -i);
                decodeLineVector(Vec2(last.x + s, last.y + s * slope), false);
            }
        } else {
            const double sign = dy > 0 ? 1 : -1;
            const StripRange r = stripsNear(stepCount(dy), last.y, sign, ys, last.x, sign / slope, xs, margin);
            for (long long i = r.first; i <= r.last; ++i) {
                const float s = static_cast<float>(dy > 0 ? i : -i);
                decodeLineVector(Vec2(last.x + s / slope, last.y + s), true);
            }
        }
    }
    if (updateLast) _lastPoint = point;
}

// Only marks the end; stamps still queued are painted before the tick releases the images.
void DrawImageManager::onEndTouch() { _isEnd = true; }

// Abandons unpainted stamps and releases the images at once; clearing the end mark keeps the tick
// from releasing them a second time.
void DrawImageManager::dropStroke() {
    _stampQueue.clear();
    _stampBatch.clear();
    _isEnd = false;
    releaseStrokeImages();
}

void DrawImageManager::queueStamp(const Vec2& point, int halfX, int halfY, bool isPoint) {
    // Each field truncates its own float value, so a bound may sit one short of centre ± extent.
    DrawRect stamp;
    stamp.left = paint::toBound(point.x, -halfX);
    stamp.right = paint::toBound(point.x, halfX);
    stamp.bottom = paint::toBound(point.y, -halfY);
    stamp.top = paint::toBound(point.y, halfY);
    stamp.centerX = paint::toPosition(point.x);
    stamp.centerY = paint::toPosition(point.y);
    stamp.isPoint = isPoint;
    _stampQueue.push_back(stamp);
}

void DrawImageManager::decodePointVector(const Vec2& point) {
    queueStamp(point, getRadius(), getRadius(), true);
}

// The strip lies across the direction of the steps: the radius extends to both sides and w runs
// along the steps.
void DrawImageManager::decodeLineVector(const Vec2& point, bool alongY) {
    // Copy-mode strips are 11 pixels thick so a fast stroke leaves no gaps; the others are 1.
    const int w = getDrawType() == DRAWTYPE_COPY ? 5 : 0;
    const int r = getRadius();
    if (alongY)
        queueStamp(point, r, w, false);
    else
        queueStamp(point, w, r, false);
}

void DrawImageManager::drawTick(float) {
    if (_stampQueue.empty()) {
        if (_isEnd) {
            _isEnd = false;
            releaseStrokeImages();
        }
        return;
    }
    // With 120 copy stamps waiting, this tick paints the oldest 100 and the next one the other 20.
    const size_t cap = getDrawType() == DRAWTYPE_COVER ? 50 : 100;
    const size_t n = std::min(_stampQueue.size(), cap);
    if (n == _stampQueue.size()) {
        _stampBatch.swap(_stampQueue);  // the usual tick takes the whole queue; the batch was empty
    } else {
        _stampBatch.assign(_stampQueue.begin(), _stampQueue.begin() + static_cast<std::ptrdiff_t>(n));
        _stampQueue.erase(_stampQueue.begin(), _stampQueue.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // Reset first, so a draw type outside the switch does not keep the last tick's value.
    _canvasChanged = false;
    switch (getDrawType()) {
        case DRAWTYPE_COPY: drawCopyData(); break;
        case DRAWTYPE_COVER: drawCoverData(); break;
        case DRAWTYPE_CLEAR: drawClearData(); break;
        case DRAWTYPE_RANSE: drawRanseData(); break;
        default: break;
    }
    // The batch must be empty before the next swap, or painted stamps would return to the queue
    // and be applied again.
    _stampBatch.clear();
    addSpriteTexture();
}

void DrawImageManager::drawRanseData() {
    _canvasChanged =
        paint::ranseBatch(_stampBatch, getRadius(), {getInitImage(), getDrawImage(), getRangeImage()}, _dyeColor,
                          _batchScratch);
}

void DrawImageManager::onDrawRanseImage(int x, int y) {
    const long long o = sharedPixelOffset(x, y);
    if (o < 0 || !getIsRange(x, y)) return;
    Image* canvas = getInitImage();
    const Image* source = getDrawImage();
    // Source pixels with alpha 9 or less stay undyed; from 10 up the canvas pixel becomes the
    // fully opaque dye colour, whatever the source colour.
    if (source->getData()[o + 3] <= 9) return;
    uint8_t* c = canvas->getData() + o;
    c[0] = _dyeColor.r;
    c[1] = _dyeColor.g;
    c[2] = _dyeColor.b;
    c[3] = 255;
    _canvasChanged = true;
}
