#include "utils/GameOther.h"

#include <algorithm>
#include <cstdlib>

#include "render/Renderer.h"

using namespace qe;

Color3B GameOther::grayEx{80, 80, 80};

namespace {
Size windowSize() { return Director::getInstance()->getWinSize(); }
Rect contentRect(const Node* node) { return Rect(Vec2(), node->getContentSize()); }
}  // namespace

float GameOther::getWindwoWidthScale() { return windowSize().width / 768.0f; }
float GameOther::getWindwoHeightScale() { return windowSize().height / 1024.0f; }
float GameOther::getWindowBigScale() { return std::max(getWindwoWidthScale(), getWindwoHeightScale()); }
float GameOther::getWindowSmallScale() { return std::min(getWindwoWidthScale(), getWindwoHeightScale()); }

bool GameOther::passesGate(Node* node) {
    if (!node || !node->isVisible() || node->getOpacity() == 0) return false;
    Node* parent = node->getParent();
    return !parent || parent->isVisible();
}

Rect GameOther::touchSquare(const Vec2& local, int size) {
    int half = size / 2;  // integer halving: an odd size reaches one point further right and up
    return Rect(local.x - half, local.y - half, static_cast<float>(size), static_cast<float>(size));
}

bool GameOther::getIsClickNode(Node* node, const Vec2& point) {
    if (!passesGate(node) || node->getColor() == Color3B::gray()) return false;
    return contentRect(node).containsPoint(node->convertToNodeSpace(point));
}

bool GameOther::getIsClickNode(Node* node, const Vec2& point, bool check) {
    if (!node || (check && !passesGate(node))) return false;
    return contentRect(node).containsPoint(node->convertToNodeSpace(point));
}

bool GameOther::getIsClickNodeUp(Node* node, const Vec2& point, bool check) { return getIsClickNode(node, point, check); }

bool GameOther::getIsClickRectVec2(Node* node, const Vec2& point, int size) {
    if (!passesGate(node)) return false;
    Vec2 anchor = node->getAnchorPointInPoints();
    Rect square(anchor.x, anchor.y - size, static_cast<float>(size), static_cast<float>(size));
    return square.containsPoint(node->convertToNodeSpace(point));
}

bool GameOther::getIsClickRectNode(Node* node, const Vec2& point, int size, bool skipCheck) {
    if (!node || (!skipCheck && (!node->isVisible() || node->getOpacity() == 0))) return false;
    return touchSquare(node->convertToNodeSpace(point), size).intersectsRect(contentRect(node));
}

bool GameOther::getIsClickRectNodeSizeScale(Node* node, const Vec2& point, int size, bool skipCheck) {
    if (!node || (!skipCheck && (!node->isVisible() || node->getOpacity() == 0))) return false;
    return touchSquare(node->convertToNodeSpace(point), size).intersectsRect(Rect(0, 0, 5, 5));
}

bool GameOther::getIsClickRectNodeScale(Node* node, const Vec2& point, int size, bool skipCheck) {
    if (!node || (!skipCheck && (!node->isVisible() || node->getOpacity() == 0))) return false;
    const Size& s = node->getContentSize();
    Rect quarter(s.width * 0.25f, s.height * 0.25f, s.width * 0.25f, s.height * 0.25f);
    return touchSquare(node->convertToNodeSpace(point), size).intersectsRect(quarter);
}

bool GameOther::getIsChildClickNode(Node* parent, const Vec2& point) {
    if (!parent) return false;
    for (size_t i = 0; i < parent->getChildrenCount(); ++i) {
        Node* grand = parent->getParent();
        if (!parent->isVisible() || parent->getOpacity() == 0 || (grand && !grand->isVisible())) return false;
        Node* child = parent->getChildren()[i];
        if (getIsClickNode(child, point) && child->getName() != "noclick" && child->getParent()->isVisible())
            return true;
    }
    return false;
}

