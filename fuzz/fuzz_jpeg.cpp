// Fuzzes JPEG decoding, alone and through the image module: bad bytes give no picture, never a crash.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/Log.h"
#include "image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (qe::Log::setEcho(false), true);
    (void)quiet;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    if (qe::decodeJpeg(data, size, width, height, rgba) &&
        (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4))
        std::abort();
    qe::Image image;
    bool ok = image.initWithEncodedData(data, size, "fuzz.jpg");
    size_t expected = ok ? static_cast<size_t>(image.getWidth()) * image.getHeight() * 4 : 0;
    if (image.getDataLen() != expected) std::abort();
    qe::Log::clear();
    return 0;
}
