// The text texture atlas of a skeleton: pages (one picture each) and the named regions on them.
#pragma once
#include <string>
#include <vector>

#include "base/Ref.h"
#include "image/Texture.h"

namespace qe {

struct AtlasPage {
    std::string name;  // picture file, relative to the atlas file's folder
    int width = 0, height = 0;
    RefPtr<Texture> texture;  // held here so a texture-cache purge does not take it away
};

// A rectangle of a page. x, y, width, height are in page pixels (origin top-left); width and
// height are the unrotated size. A rotated region lies on the page turned 90° counter-clockwise.
struct AtlasRegion {
    std::string name;
    int page = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int originalWidth = 0, originalHeight = 0;  // before whitespace was trimmed
    int offsetX = 0, offsetY = 0;               // of the trimmed rectangle, from the bottom-left
    bool rotate = false;
    int index = -1;
    // Page pixel of a point given in the unrotated region, u right and v down, both 0..1.
    Vec2 pagePoint(float u, float v) const;
};

class Atlas : public Ref {
public:
    // Reads the atlas and its page pictures (through the texture cache); null and one log line
    // when the file is missing or not an atlas.
    static Atlas* create(const std::string& file);
    static Atlas* create() { return createObject<Atlas>(); }
    bool init(const std::string& file);
    bool init() { return true; }

    // Parses atlas text without touching any picture. False (and `error`) when it is not an atlas.
    bool parse(const std::string& text, std::string* error = nullptr);
    // The page pictures an atlas file names, beside it, without loading them (none, and one log
    // line, when it cannot be read or parsed), for prefetching a scene's pictures before it is
    // built.
    static std::vector<std::string> pageFiles(const std::string& file);
    // Loads each page picture from `folder` (may be "", or end with '/').
    void loadPages(const std::string& folder);

    const std::vector<AtlasPage>& getPages() const { return pages_; }
    const std::vector<AtlasRegion>& getRegions() const { return regions_; }
    const AtlasRegion* findRegion(const std::string& name) const;
    const Texture* getTexture(const AtlasRegion& region) const;

    // Inputs beyond these are refused: they are not atlases a game ships.
    static constexpr size_t kMaxBytes = 8u << 20;
    static constexpr int kMaxPageSide = 16384;

private:
    std::vector<AtlasPage> pages_;
    std::vector<AtlasRegion> regions_;
};

}  // namespace qe
