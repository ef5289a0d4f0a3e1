// Small pictures for the paint tests: in-memory images and PNG files in a fresh temp folder
// that the asset search root points at.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "image/Image.h"

namespace painttest {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

struct ReleaseRef {
    void operator()(qe::Ref* ref) const { ref->release(); }
};
// An image the test holds the only reference to.
using OwnedImage = std::unique_ptr<qe::Image, ReleaseRef>;

// A width x height image; `fill(x, y)` gets canvas positions (y = height is the top row).
inline OwnedImage makeImage(int width, int height, const std::function<Rgba(int, int)>& fill) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            Rgba p = fill(x, height - row);
            uint8_t* o = &rgba[(static_cast<size_t>(row) * width + x) * 4];
            o[0] = p.r, o[1] = p.g, o[2] = p.b, o[3] = p.a;
        }
    OwnedImage image(new qe::Image());
    image->initWithRawData(width, height, std::move(rgba));
    return image;
}

inline OwnedImage makeFlat(int width, int height, Rgba colour) {
    return makeImage(width, height, [colour](int, int) { return colour; });
}

// The pixel at canvas position (x, y), which must lie on the image.
inline Rgba pixelAt(const qe::Image* image, int x, int y) {
    size_t o = (static_cast<size_t>(x) + static_cast<size_t>(image->getWidth()) * (image->getHeight() - y)) * 4;
    const uint8_t* p = image->getData() + o;
    return {p[0], p[1], p[2], p[3]};
}

// Owns a temp folder of pictures for one test and makes it the asset search root.
class PictureFolder {
public:
    PictureFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qt-paint-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        previousRoot_ = qe::FileUtils::getSearchRoot();
        qe::FileUtils::setSearchRoot(dir_);
    }
    ~PictureFolder() {
        qe::FileUtils::setSearchRoot(previousRoot_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    void write(const std::string& name, const qe::Image* image) const {
        ASSERT_TRUE(image->saveToFile(dir_ + "/" + name)) << name;
    }
    void writeFlat(const std::string& name, int width, int height, Rgba colour) const {
        write(name, makeFlat(width, height, colour).get());
    }

private:
    std::string dir_;
    std::string previousRoot_;
};

}  // namespace painttest
