// Sprite sheets: {"picture": "ui.png", "frames": {"name": [x, y, width, height], ...}},
// rectangles in picture pixels from the top-left corner, the picture beside the sheet file.
#include "layout/SpriteSheet.h"

#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "base/FileUtils.h"
#include "base/Log.h"

namespace qe {
namespace {

// Resolves a named frame to a rectangle of a picture, using a JSON list that is parsed on first
// request and then kept by file name. A lookup goes from the cached parse result to the frame's
// rectangle, then to the texture cache, and ends with a bounds check against the real picture
// size. Failed parses are cached too, so a broken sheet is not read again but logs its problem on
// each request until the cache is purged.
struct Sheet {
    std::string picture;
    std::map<std::string, Rect> frames;
    std::string error;  // why the sheet cannot be used; "" when it can
};

std::map<std::string, Sheet>& sheets() {
    static std::map<std::string, Sheet> cache;
    return cache;
}

Sheet readSheet(const std::string& file) {
    Sheet sheet;
    std::optional<std::string> text = FileUtils::readText(file);
    if (!text) {
        sheet.error = FileUtils::exists(file) ? "cannot read the file" : "file not found";
        return sheet;
    }
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded()) {
        sheet.error = "not valid JSON";
        return sheet;
    }
    if (!doc.is_object() || !doc.contains("picture") || !doc["picture"].is_string() || !doc.contains("frames") ||
        !doc["frames"].is_object()) {
        sheet.error = "needs a string \"picture\" and an object \"frames\"";
        return sheet;
    }
    std::string picture = doc["picture"].get<std::string>();
    size_t slash = file.rfind('/');
    sheet.picture = slash == std::string::npos || picture.find('/') != std::string::npos
                        ? picture
                        : file.substr(0, slash + 1) + picture;
    for (const auto& [name, rect] : doc["frames"].items()) {
        bool ok = rect.is_array() && rect.size() == 4;
        for (size_t i = 0; ok && i < 4; ++i) ok = rect[i].is_number() && std::isfinite(rect[i].get<double>());
        if (!ok) {
            sheet.error = "frame \"" + name + "\" is not [x, y, width, height]";
            return sheet;
        }
        sheet.frames[name] = Rect(rect[0].get<float>(), rect[1].get<float>(), rect[2].get<float>(), rect[3].get<float>());
    }
    return sheet;
}

const Sheet& sheetOf(const std::string& file) {
    auto it = sheets().find(file);
    if (it == sheets().end()) it = sheets().emplace(file, readSheet(file)).first;
    return it->second;
}

}  // namespace

std::string SpriteSheet::picture(const std::string& sheetFile) {
    const Sheet& sheet = sheetOf(sheetFile);
    return sheet.error.empty() ? sheet.picture : std::string();
}

SpriteFrame* SpriteSheet::frame(const std::string& sheetFile, const std::string& frameName) {
    const Sheet& sheet = sheetOf(sheetFile);
    if (!sheet.error.empty()) {
        log("Sprite sheet \"%s\": %s", sheetFile.c_str(), sheet.error.c_str());
        return nullptr;
    }
    auto found = sheet.frames.find(frameName);
    if (found == sheet.frames.end()) {
        log("Sprite sheet \"%s\": no frame \"%s\"", sheetFile.c_str(), frameName.c_str());
        return nullptr;
    }
    Texture* texture = TextureCache::instance().addImage(sheet.picture);
    if (!texture || texture->empty()) {
        log("Sprite sheet \"%s\": picture \"%s\" cannot be read", sheetFile.c_str(), sheet.picture.c_str());
        return nullptr;
    }
    const Rect& r = found->second;
    // A rectangle reaching outside the picture would make the compositor read past it.
    if (r.origin.x < 0 || r.origin.y < 0 || r.size.width <= 0 || r.size.height <= 0 ||
        r.getMaxX() > texture->getPixelsWide() || r.getMaxY() > texture->getPixelsHigh()) {
        log("Sprite sheet \"%s\": frame \"%s\" lies outside the picture", sheetFile.c_str(), frameName.c_str());
        return nullptr;
    }
    return SpriteFrame::create(texture, r);
}

// Forgets failures as well, so a sheet file that was missing or has changed is read afresh on the
// next lookup.
void SpriteSheet::purge() { sheets().clear(); }

}  // namespace qe
