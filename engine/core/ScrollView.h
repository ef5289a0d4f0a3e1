// A scrolling view: a container node moved inside a fixed view rectangle by touch drags or by
// script, with bounce, inertia and clipping to the view. Lives in core because it owns a listener.
#pragma once
#include "base/Geometry.h"
#include "core/Events.h"
#include "scene/RenderTexture.h"
#include "scene/Node.h"

namespace qe {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
};

class ScrollView : public Node {
public:
    enum class Direction { None, Horizontal, Vertical, Both };

    static ScrollView* create() { return createObject<ScrollView>(); }
    // `container` null: an empty node of the view's size.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr) {
        return createObject<ScrollView>(viewSize, container);
    }
    bool init() override { return init(Size(200, 200), nullptr); }
    bool init(const Size& viewSize, Node* container);

    // The view rectangle is (0, 0)-(view size) in this node's space; it is also its content size.
    const Size& getViewSize() const { return viewSize_; }
    void setViewSize(const Size& size);
    Node* getContainer() const { return container_; }
    void setContainer(Node* container);
    // The scrollable area: the container's content size.
    Size getContainerSize() const;
    void setContainerSize(const Size& size);

    Direction getDirection() const { return direction_; }
    virtual void setDirection(Direction direction) { direction_ = direction; }
    bool isBounceable() const { return bounceable_; }
    void setBounceable(bool bounce) { bounceable_ = bounce; }
    bool isClippingToBounds() const { return clipping_; }
    void setClippingToBounds(bool clip) { clipping_ = clip; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isSwallowTouches() const { return swallow_; }
    void setSwallowTouches(bool swallow);
    ScrollViewDelegate* getDelegate() const { return delegate_; }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }

    // The content offset is the container's position. The largest offset along each axis is 0
    // (the container's left/bottom edge at the view's), the smallest is view - container; a
    // container shorter than the view is held against the view's left and top edges.
    Vec2 getContentOffset() const;
    // Not animated: without bounce the offset is clamped. Animated: a short slide.
    void setContentOffset(const Vec2& offset, bool animated = false);
    // Slides to `offset` in `seconds`, reaching it exactly when they are over.
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // True while a slide from setContentOffset(…, true) or setContentOffsetInDuration runs.
    bool isSliding() const { return slide_.active; }

    // Zoom scales the container; it does not change the view.
    float getZoomScale() const;
    void setZoomScale(float scale);

    // Touch state: a touch is held, and whether it has moved the container.
    bool isDragging() const { return touch_ != nullptr; }
    bool isTouchMoved() const { return touchMoved_; }
    // Does `node` (in the container) overlap the view?
    bool isNodeVisible(const Node* node) const;

    // The listener's handlers, open for subclasses that route touches further.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    using Node::visit;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity) override;

    // Moves shorter than this (points) leave a touch a tap.
    static constexpr float kMoveThreshold = 7.0f;

protected:
    // Called after every change of the offset; the table view builds cells here.
    virtual void onScroll();
    bool isTrackedTouch(const Touch* touch) const { return touch && touch == touch_; }
    // The finger's speed is forgotten: lifting it throws nothing.
    void forgetThrow() { velocity_ = Vec2(); }
    // Visible on stage: this node and every ancestor visible.
    bool isShownOnStage() const;
    // The offset moved into the allowed range, per axis.
    Vec2 clampOffset(Vec2 offset) const;

private:
    void setOffsetRaw(Vec2 offset);
    void tick(float dt);
    void startRelocate();
    void stopAnimations();

    Size viewSize_;
    Node* container_ = nullptr;  // a child
    Direction direction_ = Direction::Both;
    bool bounceable_ = true;
    bool clipping_ = true;
    bool touchEnabled_ = true;
    bool swallow_ = true;
    ScrollViewDelegate* delegate_ = nullptr;

    RefPtr<EventListenerTouchOneByOne> listener_;
    Touch* touch_ = nullptr;  // the one touch being tracked
    Vec2 touchPoint_;         // last location, in this node's space
    Vec2 beganPoint_;
    bool touchMoved_ = false;
    Vec2 velocity_;  // points per second, for inertia
    struct Slide {
        bool active = false;
        Vec2 from, to;
        float duration = 0, elapsed = 0;
    } slide_;
    bool decelerating_ = false;
    RefPtr<RenderTexture> clipTarget_;  // offscreen target for clipping
    double lastMoveTime_ = 0;
};

}  // namespace qe
