// The layout scroll view: touch dragging with edge resistance, inertia, bounce-back, timed scrolls.
#include "layout/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "core/Director.h"

namespace qe::ui {
namespace {
// Scrolls by moving one inner container under a fixed view rectangle. A drag shifts the container
// directly and records its moves; the release turns the latest ones into a velocity, and update()
// then advances either a timed scroll or inertia, the timed one taking precedence. Positions are
// the container's lower-left corner, so the valid range on each axis runs from a minimum of 0 or
// less up to 0. The scroll bar holds no state of its own: it is recomputed from the sizes and
// position after a move.
constexpr float kEdgeResistance = 0.5f;   // drags past an edge move the container half as far
constexpr float kBounceBackTime = 0.3f;
constexpr float kInertiaDecay = 4.0f;     // velocity falls by e every 1/4 s
// Serves twice: a release must be faster than this to start inertia, and inertia ends once it is
// slower.
constexpr float kInertiaStop = 10.0f;     // points per second
constexpr float kVelocityWindow = 0.1f;   // seconds of moves that give the release velocity
constexpr float kBarThickness = 6.0f;
constexpr int kBarZ = 10000;
}  // namespace

bool ScrollView::init() {
    inner_ = Node::create();
    // The qualified call attaches the container to the view itself; the override would try to add
    // it to itself.
    Node::addChild(inner_, 0, -1);
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(swallow_);
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    // A cancelled touch counts as a release, so a container dragged past an edge still springs
    // back.
    listener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchEnded(t); };
    return true;
}

// ---- children ---------------------------------------------------------------------------

void ScrollView::addChild(Node* child, int localZ, int tag) { inner_->addChild(child, localZ, tag); }

void ScrollView::addChild(Node* child, int localZ, const std::string& name) { inner_->addChild(child, localZ, name); }

void ScrollView::removeChild(Node* child, bool cleanup) {
    // The container and the scroll bar are direct children of the view, so whatever is not in the
    // container goes to the base class.
    if (child && child->getParent() == inner_)
        inner_->removeChild(child, cleanup);
    else
        Node::removeChild(child, cleanup);
}

Node* ScrollView::getChildByName(const std::string& name) const {
    Node* found = inner_->getChildByName(name);
    return found ? found : Node::getChildByName(name);
}

Node* ScrollView::getChildByTag(int tag) const {
    Node* found = inner_->getChildByTag(tag);
    return found ? found : Node::getChildByTag(tag);
}

// ---- geometry ---------------------------------------------------------------------------

void ScrollView::setContentSize(const Size& size) {
    Node::setContentSize(size);
    // Handing the container its own size back applies the new minimum: it grows with a larger view
    // but does not shrink with a smaller one.
    if (inner_) setInnerContainerSize(inner_->getContentSize());
}

Size ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size& view = getContentSize();
    Size old = inner_->getContentSize();
    Size fitted(std::max(size.width, view.width), std::max(size.height, view.height));
    inner_->setContentSize(fitted);
    // Keep the top edge where it was (at first: at the view's top), so a vertical list
    // still starts at its top.
    Vec2 p = inner_->getPosition();
    // With a view 300 high, a first size of 1000 puts y at 300 - 1000 = -700; growing to 1200
    // keeps the top at 300 and moves y to -900.
    float top = old.height == 0 ? view.height : p.y + old.height;
    inner_->setPosition(p.x, top - fitted.height);
    refreshScrollBar();
}

Vec2 ScrollView::getInnerContainerPosition() const { return inner_->getPosition(); }

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    // Without this the next update() would overwrite the new position. A drag in progress is not
    // ended.
    stopScroll();
    inner_->setPosition(position);
    refreshScrollBar();
}

Vec2 ScrollView::getMinContainerPosition() const {
    const Size& view = getContentSize();
    const Size& size = inner_->getContentSize();
    // A container 1000 high in a view 300 high gives -700. The cap at 0 keeps the minimum from
    // exceeding the maximum, which std::clamp requires.
    return {std::min(0.0f, view.width - size.width), std::min(0.0f, view.height - size.height)};
}

Vec2 ScrollView::clampToRange(Vec2 p) const {
    Vec2 low = getMinContainerPosition();
    return {std::clamp(p.x, low.x, 0.0f), std::clamp(p.y, low.y, 0.0f)};
}

Vec2 ScrollView::alongDirection(Vec2 delta) const {
    switch (direction_) {
        case Direction::None: return {};
        case Direction::Horizontal: return {delta.x, 0};
        case Direction::Vertical: return {0, delta.y};
        case Direction::Both: return delta;
    }
    return {};
}

