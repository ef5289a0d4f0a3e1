/*
 * Loads a layout, scales it by a window factor and places it against an edge or the middle of the
 * window. Scaling comes first because the placement arithmetic reads the scale back, multiplying
 * it by a design size of 768 by 1024.
 */
#include "mediators/GameReaderManager.h"

#include <cstring>

#include "layout/LayoutLoader.h"
#include "utils/GameOther.h"

using namespace qe;

Node* GameReaderManager::getNodeReaderFile(const char* file, const char* placement, int scaleMode) {
    // A null name becomes an empty string, since std::string cannot be built from null.
    Node* node = LayoutLoader::load(file ? file : "");
    switch (scaleMode) {
        case 0: node->setScale(GameOther::getWindowSmallScale()); break;
        case 1: node->setScale(GameOther::getWindowBigScale()); break;
        case 2: node->setScale(GameOther::getWindwoWidthScale()); break;
        case 3: node->setScale(GameOther::getWindwoHeightScale()); break;
        case 4: node->setScale(GameOther::getWindwoWidthScale(), GameOther::getWindwoHeightScale()); break;
        default: break;
    }
    Size win = Director::getInstance()->getWinSize();
    float sx = node->getScaleX(), sy = node->getScaleY();
    std::string where = placement ? placement : "";
    if (where == "center") {
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setPosition(win.width / 2, win.height / 2);
    } else if (where == "bottom") {
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Half the design height times the scale: at 1.5 the centre sits at 768, so a 1024-high
        // layout touches y = 0.
        node->setPosition(win.width / 2, sy * 512);
    } else if (where == "bottom_left") {
        node->setPosition(0, 0);
    } else if (where == "bottom_right") {
        node->setPosition(win.width - sx * 768, 0);
    } else if (where == "right_center") {
        // A layout taller than the window gives a negative y and overhangs equally above and
        // below.
        node->setPosition(win.width - sx * 768, (win.height - sy * 1024) / 2);
    } else if (where == "left_center") {
        node->setPosition(0, (win.height - sy * 1024) / 2);
    }
    return node;
}

Node* GameReaderManager::getNodeFromParent(Node* parent, const char* name) {
    if (!parent || !name) return nullptr;
    return parent->getChildByName(name);
}

Sprite* GameReaderManager::getSpriteFromParent(Node* parent, const char* name) {
    // A missing child and a child that is not a sprite both give null.
    return dynamic_cast<Sprite*>(getNodeFromParent(parent, name));
}
