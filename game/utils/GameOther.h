// GameOther: the game's static toolbox - window scale factors, hit tests, tints, node search,
// sprite copies, hint hands, stars - and the flags through which rooms hand state to each other.
#pragma once
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Director.h"
#include "image/Image.h"
#include "scene/RenderTexture.h"
#include "scene/Sprite.h"

using qe::Color3B;
using qe::Image;
using qe::Node;
using qe::Rect;
using qe::RenderTexture;
using qe::Size;
using qe::Sprite;
using qe::SpriteFrame;
using qe::Vec2;

class GameOther {
public:
    // Scale factors, from the window size at the time of the call.
    static float getWindwoWidthScale();
    static float getWindwoHeightScale();
    static float getWindowBigScale();
    static float getWindowSmallScale();

    // Point hit tests; `point` is a world-space touch location.
    static bool getIsClickNode(Node* node, const Vec2& point);
    static bool getIsClickNode(Node* node, const Vec2& point, bool check);
    static bool getIsClickNodeUp(Node* node, const Vec2& point, bool check);
    static bool getIsClickRectVec2(Node* node, const Vec2& point, int size);
    static bool getIsClickRectNode(Node* node, const Vec2& point, int size, bool skipCheck);
    static bool getIsClickRectNodeSizeScale(Node* node, const Vec2& point, int size, bool skipCheck);
    static bool getIsClickRectNodeScale(Node* node, const Vec2& point, int size, bool skipCheck);
    static bool getIsChildClickNode(Node* parent, const Vec2& point);
    static bool getIsClickNodeByColor(Sprite* sprite, const Vec2& point, RenderTexture* renderTexture);

    // Overlap of a dragged node with its target.
    static bool getIsClickNodes(Node* moving, Node* target, bool check);
    static bool getIsClickNodes(Node* moving, Node* target, float scale, bool check);

    // Node utilities.
    static Vec2 getNodeToParentScale(Node* node);
    static void changeWhiteNodeToGRAY(Node* node);
    static void changeGRAYNodeToWhite(Node* node);
    static void setGray(Node* node);
    static void setWhite(Node* node);
    static bool isGray(Node* node);
    static Node* seekNodeByTag(Node* root, int tag);
    static Node* seekNodeByName(Node* root, const std::string& name);
    static std::string getPlatformPlist(const std::string& name);
    static int getStrNumber(const std::string& text, const std::string& prefix);
    // A new image of the sprite's displayed frame; the caller owns it (release it when done).
    static Image* createImageFromSprite(Sprite* sprite);

    // The "disabled" tint, (80, 80, 80).
    static Color3B grayEx;

private:
    // Not null, visible, parent visible, opacity not 0.
    static bool passesGate(Node* node);
    static Rect touchSquare(const Vec2& local, int size);
};
