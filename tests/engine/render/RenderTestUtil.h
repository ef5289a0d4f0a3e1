// Small helpers for the render tests: textures built from a function, colour and frame
// comparisons, and a fixture for tests of what the renderer keeps from frame to frame.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "base/Color.h"
#include "image/Image.h"
#include "image/Texture.h"
#include "render/Renderer.h"

namespace qe::test {

// A texture whose pixel (x, y), y counted from the top row, is fn(x, y).
inline RefPtr<Texture> makeTexture(int w, int h, const std::function<Color4B(int, int)>& fn) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = fn(x, y);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    RefPtr<Image> image = Image::create();
    image->initWithRawData(w, h, std::move(rgba));
    return Texture::create(image);
}

inline RefPtr<Texture> solidTexture(int w, int h, Color4B c) {
    return makeTexture(w, h, [c](int, int) { return c; });
}

// A distinct opaque colour per texel, so a wrong texel is always visible.
inline Color4B texelColor(int x, int y) {
    return Color4B(static_cast<uint8_t>(40 + 50 * x), static_cast<uint8_t>(30 + 60 * y), 200, 255);
}

inline ::testing::AssertionResult near(Color4B got, Color4B want, int tolerance) {
    auto off = [&](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a))
        return ::testing::AssertionFailure()
               << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a) << ") want ("
               << int(want.r) << "," << int(want.g) << "," << int(want.b) << "," << int(want.a) << ") +-" << tolerance;
    return ::testing::AssertionSuccess();
}

// The largest channel difference between two frames of one size, inside [x0, x1) x [y0, y1) of
// their rows (top first), or over all of them.
inline int maxDiffIn(const Framebuffer& a, const Framebuffer& b, int x0, int y0, int x1, int y1) {
    int worst = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = a.pixels()[size_t(y) * a.width() + x], q = b.pixels()[size_t(y) * b.width() + x];
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
        }
    return worst;
}

inline int maxDiff(const Framebuffer& a, const Framebuffer& b) { return maxDiffIn(a, b, 0, 0, a.width(), a.height()); }

// The renderer's frames and resampled pictures start and end empty, the pictures with `budget`
// bytes to be kept in.
struct RendererTest : ::testing::Test {
    Renderer& renderer = Renderer::instance();
    explicit RendererTest(size_t budget = ScaledPictures::kDefaultBudget) : budget_(budget) {}
    void SetUp() override {
        renderer.dropCaches();
        renderer.scaledPictures().setBudget(budget_);
    }
    void TearDown() override {
        renderer.dropCaches();
        renderer.scaledPictures().setBudget(ScaledPictures::kDefaultBudget);
        AutoreleasePool::instance().drain();
    }

private:
    size_t budget_;
};

}  // namespace qe::test
