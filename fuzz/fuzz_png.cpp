// Fuzzes PNG decoding through the image module: bad bytes give an empty image, never a crash.
#include <cstdint>
#include <cstdlib>

#include "base/Log.h"
#include "image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (qe::Log::setEcho(false), true);
    (void)quiet;
    qe::Image image;
    bool ok = image.initWithEncodedData(data, size, "fuzz.png");
    // A decoded picture holds exactly its pixels; a refused one holds none.
    size_t expected = ok ? static_cast<size_t>(image.getWidth()) * image.getHeight() * 4 : 0;
    if (image.getDataLen() != expected || (ok && image.empty())) std::abort();
    qe::Log::clear();
    return 0;
}