Vec2 ScrollView::percentToPosition(Vec2 percent) const {
    Vec2 low = getMinContainerPosition();
    float px = std::clamp(percent.x, 0.0f, 100.0f) / 100.0f;
    float py = std::clamp(percent.y, 0.0f, 100.0f) / 100.0f;
    Vec2 now = inner_->getPosition();
    bool horizontal = direction_ == Direction::Horizontal || direction_ == Direction::Both;
    bool vertical = direction_ == Direction::Vertical || direction_ == Direction::Both;
    // Vertical percent is flipped because the top shows at the lowest y: with a minimum of -700, 0
    // gives -700, 25 gives -525 and 100 gives 0. An axis that does not scroll keeps its current
    // position.
    return {horizontal ? low.x * px : now.x, vertical ? low.y * (1 - py) : now.y};
}

// ---- scripted scrolling -----------------------------------------------------------------

void ScrollView::jumpToPercent(Vec2 percent) { setInnerContainerPosition(percentToPosition(percent)); }

void ScrollView::scrollToPercent(Vec2 percent, float seconds) { scrollToPosition(percentToPosition(percent), seconds); }

void ScrollView::scrollToPosition(Vec2 position, float seconds) {
    Vec2 target = clampToRange(position);
    // A zero duration must not reach update(), which divides by scrollTime_.
    if (seconds <= 0) {
        setInnerContainerPosition(target);
        return;
    }
    inertiaScrolling_ = false;
    scrolling_ = true;
    scrollFrom_ = inner_->getPosition();
    scrollTo_ = target;
    scrollTime_ = seconds;
    scrollElapsed_ = 0;
}

void ScrollView::stopScroll() {
    scrolling_ = false;
    inertiaScrolling_ = false;
    velocity_ = {};
}

void ScrollView::startBounceBackIfNeeded() {
    Vec2 p = inner_->getPosition();
    // Passing the current position is enough: scrollToPosition() clamps it, so the target is the
    // nearest edge. A container at y 40 returns to 0.
    if (outOfRange(p)) scrollToPosition(p, kBounceBackTime);
}

void ScrollView::moveContainerBy(Vec2 delta) {
    // Unlike setInnerContainerPosition() this leaves the scroll state alone, so inertia can call
    // it each frame without stopping itself.
    inner_->setPosition(inner_->getPosition() + delta);
    refreshScrollBar();
}

// ---- touches ----------------------------------------------------------------------------

void ScrollView::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    listener_->setSwallowTouches(swallow);
}

void ScrollView::onEnter() {
    Node::onEnter();
    // Clean-up removes the listener; registering again on every entry brings it back.
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    events->removeEventListener(listener_);
    events->addEventListenerWithSceneGraphPriority(listener_, this);
    scheduleUpdate();
}

bool ScrollView::onTouchBegan(Touch* touch) {
    if (!touchEnabled_) return false;
    // One hidden ancestor is enough to refuse the touch.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    Vec2 local = convertToNodeSpace(touch->getLocation());
    const Size& view = getContentSize();
    if (!Rect(0, 0, view.width, view.height).containsPoint(local)) return false;
    // A new touch catches a container that is still moving. If that leaves it past an edge, the
    // release starts the bounce again.
    stopScroll();
    dragging_ = true;
    recentMoves_.clear();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!dragging_) return;
    // Subtracting two converted points cancels the view's own offset but keeps its scale and
    // rotation, so the container stays under the finger.
    Vec2 delta = alongDirection(convertToNodeSpace(touch->getLocation()) -
                                convertToNodeSpace(touch->getPreviousLocation()));
    Vec2 from = inner_->getPosition();
    Vec2 to = from + delta;
    // Resistance needs both ends of the move out of range, so the move that crosses an edge counts
    // in full: in a vertical view, 20 from y -5 ends at 15, and the next 20 ends at 25.
    if (bounce_) {
        // Past an edge the container follows the finger only partly.
        if (outOfRange(Vec2(to.x, from.y)) && outOfRange(Vec2(from.x, from.y))) to.x = from.x + delta.x * kEdgeResistance;
        if (outOfRange(Vec2(from.x, to.y)) && outOfRange(Vec2(from.x, from.y))) to.y = from.y + delta.y * kEdgeResistance;
    } else {
        to = clampToRange(to);
    }
    moveContainerBy(to - from);
    // Records the distance really moved, after resistance or clamping, so the release velocity
    // matches what was seen.
    recentMoves_.emplace_back(clock_, to - from);
}

