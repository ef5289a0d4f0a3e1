// Sprite sheets: a JSON frame list beside a picture, giving named rectangles of it.
#pragma once
#include <string>

#include "scene/Sprite.h"

namespace qe {

class SpriteSheet {
public:
    // The named frame, or null with one log line naming the sheet and the problem.
    static SpriteFrame* frame(const std::string& sheetFile, const std::string& frameName);
    // The picture the sheet's frames are cut from, as frame() finds it; "" when the sheet cannot
    // be used (frame() logs why when a node asks).
    static std::string picture(const std::string& sheetFile);
    // Forgets the parsed frame lists (the textures live in the texture cache).
    static void purge();
};

}  // namespace qe
