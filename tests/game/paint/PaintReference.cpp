// Per-pixel paint modes, written plainly so that each rule can be read off the code.
#include "PaintReference.h"

#include <cmath>
#include <cstdlib>

namespace paintref {
namespace {

// Applies a batch of brush stamps to a canvas one pixel at a time. applyBatch walks the box of
// each stamp, drops positions off the canvas or outside a round stamp, and hands the rest to the
// function for the paint mode. Those functions share one Target, which carries the images, dye and
// radius and remembers whether any pixel was written. Positions count upwards with y = height as
// the top row, and offsetIn turns them into byte offsets.
struct Target {
    qe::Image* canvas;
    const qe::Image* source;
    const qe::Image* range;
    qe::Color3B dye;
    int radius;
    bool changed = false;
};

// Rows are stored from the top down. In a 10 x 20 image (3, 20) is byte 12 and (3, 19) byte 52,
// while y = 0 gives 812, past the 800 bytes of data.
long long offsetIn(const qe::Image* image, int x, int y) {
    return (static_cast<long long>(x) + static_cast<long long>(image->getWidth()) * (image->getHeight() - y)) * 4;
}

bool isRange(const Target& t, int x, int y) {
    if (!t.range) return true;
    long long o = offsetIn(t.range, x, y);
    // Positions beyond the range image count as paintable, so only a pixel it really holds with
    // alpha 0 blocks painting.
    if (o < 0 || o >= static_cast<long long>(t.range->getDataLen())) return true;
    return t.range->getData()[o + 3] != 0;
}

// The canvas offset of (x, y) when both images hold the pixel there, else -1.
long long offsetFor(const Target& t, int x, int y) {
    long long o = offsetIn(t.canvas, x, y);
    if (o >= static_cast<long long>(t.canvas->getDataLen())) return -1;
    // The source is read at the canvas's offset, so the same offset means the same position only
    // when both widths are equal.
    if (o + 4 > static_cast<long long>(t.source->getDataLen())) return -1;
    return o;
}

// Fractions are cut off, not rounded: 254.9 becomes 254.
uint8_t store(float v) {
    if (v >= 255.0f) return 255;  // only a stale larger radius in cover mode gets here
    if (v > 0.0f) return static_cast<uint8_t>(v);
    return 0;
}

void copyPixel(Target& t, int x, int y) {
    if (!isRange(t, x, y)) return;
    long long o = offsetFor(t, x, y);
    if (o < 0) return;
    for (int i = 0; i < 4; ++i) t.canvas->getData()[o + i] = t.source->getData()[o + i];
    t.changed = true;
}

// Moves each channel 40 percent of the way to the source, so canvas 200 over source 100 becomes
// 160. This mode does not ask the range image.
void clearPixel(Target& t, int x, int y) {
    long long o = offsetFor(t, x, y);
    if (o < 0) return;
    for (int i = 0; i < 4; ++i) {
        uint8_t& c = t.canvas->getData()[o + i];
        float s = t.source->getData()[o + i];
        c = store(c * 0.6f + s * 0.4f);
    }
    t.changed = true;
}

void coverPixel(Target& t, const DrawRect& stamp, int x, int y) {
    if (!isRange(t, x, y)) return;
    long long o = offsetFor(t, x, y);
    if (o < 0) return;
    int d;
    if (x == stamp.centerX) {
        d = std::abs(y - stamp.centerY);
    } else if (y == stamp.centerY) {
        d = std::abs(x - stamp.centerX);
    } else {
        double dx = x - stamp.centerX, dy = y - stamp.centerY;
        d = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    }
    // The weight is 0.2 at the centre and falls to 0 at the radius; with radius 10 and distance 5
    // it is 0.1.
    float a = static_cast<float>(t.radius - d) / static_cast<float>(t.radius) * 0.2f;
    for (int i = 0; i < 4; ++i) {
        uint8_t& c = t.canvas->getData()[o + i];
        float s = t.source->getData()[o + i];
        c = store(c * (1.0f - a) + s * a);
    }
    t.changed = true;
}

void ransePixel(Target& t, int x, int y) {
    if (!isRange(t, x, y)) return;
    long long o = offsetFor(t, x, y);
    if (o < 0) return;
    // The source only decides where dye goes: alpha 9 leaves the pixel alone, 10 makes it fully
    // opaque dye.
    if (t.source->getData()[o + 3] <= 9) return;
    uint8_t* c = t.canvas->getData() + o;
    c[0] = t.dye.r;
    c[1] = t.dye.g;
    c[2] = t.dye.b;
    c[3] = 255;
    t.changed = true;
}

}  // namespace

bool applyBatch(DRAWTYPE mode, const std::vector<DrawRect>& batch, int radius, qe::Image* canvas,
                const qe::Image* source, const qe::Image* range, qe::Color3B dye) {
    if (!canvas || !source) return false;
    Target t{canvas, source, range, dye, radius};
    const int w = canvas->getWidth(), h = canvas->getHeight();
    const long long r2 = static_cast<long long>(radius) * radius;
    for (const DrawRect& stamp : batch) {
        for (int x = stamp.left; x <= stamp.right; ++x) {
            for (int y = stamp.bottom; y <= stamp.top; ++y) {
                // y may equal the height, which is the top row. y = 0 passes here too, but
                // offsetFor rejects it.
                if (x < 0 || x >= w || y < 0 || y > h) continue;
                if (stamp.isPoint) {
                    long long dx = x - stamp.centerX, dy = y - stamp.centerY;
                    // The rim is left out: with radius 5, a pixel 3 across and 4 up gives 25 and
                    // is skipped.
                    if (dx * dx + dy * dy >= r2) continue;
                }
                // Where stamps overlap, a pixel is handled once per stamp, so cover and clear
                // build up.
                switch (mode) {
                    case DRAWTYPE_COPY: copyPixel(t, x, y); break;
                    case DRAWTYPE_COVER: coverPixel(t, stamp, x, y); break;
                    case DRAWTYPE_CLEAR: clearPixel(t, x, y); break;
                    case DRAWTYPE_RANSE: ransePixel(t, x, y); break;
                }
            }
        }
    }
    return t.changed;
}

}  // namespace paintref
