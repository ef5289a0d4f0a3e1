// GameReaderManager: loads a layout file and fits it to the window; finds direct children by name.
#pragma once
#include "scene/Sprite.h"

class GameReaderManager {
public:
    // scaleMode: 0 small window scale, 1 big, 2 width / 768, 3 height / 1024, 4 both separately,
    // anything else unscaled. placement: "center", "bottom", "bottom_left", "bottom_right",
    // "right_center", "left_center"; anything else leaves anchor and position alone.
    static qe::Node* getNodeReaderFile(const char* file, const char* placement, int scaleMode);
    static qe::Node* getNodeFromParent(qe::Node* parent, const char* name);
    static qe::Sprite* getSpriteFromParent(qe::Node* parent, const char* name);
};
