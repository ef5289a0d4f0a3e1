// RGBA8888 images in memory, rows top first, with PNG and JPEG reading and writing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace qe {

class Image : public Ref {
public:
    // No picture is decoded beyond these: a side limit, and 8 Mi pixels (32 MiB) per picture.
    static constexpr long long kMaxSide = 8192;
    static constexpr size_t kMaxDecodedBytes = 32u << 20;

    static Image* create() { return createObject<Image>(); }
    bool init() { return true; }

    // Loads a PNG or JPEG asset. On failure the image is empty (0 x 0, no data) and one line is
    // logged; a picture that would decode to more than `maxBytes` (or kMaxDecodedBytes) fails too.
    bool initWithImageFile(const std::string& name, size_t maxBytes = kMaxDecodedBytes);
    // Decodes PNG or JPEG bytes held in memory; same failure rule.
    bool initWithEncodedData(const uint8_t* bytes, size_t length, const std::string& nameForLog,
                             size_t maxBytes = kMaxDecodedBytes);
    // Takes width x height RGBA8888 pixels, rows top first.
    bool initWithRawData(int width, int height, std::vector<uint8_t> rgba);
    // Writes a PNG (with alpha) or a JPEG, by the path's extension; any other extension writes nothing.
    bool saveToFile(const std::string& path) const;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    uint8_t* getData() { return data_.data(); }
    const uint8_t* getData() const { return data_.data(); }
    size_t getDataLen() const { return data_.size(); }
    bool empty() const { return data_.empty(); }
    void clear();

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> data_;
};

// Codec entry points, also used directly by render read-back and the fuzz target.
bool decodePng(const uint8_t* bytes, size_t length, int& width, int& height, std::vector<uint8_t>& rgba,
               size_t maxBytes = Image::kMaxDecodedBytes);
bool decodeJpeg(const uint8_t* bytes, size_t length, int& width, int& height, std::vector<uint8_t>& rgba,
                size_t maxBytes = Image::kMaxDecodedBytes);
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba);
bool writeJpeg(const std::string& path, int width, int height, const uint8_t* rgba, int quality = 90);

}  // namespace qe
