// The --labels overlay: walks the running scene after it is drawn and writes the file name of
// every visible sprite's picture at the sprite's centre, white on a dark box, with FreeType.
#include "LabelOverlay.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <memory>

#include "base/Log.h"
#include "core/Director.h"
#include "render/Framebuffer.h"
#include "scene/Sprite.h"

using namespace qe;

namespace quiltera {
namespace {

// The glyph size asked of FreeType; drawLabel adds 4, which makes the box 15 pixels high.
constexpr int kPixelSize = 11;

// Owns both FreeType handles. The face goes before the library it came from, and the null tests
// allow for an opening that failed halfway.
struct Font {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Font() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Darkens (box) or lightens (text) one framebuffer pixel by `a` of 255, at window point (x, y).
void blendPixel(Framebuffer& fb, int x, int y, uint32_t rgb, unsigned a) {
    // Points outside the frame are dropped here, so labels at the edge need no clipping by the
    // caller.
    if (x < 0 || y < 0 || x >= fb.width() || y >= fb.height() || a == 0) return;
    // y counts up from the bottom while rows are stored from the top: at height 100, y 0 is row
    // 99.
    uint32_t& p = fb.pixels()[static_cast<size_t>(fb.height() - 1 - y) * fb.width() + x];
    auto mix = [a](uint32_t s, uint32_t d) { return (s * a + d * (255 - a) + 127) / 255; };
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) out |= mix((rgb >> shift) & 0xFF, (p >> shift) & 0xFF) << shift;
    p = out;
}

// Advances come in 64ths of a pixel, hence the shift. Characters that fail to load add nothing,
// just as drawLabel skips them.
int textWidth(FT_Face face, const std::string& text) {
    int w = 0;
    for (unsigned char c : text)
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) w += static_cast<int>(face->glyph->advance.x >> 6);
    return w;
}

// Centred on window point (cx, cy), y up.
void drawLabel(Framebuffer& fb, FT_Face face, const std::string& text, int cx, int cy) {
    int w = textWidth(face, text), h = kPixelSize + 4;
    // Leaves 2 pixels on each side: text 40 wide centred on 100 gives a box from 78 to 121 and a
    // pen starting at 80.
    int left = cx - w / 2 - 2, bottom = cy - h / 2;
    for (int y = bottom; y < bottom + h; ++y)
        for (int x = left; x < left + w + 4; ++x) blendPixel(fb, x, y, 0x202030, 170);
    int pen = left + 2, baseline = bottom + 4;
    for (unsigned char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = face->glyph;
        // Bitmap rows run downwards from bitmap_top, so the row is subtracted from y.
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col)
                blendPixel(fb, pen + g->bitmap_left + static_cast<int>(col),
                           baseline + g->bitmap_top - static_cast<int>(row), 0xFFFFFF,
                           g->bitmap.buffer[row * g->bitmap.pitch + col]);
        pen += static_cast<int>(g->advance.x >> 6);
    }
}

void labelTree(Framebuffer& fb, FT_Face face, Node* node) {
    // Stopping here leaves out the children of a hidden node as well.
    if (!node->isVisible()) return;
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (sprite && sprite->getTexture() && !sprite->getTexture()->getPath().empty()) {
        Size size = sprite->getContentSize();
        Vec2 centre = sprite->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
        // Drops folder and extension, so "ui/hat.png" reads "hat".
        std::string name = std::filesystem::path(sprite->getTexture()->getPath()).stem().string();
        drawLabel(fb, face, name, static_cast<int>(centre.x), static_cast<int>(centre.y));
    }
    for (Node* child : node->getChildren()) labelTree(fb, face, child);
}

}  // namespace

bool showLabels(const std::string& fontFile) {
    auto font = std::make_shared<Font>();
    // If the library fails, the face is not tried; whatever did open is released with the shared
    // pointer.
    if (FT_Init_FreeType(&font->library) || FT_New_Face(font->library, fontFile.c_str(), 0, &font->face)) {
        log("quiltera: --labels: cannot open the font %s; no labels", fontFile.c_str());
        return false;
    }
    FT_Set_Pixel_Sizes(font->face, 0, kPixelSize);
    // The closure shares ownership of the font, keeping the face alive while the overlay is
    // installed.
    Director::getInstance()->setOverlay([font](Framebuffer& fb) {
        if (Scene* scene = Director::getInstance()->getRunningScene()) labelTree(fb, font->face, scene);
    });
    return true;
}

}  // namespace quiltera
