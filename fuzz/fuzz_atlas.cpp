// Fuzzes the atlas text reader and the page-point mapping of what it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "skeleton/Atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 20)) return 0;
    qe::Atlas atlas;
    std::string error;
    if (!atlas.parse(std::string(reinterpret_cast<const char*>(bytes), size), &error)) return 0;
    for (const qe::AtlasRegion& region : atlas.getRegions()) {
        if (region.page < 0 || static_cast<size_t>(region.page) >= atlas.getPages().size()) __builtin_trap();
        region.pagePoint(1, 1);
        atlas.findRegion(region.name);
    }
    return 0;
}
