// A mesh row drawn two pixels at a time in the vector lanes gives the pixels of the same row
// drawn one pixel at a time: plain, tinted, faded and additive, read inside the texels, clamped
// at their edges and partly or wholly outside them, over clear and opaque stretches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "render/MeshRows.h"

using namespace qe;

namespace {

// Premultiplied texels: clear runs, translucent noise, an opaque block.
std::vector<uint32_t> texels(int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned k = 2654435761u * static_cast<unsigned>(x * 131 + y * 977 + 7);
            const uint32_t a = x < 3 ? 0 : x > w - 4 ? 255 : (k >> 8) & 0xFF;
            auto c = [&](int shift) { return ((k >> shift) & 0xFF) * a / 255; };
            px[static_cast<size_t>(y) * w + x] = a << 24 | c(3) << 16 | c(11) << 8 | c(19);
        }
    return px;
}

// What the row is drawn over: translucent and opaque premultiplied pixels.
std::vector<uint32_t> under(int n) {
    std::vector<uint32_t> px(n);
    for (int i = 0; i < n; ++i) {
        const unsigned k = 40503u * static_cast<unsigned>(i + 1) * 2246822519u;
        const uint32_t a = i % 3 == 0 ? 255 : (k >> 24);
        px[i] = a << 24 | ((k >> 4) & 0xFF) * a / 255 << 16 | ((k >> 12) & 0xFF) * a / 255 << 8 | ((k >> 20) & 0xFF) * a / 255;
    }
    return px;
}

constexpr int64_t kOne = 65536;

struct Case {
    const char* name;
    Color4B color;
    bool additive;
    int64_t u, v, du, dv;  // 16.16
    int count;
};

TEST(MeshRows, TwoAtATimeGiveThePixelsOfOneAtATime) {
    constexpr int W = 24, H = 16;
    const std::vector<uint32_t> tex = texels(W, H);
    const MeshTexels t{tex.data(), W, W, H};
    const Color4B white{255, 255, 255, 255};
    const Case cases[] = {
        {"plain", white, false, kOne + 1234, kOne * 2 + 40000, 20000, 3000, 61},
        {"plain odd", white, false, 3 * kOne + 77, 5 * kOne + 9, kOne / 3, -kOne / 7, 33},
        {"tinted", {200, 90, 30, 255}, false, kOne + 999, kOne * 3 + 12345, 17000, 5000, 60},
        {"faded", {255, 255, 255, 100}, false, 2 * kOne + 5, kOne + 30000, 23456, 1234, 47},
        {"tinted faded", {10, 250, 128, 77}, false, kOne + 1, kOne + 2, 25000, 2500, 50},
        {"additive", white, true, kOne + 500, 2 * kOne + 500, 19000, 4000, 64},
        {"tinted faded additive", {255, 40, 90, 160}, true, kOne + 800, kOne + 70000, 21000, -1000, 41},
        {"clamped at the edge", {220, 220, 255, 200}, false, 19 * kOne, 12 * kOne, kOne / 2, kOne / 4, 40},
        {"partly outside", white, false, -5 * kOne + 321, -2 * kOne + 99, kOne / 2, kOne / 3, 70},
        {"partly outside additive", {128, 255, 64, 230}, true, -3 * kOne, 10 * kOne, kOne / 3, kOne / 2, 63},
        {"wholly outside", white, false, -20 * kOne, -20 * kOne, -kOne, 0, 9},
        {"turned", {255, 200, 200, 255}, false, 22 * kOne, kOne, -kOne / 2, kOne * 3 / 5, 45},
        {"one pixel", {90, 90, 255, 180}, false, 8 * kOne + 100, 8 * kOne + 200, 0, 0, 1},
    };
    for (const Case& c : cases) {
        for (bool inside : {false, true}) {
            const int64_t lastU = c.u + c.du * (c.count - 1), lastV = c.v + c.dv * (c.count - 1);
            const bool fits = std::min(c.u, lastU) >= 0 && std::max(c.u, lastU) >> 16 <= W - 2 &&
                              std::min(c.v, lastV) >= 0 && std::max(c.v, lastV) >> 16 <= H - 2;
            if (inside && !fits) continue;  // a row only reads unclamped when it fits
            const MeshSpan span{c.u, c.v, c.du, c.dv, inside};
            std::vector<uint32_t> want = under(c.count + 2), got = want;
            const std::vector<uint32_t> before = want;
            drawMeshRowScalar(want.data() + 1, c.count, span, t, c.color, c.additive);
            drawMeshRow(got.data() + 1, c.count, span, t, c.color, c.additive);
            const std::string what = std::string(c.name) + (inside ? " (inside)" : " (clamped)");
            EXPECT_EQ(got.front(), before.front()) << what << ": wrote before the row";
            EXPECT_EQ(got.back(), before.back()) << what << ": wrote past the row";
            int changed = 0;
            for (int i = 1; i <= c.count; ++i) {
                changed += want[i] != before[i];
                if (got[i] != want[i]) {
                    ADD_FAILURE() << what << ": pixel " << i - 1 << " is " << std::hex << got[i] << ", want " << want[i];
                    break;
                }
            }
            // Every row but the one wholly outside (over the clear columns) draws something.
            if (c.u >= 0) {
                EXPECT_GT(changed, 0) << what;
            }
        }
    }
}

}  // namespace
