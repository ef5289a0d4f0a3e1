// The scene-graph node: transform, children in (local z, insertion) order, stage life,
// actions and timers of its own, and drawing.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Color.h"
#include "base/Geometry.h"
#include "base/Ref.h"
#include "scene/Runtime.h"

namespace qe {

class Renderer;

class Node : public Ref {
public:
    Node() = default;
    static Node* create() { return createObject<Node>(); }
    virtual bool init() { return true; }
    ~Node() override;

    // Identity and user data.
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int getUserInt() const { return userInt_; }
    void setUserInt(int value) { userInt_ = value; }
    const std::string& getUserString() const { return userString_; }
    void setUserString(const std::string& value) { userString_ = value; }

    // Tree.
    virtual void addChild(Node* child) { addChild(child, child ? child->localZ_ : 0, child ? child->tag_ : -1); }
    virtual void addChild(Node* child, int localZ) { addChild(child, localZ, child ? child->tag_ : -1); }
    virtual void addChild(Node* child, int localZ, int tag);
    virtual void addChild(Node* child, int localZ, const std::string& name);
    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Stops actions, timers and listeners of this node and its subtree.
    virtual void cleanup();

    // Drawing order.
    int getLocalZOrder() const { return localZ_; }
    virtual void setLocalZOrder(int z);
    float getGlobalZOrder() const { return globalZ_; }
    void setGlobalZOrder(float z) { globalZ_ = z; }
    uint32_t getOrderOfArrival() const { return arrival_; }

    // Transform.
    const Vec2& getPosition() const { return position_; }
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setAnchorPoint(const Vec2& anchor);
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    const Size& getContentSize() const { return size_; }
    virtual void setContentSize(const Size& size);
    // Uniform scale; getScale() answers scale x. Every scale setter goes through the
    // two-factor one, so an override there sees all of them.
    float getScale() const { return scaleX_; }
    virtual void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScale(float s) { setScale(s, s); }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setScaleX(float s) { setScale(s, scaleY_); }
    void setScaleY(float s) { setScale(scaleX_, s); }
    // Degrees, clockwise positive.
    float getRotation() const { return rotation_; }
    virtual void setRotation(float degrees) { rotation_ = degrees; }
    // Degrees: skew x slants vertical lines, skew y slants horizontal lines.
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }
    virtual void setSkewX(float degrees) { skewX_ = degrees; }
    virtual void setSkewY(float degrees) { skewY_ = degrees; }

    // Maps this node's local space (content from (0, 0) to its size) into the parent's space.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
    Vec2 convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }
    Vec2 convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
    // The same, with local points measured from the anchor point.
    Vec2 convertToWorldSpaceAR(const Vec2& local) const { return convertToWorldSpace(local + getAnchorPointInPoints()); }
    Vec2 convertToNodeSpaceAR(const Vec2& world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }
    // The content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;

    // Appearance.
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    // The node's own opacity; what is drawn is the product down the tree.
    uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getDisplayedOpacity() const;
    // The node's colour tints the node itself.
    const Color3B& getColor() const { return color_; }
    virtual void setColor(const Color3B& color) { color_ = color; }

    // Stage.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();

    // Actions (run only while the node is on the stage).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // Timers (run only while the node is on the stage).
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float) {}
    void schedule(TimerCallback callback, const std::string& key) { schedule(std::move(callback), 0, kRepeatForever, 0, key); }
    void schedule(TimerCallback callback, float interval, const std::string& key) {
        schedule(std::move(callback), interval, kRepeatForever, 0, key);
    }
    void schedule(TimerCallback callback, float interval, unsigned repeat, float delay, const std::string& key);
    void scheduleOnce(TimerCallback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Drawing: visit() draws the subtree; draw() queues this node's own commands.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity);
    // Draws the subtree into the renderer's current target as if the parent sat at the origin.
    void visit();
    virtual void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity);
    // Walks the subtree in drawing order (what visit() would draw), calling `fn` with each node.
    void walkInDrawOrder(const std::function<void(Node*)>& fn);

protected:
    void insertChild(Node* child, int localZ);
    void sortChild(Node* child);

    // False for layers: their origin sits at their position whatever their anchor, which is kept
    // (and still read by hit tests and the AR conversions) but moves nothing.
    bool anchorPlacesNode_ = true;

private:
    void detachChild(Node* child, size_t index, bool cleanup);

    int tag_ = -1;
    std::string name_;
    int userInt_ = 0;
    std::string userString_;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    int localZ_ = 0;
    float globalZ_ = 0;
    uint32_t arrival_ = 0;
    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    float skewX_ = 0, skewY_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool running_ = false;
};

}  // namespace qe
