// Reading the text atlas: a page is a picture name followed by its fields; a region is a name
// followed by indented "key: value" lines. Pages are separated by blank lines.
#include "skeleton/Atlas.h"

#include <cstdlib>
#include <string_view>

#include "base/FileUtils.h"
#include "base/Log.h"

namespace qe {
namespace {

// Turns atlas text into a list of pages and a list of regions, then attaches a texture to each
// page. init runs the whole path: it reads the file, parse fills both lists, and loadPages fetches
// pictures by page name, so it has to follow parse. A region refers to its page by index, which
// getTexture uses to reach the texture. findRegion hands out pointers into the region list, and a
// later parse makes those pointers invalid.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits "a, b, c" into at most `max` trimmed numbers; answers how many were read.
int readInts(std::string_view value, int* out, int max) {
    // Returns -1 as soon as an item is empty or is not a plain decimal number within a million of
    // zero. "4, x" gives -1, while "4, 5" gives 2 with out = {4, 5}. Items before the bad one have
    // already been written to out by then.
    int count = 0;
    while (count < max) {
        size_t comma = value.find(',');
        std::string item(trim(value.substr(0, comma)));
        if (item.empty()) return -1;
        char* end = nullptr;
        long number = std::strtol(item.c_str(), &end, 10);
        // strtol clamps a number too large for long to the type's limit, so the range test rejects
        // overflow as well and the cast to int cannot lose digits.
        if (*end != '\0' || number < -1000000 || number > 1000000) return -1;
        out[count++] = static_cast<int>(number);
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return count;
}

}  // namespace

Vec2 AtlasRegion::pagePoint(float u, float v) const {
    // A rotated region covers height by width pixels on the page, so v runs along page x and u
    // runs up page y. With x 10, y 20, width 30, height 40, the top-left corner (0, 0) maps to
    // (10, 50) and the bottom-right (1, 1) to (50, 20).
    if (rotate) return {x + v * height, y + (1 - u) * width};
    return {x + u * width, y + v * height};
}

Atlas* Atlas::create(const std::string& file) { return createObject<Atlas>(file); }

bool Atlas::init(const std::string& file) {
    auto text = FileUtils::readText(file, kMaxBytes);
    if (!text) {
        log("atlas %s: cannot read the file", file.c_str());
        return false;
    }
    std::string error;
    if (!parse(*text, &error)) {
        log("atlas %s: %s", file.c_str(), error.c_str());
        return false;
    }
    size_t slash = file.rfind('/');
    loadPages(slash == std::string::npos ? std::string() : file.substr(0, slash + 1));
    return true;
}

std::vector<std::string> Atlas::pageFiles(const std::string& file) {
    std::vector<std::string> files;
    auto text = FileUtils::readText(file, kMaxBytes);
    if (!text) {
        log("atlas %s: cannot read the file (listing its pages)", file.c_str());
        return files;
    }
    Atlas atlas;
    std::string error;
    if (!atlas.parse(*text, &error)) {
        log("atlas %s: %s (listing its pages)", file.c_str(), error.c_str());
        return files;
    }
    const size_t slash = file.rfind('/');
    const std::string prefix = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    for (const AtlasPage& page : atlas.pages_) files.push_back(prefix + page.name);
    return files;
}

bool Atlas::parse(const std::string& text, std::string* error) {
    // Every failure leaves through here, so a failed parse leaves both lists empty rather than
    // half filled.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        pages_.clear();
        regions_.clear();
        return false;
    };
    pages_.clear();
    regions_.clear();
    if (text.size() > kMaxBytes) return fail("too large");

