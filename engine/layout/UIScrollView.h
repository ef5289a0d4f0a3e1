// The layout scroll view: a view rectangle with an inner container that touch drags, scripted
// jumps and timed scrolls move, with bounce at the edges, inertia and an optional scroll bar.
#pragma once
#include <deque>

#include "core/Events.h"
#include "scene/Scene.h"

namespace qe::ui {

class ScrollView : public Node {
public:
    enum class Direction { None, Vertical, Horizontal, Both };

    static ScrollView* create() { return createObject<ScrollView>(); }
    bool init() override;

    // Children given to the scroll view live in its inner container.
    using Node::addChild;
    void addChild(Node* child, int localZ, int tag) override;
    void addChild(Node* child, int localZ, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    // Looks in the inner container first, so "page" is found as the scroll view's child.
    Node* getChildByName(const std::string& name) const override;
    Node* getChildByTag(int tag) const override;

    // The view size; the inner container is never smaller.
    void setContentSize(const Size& size) override;
    Node* getInnerContainer() const { return inner_; }
    Size getInnerContainerSize() const;
    void setInnerContainerSize(const Size& size);
    // The inner container's lower-left corner in the view's space (0 or negative when in range).
    Vec2 getInnerContainerPosition() const;
    // Places the container at once, without clamping; stops a running scroll.
    void setInnerContainerPosition(const Vec2& position);

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setBounceEnabled(bool bounce) { bounce_ = bounce; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool inertia) { inertia_ = inertia; }
    bool isInertiaScrollEnabled() const { return inertia_; }
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return scrollBar_ != nullptr; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }

    // The lowest and highest container positions that keep the view covered.
    Vec2 getMinContainerPosition() const;
    Vec2 getMaxContainerPosition() const { return Vec2(0, 0); }
    // Percent: x 0 shows the left end, 100 the right end; y 0 shows the top, 100 the bottom.
    void jumpToPercent(Vec2 percent);
    void scrollToPercent(Vec2 percent, float seconds);
    // Moves the container to `position` over `seconds` (easing out), clamped to the range.
    void scrollToPosition(Vec2 position, float seconds);
    void stopScroll();
    bool isScrolling() const { return scrolling_ || inertiaScrolling_; }
    bool isDragging() const { return dragging_; }

    void onEnter() override;
    void update(float dt) override;

private:
    Vec2 clampToRange(Vec2 p) const;
    Vec2 percentToPosition(Vec2 percent) const;
    Vec2 alongDirection(Vec2 delta) const;
    bool outOfRange(Vec2 p) const { return !(clampToRange(p) == p); }
    void moveContainerBy(Vec2 delta);
    void startBounceBackIfNeeded();
    void refreshScrollBar();
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);

    Node* inner_ = nullptr;
    LayerColor* scrollBar_ = nullptr;
    RefPtr<EventListenerTouchOneByOne> listener_;
    Direction direction_ = Direction::Horizontal;
    bool bounce_ = true, inertia_ = true, swallow_ = true, touchEnabled_ = true;
    bool dragging_ = false;
    // Timed scroll.
    bool scrolling_ = false;
    Vec2 scrollFrom_, scrollTo_;
    float scrollTime_ = 0, scrollElapsed_ = 0;
    // Inertia after a release.
    bool inertiaScrolling_ = false;
    Vec2 velocity_;
    float clock_ = 0;
    std::deque<std::pair<float, Vec2>> recentMoves_;
};

}  // namespace qe::ui