void ScrollView::onTouchEnded(Touch*) {
    if (!dragging_) return;
    dragging_ = false;
    Vec2 sum;
    float first = clock_;
    for (const auto& [time, delta] : recentMoves_) {
        if (clock_ - time > kVelocityWindow) continue;
        sum += delta;
        first = std::min(first, time);
    }
    recentMoves_.clear();
    // Moves totalling 30 points, the first 0.05 s ago, give 600 points per second. The lower bound
    // of one 60 Hz frame avoids a division by zero when the moves share one clock value. A finger
    // held still beyond the window leaves a zero sum and so no inertia.
    float span = std::max(clock_ - first, 1.0f / 60);
    velocity_ = sum / span;
    if (outOfRange(inner_->getPosition())) {
        if (bounce_) startBounceBackIfNeeded();
    } else if (inertia_ && velocity_.length() > kInertiaStop) {
        inertiaScrolling_ = true;
    }
}

// ---- per frame --------------------------------------------------------------------------

void ScrollView::update(float dt) {
    clock_ += dt;
    while (!recentMoves_.empty() && clock_ - recentMoves_.front().first > kVelocityWindow) recentMoves_.pop_front();
    if (scrolling_) {
        scrollElapsed_ += dt;
        // The cap keeps a long frame from carrying the container beyond its target.
        float t = std::min(1.0f, scrollElapsed_ / scrollTime_);
        // Half the time covers three quarters of the way: 1 - 0.5 * 0.5 = 0.75.
        float eased = 1 - (1 - t) * (1 - t);  // ease out
        inner_->setPosition(scrollFrom_ + (scrollTo_ - scrollFrom_) * eased);
        if (t >= 1) scrolling_ = false;
        refreshScrollBar();
    } else if (inertiaScrolling_) {
        Vec2 from = inner_->getPosition();
        Vec2 to = from + velocity_ * dt;
        // The exponential makes the decay independent of frame rate: two steps of 1/60 s slow it
        // as much as one of 1/30 s.
        velocity_ = velocity_ * std::exp(-kInertiaDecay * dt);
        if (outOfRange(to)) {
            if (!bounce_) {
                to = clampToRange(to);
                inertiaScrolling_ = false;
            } else {
                // Past the edge the swing dies quickly, then the container springs back.
                velocity_ = velocity_ * 0.5f;
            }
        }
        moveContainerBy(to - from);
        // Inertia may end past an edge, so the return to range starts here, as a timed scroll that
        // takes over on the next frame.
        if (velocity_.length() < kInertiaStop) {
            inertiaScrolling_ = false;
            if (bounce_) startBounceBackIfNeeded();
        }
    }
}

// ---- scroll bar -------------------------------------------------------------------------

void ScrollView::setScrollBarEnabled(bool enabled) {
    // The pointer doubles as the enabled flag; returning early avoids adding a second bar.
    if (enabled == (scrollBar_ != nullptr)) return;
    if (enabled) {
        scrollBar_ = LayerColor::create(Color4B(128, 128, 128, 160), kBarThickness, kBarThickness);
        // Attached to the view rather than the container, so it does not scroll with the content,
        // and its high z puts it in front.
        Node::addChild(scrollBar_, kBarZ, -1);
        refreshScrollBar();
    } else {
        Node::removeChild(scrollBar_);
        scrollBar_ = nullptr;
    }
}

void ScrollView::refreshScrollBar() {
    if (!scrollBar_) return;
    const Size& view = getContentSize();
    const Size& inner = inner_->getContentSize();
    Vec2 p = inner_->getPosition();
    if (direction_ == Direction::Vertical) {
        // View 300 and container 1000 give a bar 90 long. At the top, y -700 over a range of 700
        // shows 1, which puts the bar at 210 and its upper end at 300.
        float length = inner.height > 0 ? view.height * view.height / inner.height : 0;
        float range = inner.height - view.height;
        // Clamping holds the bar inside the view while the container is past an edge.
        float shown = range > 0 ? std::clamp(-p.y / range, 0.0f, 1.0f) : 0;
        scrollBar_->setContentSize(Size(kBarThickness, length));
        scrollBar_->setPosition(view.width - kBarThickness, shown * (view.height - length));
        scrollBar_->setVisible(range > 0);
    } else {
        // Every direction other than Vertical lands here, so Both shows only a horizontal bar
        // along the bottom.
        float length = inner.width > 0 ? view.width * view.width / inner.width : 0;
        float range = inner.width - view.width;
        float shown = range > 0 ? std::clamp(-p.x / range, 0.0f, 1.0f) : 0;
        scrollBar_->setContentSize(Size(length, kBarThickness));
        scrollBar_->setPosition(shown * (view.width - length), 0);
        scrollBar_->setVisible(range > 0);
    }
}

}  // namespace qe::ui
