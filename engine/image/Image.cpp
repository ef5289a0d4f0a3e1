#include "image/Image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <csetjmp>

#include <jpeglib.h>
#include <png.h>

#include "base/FileUtils.h"
#include "base/Log.h"

namespace qe {
namespace {

// A few kilobytes of compressed picture can claim any size: the claim is checked before a
// row is decoded, against the side limit and the bytes the caller can spare.
bool sizeAllowed(long long w, long long h, size_t maxBytes) {
    return w > 0 && h > 0 && w <= Image::kMaxSide && h <= Image::kMaxSide &&
           static_cast<unsigned long long>(w * h) * 4 <= std::min(maxBytes, Image::kMaxDecodedBytes);
}

// The last decode refused for its size, for the log line (the codecs only answer false).
struct Refusal {
    long long width = 0, height = 0;
} lastRefusal;

bool refuse(long long w, long long h) {
    lastRefusal = {w, h};
    return false;
}

// Only the string's side is lowered, so the suffix must be given in lower case: "A.PNG" ends with
// ".png".
bool endsWith(const std::string& s, const char* suffix) {
    size_t n = strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

struct JpegError {
    // Must stay the first member: libjpeg holds a pointer to it, and jpegFail casts that back to
    // JpegError.
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// Replaces libjpeg's default handler, which ends the process. The library requires that this
// function does not return, hence the jump.
void jpegFail(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Keeps libjpeg's warnings and trace messages off stderr; errors that stop decoding still go
// through jpegFail.
void jpegSilence(j_common_ptr, int) {}

// libpng allocates what a chunk claims before reading it, so a 69-byte file whose text chunk
// claims 2 GiB costs 2 GiB. Every chunk read before the pixels (which are read piece by piece)
// must fit in the bytes there are; one that does not would fail in libpng anyway, after that.
bool chunksFit(const uint8_t* bytes, size_t length) {
    for (size_t at = 8; at + 8 <= length;) {
        if (memcmp(bytes + at + 4, "IDAT", 4) == 0) return true;
        size_t claimed = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 | size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (claimed > length - at - 8) return false;
        at += 12 + claimed;
    }
    return true;
}

}  // namespace

bool decodePng(const uint8_t* bytes, size_t length, int& width, int& height, std::vector<uint8_t>& rgba, size_t maxBytes) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!chunksFit(bytes, length) || !png_image_begin_read_from_memory(&image, bytes, length)) return false;
    if (!sizeAllowed(image.width, image.height, maxBytes)) {
        png_image_free(&image);
        return refuse(image.width, image.height);
    }
    image.format = PNG_FORMAT_RGBA;
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        rgba.clear();
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

bool decodeJpeg(const uint8_t* bytes, size_t length, int& width, int& height, std::vector<uint8_t>& rgba, size_t maxBytes) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegFail;
    error.mgr.emit_message = jpegSilence;
    std::vector<uint8_t> rgb;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (!sizeAllowed(info.image_width, info.image_height, maxBytes)) {
        jpeg_destroy_decompress(&info);
        return refuse(info.image_width, info.image_height);
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    if (!sizeAllowed(w, h, maxBytes) || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    rgb.resize(static_cast<size_t>(w) * h * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + static_cast<size_t>(info.output_scanline) * w * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
        rgba[i * 4] = rgb[i * 3];
        rgba[i * 4 + 1] = rgb[i * 3 + 1];
        rgba[i * 4 + 2] = rgb[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
    }
    width = w;
    height = h;
    return true;
}

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba, 0, nullptr) != 0;
}

bool writeJpeg(const std::string& path, int width, int height, const uint8_t* rgba, int quality) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    // Made before the jump point: a failed write jumps back past anything made after it, whose
    // destructor would never run.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegFail;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        fclose(file);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const uint8_t* src = rgba + static_cast<size_t>(info.next_scanline) * width * 4;
        for (int x = 0; x < width; ++x) memcpy(&row[x * 3], src + x * 4, 3);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return fclose(file) == 0;
}

void Image::clear() {
    width_ = height_ = 0;
    // clear() alone would keep the capacity; shrink_to_fit asks for the memory back.
    data_.clear();
    data_.shrink_to_fit();
}

bool Image::initWithImageFile(const std::string& name, size_t maxBytes) {
    auto bytes = FileUtils::readBytes(name, FileUtils::kMaxPictureBytes);
    if (!bytes) {
        clear();
        log("Image: cannot read \"%s\"", name.c_str());
        return false;
    }
    return initWithEncodedData(bytes->data(), bytes->size(), name, maxBytes);
}

bool Image::initWithEncodedData(const uint8_t* bytes, size_t length, const std::string& nameForLog, size_t maxBytes) {
    clear();
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    bool isPng = length >= 8 && png_sig_cmp(bytes, 0, 8) == 0;
    bool isJpeg = length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    lastRefusal = {};
    bool ok = isPng ? decodePng(bytes, length, w, h, rgba, maxBytes) : isJpeg && decodeJpeg(bytes, length, w, h, rgba, maxBytes);
    if (!ok && lastRefusal.width > 0) {
        log("Image: \"%s\" would be %lld x %lld pixels, more than a picture may take here (%zu bytes); not loaded",
            nameForLog.c_str(), lastRefusal.width, lastRefusal.height, std::min(maxBytes, kMaxDecodedBytes));
        return false;
    }
    if (!ok) {
        log("Image: \"%s\" is not a readable PNG or JPEG picture", nameForLog.c_str());
        return false;
    }
    width_ = w;
    height_ = h;
    data_ = std::move(rgba);
    return true;
}

bool Image::initWithRawData(int width, int height, std::vector<uint8_t> rgba) {
    // The size must match exactly: 2 x 3 pixels need 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        clear();
        return false;
    }
    width_ = width;
    height_ = height;
    data_ = std::move(rgba);
    return true;
}

bool Image::saveToFile(const std::string& path) const {
    if (empty()) return false;
    if (endsWith(path, ".png")) return writePng(path, width_, height_, data_.data());
    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg")) return writeJpeg(path, width_, height_, data_.data());
    log("Image: not saving \"%s\": only .png and .jpg are written", path.c_str());
    return false;
}

}  // namespace qe