bool GameOther::getIsClickNodeByColor(Sprite* sprite, const Vec2& point, RenderTexture* renderTexture) {
    if (!getIsClickNode(sprite, point) || !renderTexture || !sprite->getTexture()) return false;
    Vec2 local = sprite->convertToNodeSpace(point);
    unsigned column = static_cast<unsigned>(local.x);
    unsigned row = static_cast<unsigned>(sprite->getContentSize().height - local.y);

    RefPtr<Sprite> copy = Sprite::createWithTexture(sprite->getTexture());
    copy->setPosition(copy->getContentSize().width / 2, copy->getContentSize().height / 2);
    renderTexture->begin();
    copy->visit();
    renderTexture->end();

    RefPtr<Image> image;
    image.reset(renderTexture->newImage());
    image->release();  // newImage hands over its own reference; the handle keeps one
    unsigned width = static_cast<unsigned>(copy->getContentSize().width);
    // A point on the bottom or right edge falls one past the picture: clamp it to the last pixel.
    column = std::min(column, width > 0 ? width - 1 : 0u);
    row = std::min(row, image->getHeight() > 0 ? static_cast<unsigned>(image->getHeight()) - 1 : 0u);
    size_t index = (static_cast<size_t>(row) * width + column) * 4 + 3;
    uint8_t alpha = index < image->getDataLen() ? image->getData()[index] : 0;
    renderTexture->clear(Color4B(0, 0, 0, 0));
    return alpha != 0;
}

bool GameOther::getIsClickNodes(Node* moving, Node* target, bool check) {
    if (!moving || !target || (check && !passesGate(moving))) return false;
    Node* parent = moving->getParent();
    Vec2 world = parent ? parent->convertToWorldSpace(moving->getPosition()) : moving->getPosition();
    Vec2 p = target->convertToNodeSpace(world);
    const Size& s = moving->getContentSize();
    Rect box(p.x - s.width / 2, p.y - s.height / 2, s.width, s.height);
    return box.intersectsRect(contentRect(target));
}

bool GameOther::getIsClickNodes(Node* moving, Node* target, float scale, bool check) {
    if (!moving || !target || (check && !passesGate(moving))) return false;
    Node* parent = moving->getParent();
    Vec2 world = parent ? parent->convertToWorldSpace(moving->getPosition()) : moving->getPosition();
    Vec2 p = target->convertToNodeSpace(world);
    float ws = getWindwoWidthScale(), hs = getWindwoHeightScale();
    auto box = [&](Vec2 centre, const Size& s) {
        return Rect(centre.x - s.width * 0.5f * scale, centre.y - s.height * 0.5f * scale, s.width * ws * scale,
                    s.height * hs * scale);
    };
    return box(p, moving->getContentSize()).intersectsRect(box(target->getPosition(), target->getContentSize()));
}

Vec2 GameOther::getNodeToParentScale(Node* node) {
    Vec2 scale(1, 1);
    for (Node* n = node; n; n = n->getParent()) {
        scale.x *= n->getScaleX();
        scale.y *= n->getScaleY();
    }
    return scale;
}

void GameOther::setGray(Node* node) {
    if (node) node->setColor(grayEx);
}

void GameOther::setWhite(Node* node) {
    if (node) node->setColor(Color3B::white());
}

bool GameOther::isGray(Node* node) { return node && node->getColor() == grayEx; }

Node* GameOther::seekNodeByTag(Node* root, int tag) {
    if (!root) return nullptr;
    if (root->getTag() == tag) return root;
    for (Node* child : root->getChildren())
        if (Node* found = seekNodeByTag(child, tag)) return found;
    return nullptr;
}

Node* GameOther::seekNodeByName(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (Node* child : root->getChildren())
        if (Node* found = seekNodeByName(child, name)) return found;
    return nullptr;
}

std::string GameOther::getPlatformPlist(const std::string& name) { return name + "_android" + ".plist"; }

int GameOther::getStrNumber(const std::string& text, const std::string& prefix) {
    if (prefix.size() >= text.size()) return 0;
    return atoi(text.c_str() + prefix.size());
}

Image* GameOther::createImageFromSprite(Sprite* sprite) {
    if (!sprite) return nullptr;
    SpriteFrame* frame = sprite->getSpriteFrame();
    if (!frame) {
        Image* empty = Image::create();
        empty->retain();
        return empty;
    }
    RefPtr<Sprite> copy = Sprite::createWithSpriteFrame(frame);
    copy->setAnchorPoint(Vec2());
    const Size& s = copy->getContentSize();
    RefPtr<RenderTexture> rt = RenderTexture::create(std::max(1, static_cast<int>(s.width)), std::max(1, static_cast<int>(s.height)));
    rt->begin();
    copy->visit();
    rt->end();
    return rt->newImage();
}
