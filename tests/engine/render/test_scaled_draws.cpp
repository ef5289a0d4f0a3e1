// A picture that moves at a fixed scale is drawn from one resampled result placed at whole
// pixels, within half a pixel of where it is, and exactly where it is once it stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "RenderTestUtil.h"
#include "render/Renderer.h"

using namespace qe;
using qe::test::makeTexture;

namespace {

int maxDiff(const Framebuffer& a, const Framebuffer& b) {
    int worst = 0;
    for (int i = 0; i < a.width() * a.height(); ++i)
        for (int shift : {0, 8, 16, 24})
            worst = std::max(worst, std::abs(int((a.pixels()[i] >> shift) & 0xFF) - int((b.pixels()[i] >> shift) & 0xFF)));
    return worst;
}

// Clear, opaque and translucent columns with ramps, so a skipped block, a wrong texel or a wrong
// weight shows.
RefPtr<Texture> picture(int w, int h) {
    return makeTexture(w, h, [w, h](int x, int y) {
        const uint8_t a = x < w / 3 ? 0 : x < 2 * w / 3 ? 255 : static_cast<uint8_t>(60 + 150 * ((x + y) % 4) / 3);
        return Color4B(static_cast<uint8_t>(255 * x / w), static_cast<uint8_t>(255 * y / h), 90, a);
    });
}

QuadCommand quad(const Texture* t, double x, double y, float sx, float sy) {
    QuadCommand q;
    q.texture = t;
    q.source = Rect(0, 0, static_cast<float>(t->getPixelsWide()), static_cast<float>(t->getPixelsHigh()));
    q.size = q.source.size;
    q.transform = AffineTransform{sx, 0, 0, sy, static_cast<float>(x), static_cast<float>(y)};
    return q;
}

struct MovingPictureTest : ::testing::Test {
    Renderer& renderer = Renderer::instance();
    static constexpr int kW = 2048, kH = 1536;
    const Color4B kClear{10, 20, 30, 255};
    Framebuffer fb{kW, kH};
    void SetUp() override {
        renderer.dropCaches();
        renderer.scaledPictures().setBudget(ScaledPictures::kDefaultBudget);
    }
    void TearDown() override {
        renderer.dropCaches();
        AutoreleasePool::instance().drain();
    }
    QuadCommand clearQuad() const {
        QuadCommand q;
        q.size = Size(kW, kH);
        q.color = kClear;
        q.globalZ = -1e30f;
        return q;
    }
    void frame(const QuadCommand& q) {
        renderer.pushTarget(&fb);
        renderer.addQuad(clearQuad());
        renderer.addQuad(q);
        renderer.flush();
        renderer.popTarget();
    }
    void scroll();
    Framebuffer direct(const QuadCommand& q) const {
        Framebuffer out(kW, kH);
        out.clear(kClear);
        compositeQuad(out, q);
        return out;
    }
};

// The street's scale at 2048 x 1536, scrolling by a third of a pixel a frame and partly off the
// window: each frame is a direct draw of the picture moved by less than half a pixel. Run whole,
// and with a budget too small for all of it (what is kept is the target and a margin around).
TEST_F(MovingPictureTest, IsDrawnWithinHalfAPixelAndExactlyOnceStill) {
    for (size_t budget : {ScaledPictures::kDefaultBudget, size_t(16) << 20}) {
        SCOPED_TRACE(budget);
        renderer.dropCaches();
        renderer.scaledPictures().setBudget(budget);
        scroll();
        EXPECT_LE(renderer.scaledPictures().bytes(), budget);
    }
}

void MovingPictureTest::scroll() {
    RefPtr<Texture> tex = picture(2400, 300);  // 6400 pixels wide at this scale
    const float scale = 8.0f / 3;
    const double y = 640.3;
    double x = -310.2, made = 0;
    const ScaledPictures& cache = renderer.scaledPictures();
    const uint64_t made0 = cache.made(), shifted0 = cache.shifted();
    for (int i = 0; i < 12; ++i, x -= 1.0 / 3) {
        SCOPED_TRACE(i);
        const QuadCommand q = quad(tex, x, y, scale, scale);
        const uint64_t hits = cache.hits();
        frame(q);
        if (i == 1) made = x;  // the second frame's draw is resampled and kept
        if (i < 2) {
            EXPECT_EQ(cache.hits(), hits);
            EXPECT_LE(maxDiff(fb, direct(q)), 1);
            continue;
        }
        EXPECT_EQ(cache.hits(), hits + 1) << "drawn from the kept result";
        const double placed = made + std::round(x - made);
        ASSERT_LE(std::fabs(placed - x), 0.5);
        EXPECT_LE(maxDiff(fb, direct(quad(tex, placed, y, scale, scale))), 1);
    }
    EXPECT_EQ(cache.made(), made0 + 1) << "one result for the whole move";
    EXPECT_GE(cache.shifted(), shifted0 + 6) << "two frames in three land between whole pixels";
    // Stopped where it is not a whole number of pixels from the kept result: from the second
    // still frame on it is drawn as a direct draw is.
    const QuadCommand still = quad(tex, x + 0.2, y, scale, scale);
    frame(still);
    frame(still);
    EXPECT_EQ(maxDiff(fb, direct(still)), 0);
    frame(still);
    EXPECT_EQ(maxDiff(fb, direct(still)), 0);
}

}  // namespace
