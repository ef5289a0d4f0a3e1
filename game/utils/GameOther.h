// GameOther: the game's static toolbox - window scale factors, hit tests, tints, node search,
// sprite copies, hint hands, stars - and the flags through which rooms hand state to each other.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Director.h"
#include "image/Image.h"
#include "layout/Armature.h"
#include "skeleton/SkeletonNode.h"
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

    // Skeletons, slots and armature bones.
    static bool getIsSkeletonkNode2(qe::SkeletonNode* skeleton, const Vec2& point);
    static bool getIsSkeletonkNode(qe::SkeletonNode* skeleton, const Vec2& point);
    static bool getIsSkeletonAttachmentNode(qe::SkeletonNode* skeleton, const Vec2& centre,
                                            const qe::Attachment* attachment, const Vec2& point);
    static bool getIsSlot(qe::SkeletonNode* skeleton, qe::Slot* slot, const Vec2& point);
    static bool getIsSlot2(qe::Slot* slot, const Vec2& centre, const Vec2& point);
    static bool getIsBoneClickRectNode(qe::ui::Bone* bone, qe::ui::Armature* armature, const Vec2& point, int size);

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

    // Sprite copies, fades, hints and stars.
    static Sprite* cloneSprite(Sprite* sprite);
    static Sprite* cloneSpriteFrame(Sprite* sprite);
    static void toolsFadeOut(Node* node, float duration, std::function<void()> callback);
    static void toolsFadeIn(Node* node, float duration, std::function<void()> callback);
    static void addHand(const Vec2& from, const Vec2& to, Node* parent, int repeatForever);
    static void removeHand();
    static void removeArrow();
    static void starEffect(Node* node, const std::string& fileName, int spare, float margin);
    static void clearEffect();

    // The "disabled" tint, (80, 80, 80).
    static Color3B grayEx;

    // Process-wide state handed from room to room.
    static std::array<int, 15> macheItems;
    static std::vector<std::array<int, 2>> macheIndexVector;
    static bool spaToufa, spaMianmo, spaYandai, spaHaitou, spaQueban;
    static std::array<bool, 6> spaFengci, spaFengci2;
    static std::array<bool, 12> spaZamei;
    static bool isFormSpa;
    static std::array<int, 6> mianmos;
    // The bubbles shown once a run, one slot each in duihua (1 once shown): each room's greeting
    // and closing bubble; the carriage room has only its closing one.
    enum BubbleSlot : size_t {
        kDiyGreeting = 0,
        kDiyClosing = 1,
        kSpaGreeting = 2,
        kSpaClosing = 3,
        kMakeupGreeting = 4,
        kMakeupClosing = 5,
        kDressUpGreeting = 6,
        kDressUpClosing = 7,
        kFlowerGreeting = 8,
        kFlowerClosing = 9,
        kCarriageClosing = 10,
    };
    static std::array<int, 11> duihua;
    static float jiejingPosx;
    static bool isPlay;
    static bool isMenuTouch;
    static Sprite* listTouchingNode;
    static std::unordered_map<Sprite*, SpriteFrame*> listSpriteFrameMap;
    static std::vector<Sprite*> starVector;  // each retained

private:
    // Not null, visible, parent visible, opacity not 0.
    static bool passesGate(Node* node);
    // The touch-square tests' gate: not null and, unless skipped, visible and not transparent.
    static bool passesRectGate(Node* node, bool skipCheck);
    static Rect touchSquare(const Vec2& local, int size);
    static void removeTagged(int tag);
};