    // A line without a colon is a name, and this flag decides whose: a page's when set, a region's
    // when not. For "a.png", "size: 64, 64", "head", "xy: 2, 2" the first name opens a page, the
    // second a region, and each field goes to the name above it.
    bool expectPage = true;  // at the start and after a blank line
    AtlasRegion* region = nullptr;
    size_t lineNumber = 0;
    std::string_view rest(text);
    while (!rest.empty()) {
        size_t newline = rest.find('\n');
        std::string_view line = trim(rest.substr(0, newline));
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        ++lineNumber;
        if (line.empty()) {
            expectPage = true;
            region = nullptr;
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            if (expectPage) {
                pages_.push_back({std::string(line), 0, 0, {}});
                expectPage = false;
                region = nullptr;
            } else {
                if (pages_.empty()) return fail("region before any page");
                regions_.push_back({});
                // Taken again after each push_back, because growing the vector may move the
                // regions and leave the previous pointer dangling.
                region = &regions_.back();
                region->name = std::string(line);
                region->page = static_cast<int>(pages_.size() - 1);
            }
            continue;
        }
        if (pages_.empty()) return fail("field before any page, line " + std::to_string(lineNumber));
        // A field directly after a blank line belongs to the last page, as region is null there,
        // and the next name then opens a region instead of a page.
        expectPage = false;
        std::string_view key = trim(line.substr(0, colon));
        std::string_view value = trim(line.substr(colon + 1));
        int v[4] = {0, 0, 0, 0};
        // Succeeds when exactly n numbers were read into v; a short or malformed list counts as
        // failure.
        auto need = [&](int n) { return readInts(value, v, n) == n; };
        std::string bad = "bad \"" + std::string(key) + "\" on line " + std::to_string(lineNumber);
        if (!region) {
            AtlasPage& page = pages_.back();
            if (key == "size") {
                if (!need(2) || v[0] < 0 || v[1] < 0 || v[0] > kMaxPageSide || v[1] > kMaxPageSide) return fail(bad);
                page.width = v[0];
                page.height = v[1];
            }
            // format, filter, repeat, pma, scale: the software renderer has no use for them
            continue;
        }
        if (key == "xy") {
            if (!need(2)) return fail(bad);
            region->x = v[0], region->y = v[1];
        } else if (key == "size") {
            if (!need(2) || v[0] < 0 || v[1] < 0) return fail(bad);
            region->width = v[0], region->height = v[1];
            // Without an "orig" line the region counts as untrimmed, so its original size equals
            // its packed size. The zero test keeps an "orig" that came earlier, and one that comes
            // later overwrites this default, so the order of the fields does not matter.
            if (region->originalWidth == 0 && region->originalHeight == 0)
                region->originalWidth = v[0], region->originalHeight = v[1];
        } else if (key == "bounds") {
            if (!need(4) || v[2] < 0 || v[3] < 0) return fail(bad);
            region->x = v[0], region->y = v[1], region->width = v[2], region->height = v[3];
            if (region->originalWidth == 0 && region->originalHeight == 0)
                region->originalWidth = v[2], region->originalHeight = v[3];
        } else if (key == "orig") {
            if (!need(2) || v[0] < 0 || v[1] < 0) return fail(bad);
            region->originalWidth = v[0], region->originalHeight = v[1];
        } else if (key == "offset") {
            if (!need(2)) return fail(bad);
            region->offsetX = v[0], region->offsetY = v[1];
        } else if (key == "offsets") {
            if (!need(4) || v[2] < 0 || v[3] < 0) return fail(bad);
            region->offsetX = v[0], region->offsetY = v[1];
            region->originalWidth = v[2], region->originalHeight = v[3];
        } else if (key == "rotate") {
            region->rotate = value == "true" || value == "90";
        } else if (key == "index") {
            if (!need(1)) return fail(bad);
            region->index = v[0];
        }
    }
    if (pages_.empty()) return fail("no page");
    return true;
}

void Atlas::loadPages(const std::string& folder) {
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    // The pages decoded together first, not one by one: a character's atlas has hundreds.
    std::vector<std::string> files;
    files.reserve(pages_.size());
    for (const AtlasPage& page : pages_) files.push_back(prefix + page.name);
    TextureCache::instance().preload(files);
    for (AtlasPage& page : pages_) {
        page.texture = TextureCache::instance().addImage(prefix + page.name);
        // Pages written without a size take the picture's own.
        if (page.texture && (page.width == 0 || page.height == 0)) {
            page.width = page.texture->getPixelsWide();
            page.height = page.texture->getPixelsHigh();
        }
    }
}

// The first region wins when several share a name, since the scan follows file order.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    for (const AtlasRegion& region : regions_)
        if (region.name == name) return &region;
    return nullptr;
}

const Texture* Atlas::getTexture(const AtlasRegion& region) const {
    // The index is checked because a region can be built by a caller or come from another atlas. A
    // missing texture and an empty one both give null, so callers need a single test.
    if (region.page < 0 || static_cast<size_t>(region.page) >= pages_.size()) return nullptr;
    const Texture* texture = pages_[region.page].texture.get();
    return texture && !texture->empty() ? texture : nullptr;
}

}  // namespace qe
