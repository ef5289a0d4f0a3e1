// The built pack's lists that re-skin the princess (the wardrobe's and the makeup table's): each
// list icon shows the look its item puts on. Item n of such a list dresses her in skin "pifu" +
// (n + 1), so icon n and the slot's picture of skin n + 1 must share their main colour; an icon a
// look behind (or ahead) shows another colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "image/Image.h"

namespace {

using Rgb = uint32_t;

Rgb rgb(uint8_t r, uint8_t g, uint8_t b) { return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b; }

// Colours every look shares, so they say nothing about which look it is: the outline, gold
// settings, white highlights, the skin and the paper plate under the makeup table's icons.
const Rgb kShared[] = {0x6b4a5e, 0xffc94a, 0xffffff, 0xffe1cf, 0xf6c3a8, 0xfffaf2};

// The most common fully opaque colour of a pack picture that is not a shared one; 0 and a
// failure when the picture cannot be read.
Rgb mainColour(const std::string& name) {
    std::ifstream in(std::string(QT_PACK_DIR) + "/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (bytes.empty() || !qe::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), w, h, rgba)) {
        ADD_FAILURE() << name << " is not a readable picture in the pack";
        return 0;
    }
    std::map<Rgb, int> counts;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (rgba[i + 3] != 255) continue;
        Rgb c = rgb(rgba[i], rgba[i + 1], rgba[i + 2]);
        if (std::find(std::begin(kShared), std::end(kShared), c) == std::end(kShared)) ++counts[c];
    }
    Rgb best = 0;
    int most = 0;
    for (auto [c, n] : counts)
        if (n > most) best = c, most = n;
    return best;
}

std::string format(const char* pattern, int n) {
    char name[128];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

struct List {
    const char* what;
    const char* icon;  // item n's icon
    const char* worn;  // the slot's picture of a skin
    int items;
};

const List kLists[] = {
    {"hair", "list_hair%d_dressup.png", "huanzhuang_xiaceng__chushihair_dressup_%d.png", 12},
    {"fringe", "list_hair%d_dressup.png", "huanzhuang_shangceng_chushihair_dressup_%d.png", 12},
    {"earrings", "list_earring%d_dressup.png", "huanzhuang_shangceng_earring1_dressup_%d.png", 12},
    {"necklace", "list_necklace%d_dressup.png", "huanzhuang_xiaceng_necklace1_dressup_%d.png", 12},
    {"dress", "list_dress%d.png", "huanzhuang_xiaceng_chushidress_2_%d.png", 10},
    {"shoes", "list_shoes%d.png", "huanzhuang_xiaceng_shoes1_1_%d.png", 10},
    {"held", "list_shouchi%d.png", "huanzhuang_xiaceng_shouchi1_%d.png", 6},
    {"makeup hair", "list_hair%d_makeup.png", "huazhuang_xiaceng__chushihair_makeup_%d.png", 12},
    {"makeup fringe", "list_hair%d_makeup.png", "huazhuang_shangceng_chushihair_makeup_%d.png", 12},
    {"makeup earrings", "list_earring%d_makeup.png", "huazhuang_shangceng_earring1_makeup_%d.png", 12},
    {"makeup necklace", "list_necklace%d_makeup.png", "huazhuang_xiaceng_necklace1_makeup_%d.png", 12},
};

TEST(ListLooks, EachListIconShowsTheColourItsItemPutsOn) {
    for (const List& list : kLists) {
        SCOPED_TRACE(list.what);
        int unlikeTheSkinBefore = 0;
        for (int n = 1; n <= list.items; ++n) {
            Rgb icon = mainColour(format(list.icon, n));
            EXPECT_EQ(icon, mainColour(format(list.worn, n + 1))) << "item " << n << ": " << format(list.icon, n);
            if (icon != mainColour(format(list.worn, n))) ++unlikeTheSkinBefore;
        }
        // Neighbouring looks differ, so an icon one look behind would fail above.
        EXPECT_GT(unlikeTheSkinBefore, list.items / 2);
    }
}

}  // namespace
