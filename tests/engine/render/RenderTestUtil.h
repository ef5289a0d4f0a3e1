// Small helpers for the render tests: textures built from a function, colour comparisons.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "base/Color.h"
#include "image/Image.h"
#include "image/Texture.h"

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

}  // namespace qe::test
