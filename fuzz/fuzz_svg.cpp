// Fuzzes the SVG drawings the asset tool hands to librsvg: any source either becomes one
// picture of the size it claims (within the tool's side limit) or one failure, never a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Pack.h"
#include "image/Image.h"

#include "Structured.h"

namespace fs = std::filesystem;

// fontconfig (under librsvg's text) keeps its font cache for the life of the process. And
// librsvg 2.54 leaks the value of every entity a drawing declares (<!ENTITY a "b">, 100 bytes
// from libxml2's xmlParseEntityValue), which no caller can free: a tool run's worth, let through.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:xmlParseEntityValue\n";
}

namespace {
const fs::path& root() {
    static const fs::path path = [] {
        char name[] = "/tmp/qt_fuzz_svg_XXXXXX";
        if (!mkdtemp(name)) std::abort();
        return fs::path(name);
    }();
    return path;
}
}  // namespace

QE_FUZZ_MUTATE_AS(Xml)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path source = root() / "source", pack = root() / "pack";
    std::error_code ec;
    fs::remove_all(root() / "source", ec);
    fs::remove_all(pack, ec);
    fs::create_directories(source / "src" / "area");
    std::ofstream(source / "src" / "area" / "drawing.svg", std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    quiltera::assets::PackReport report = quiltera::assets::buildPack(source, pack);
    if (report.drawn + report.failures != 1) std::abort();
    if (report.drawn == 1) {
        std::ifstream in(pack / "drawing.png", std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        // The size from the PNG's header: a large picture would be refused by the game's decoder.
        if (bytes.size() < 24) std::abort();
        auto be32 = [&](size_t at) { return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3]; };
        const uint32_t w = be32(16), h = be32(20);
        if (w < 1 || h < 1 || w > 8192 || h > 8192) std::abort();
        // A small one decodes whole.
        int dw = 0, dh = 0;
        std::vector<uint8_t> rgba;
        if (uint64_t(w) * h <= 1u << 20 && (!qe::decodePng(bytes.data(), bytes.size(), dw, dh, rgba) || uint32_t(dw) != w))
            std::abort();
    }
    return 0;
}
