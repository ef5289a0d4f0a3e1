// Fuzzes the sprite sheet reader: the bytes are a sheet beside a small picture, and every frame
// it names is asked for. A frame is either a rectangle inside the picture or null.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "image/Image.h"
#include "image/Texture.h"
#include "layout/SpriteSheet.h"

#include "Structured.h"

namespace {
constexpr int kSide = 16;  // the picture beside the sheet, "sheet.png"

const std::string& folder() {
    static const std::string path = [] {
        char name[] = "/tmp/qt_fuzz_sheet_XXXXXX";
        if (!mkdtemp(name)) std::abort();
        std::vector<uint8_t> pixels(kSide * kSide * 4, 200);
        qe::writePng(std::string(name) + "/sheet.png", kSide, kSide, pixels.data());
        qe::FileUtils::setSearchRoot(name);
        return std::string(name);
    }();
    return path;
}
}  // namespace

QE_FUZZ_MUTATE_AS(Json)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (qe::Log::setEcho(false), true);
    (void)quiet;
    if (size > (1u << 16)) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(folder() + "/fuzz.json", std::ios::binary | std::ios::trunc) << text;
    qe::SpriteSheet::purge();
    std::vector<std::string> names = {"a", ""};
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_object() && doc.contains("frames") && doc["frames"].is_object())
        for (const auto& [name, rect] : doc["frames"].items()) names.push_back(name);
    for (const std::string& name : names) {
        qe::SpriteFrame* frame = qe::SpriteSheet::frame("fuzz.json", name);
        if (!frame) continue;
        qe::Rect r = frame->getRect();
        if (r.origin.x < 0 || r.origin.y < 0 || r.getMaxX() > kSide || r.getMaxY() > kSide) std::abort();
    }
    qe::AutoreleasePool::instance().drain();
    qe::Log::clear();
    return 0;
}
