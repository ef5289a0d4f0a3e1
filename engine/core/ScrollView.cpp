// Scroll view: offsets, touch dragging with inertia and bounce, timed slides, clipped drawing.
#include "core/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "action/Action.h"
#include "core/Director.h"
#include "render/Renderer.h"

namespace qe {

namespace {
// Slides and inertia share this one key, so a single unschedule ends whichever is running.
const char* const kTickKey = "__scrollview.tick";
constexpr float kBounceSeconds = 0.15f;     // slide back into range after an overscroll
constexpr float kAnimatedSeconds = 0.15f;   // setContentOffset(…, true)
constexpr float kStopSpeed = 20.0f;         // points per second below which inertia ends
constexpr float kFrameDecay = 0.95f;        // inertia kept per 1/60 s
constexpr double kRestSeconds = 0.1;        // a finger resting this long before lifting throws nothing
}  // namespace

bool ScrollView::init(const Size& viewSize, Node* container) {
    if (!container) container = Node::create();
    if (!container) return false;
    setContainer(container);
    setViewSize(viewSize);
    // A container without a size takes the view's, which at scale 1 makes both offset bounds zero,
    // so there is nothing to scroll.
    if (container->getContentSize().empty()) container->setContentSize(viewSize);
    return true;
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    Node::setContentSize(size);
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    if (container_) removeChild(container_, true);
    container_ = container;
    // With the anchor at its origin, the container's position is the content offset itself;
    // getContentOffset() and setOffsetRaw() depend on this.
    container_->setAnchorPoint(Vec2());
    container_->setPosition(Vec2());
    addChild(container_);
}

Size ScrollView::getContainerSize() const { return container_ ? container_->getContentSize() : Size(); }

void ScrollView::setContainerSize(const Size& size) {
    if (!container_) return;
    container_->setContentSize(size);
    // A smaller container can leave the current offset out of range. The delegate is told of a
    // scroll even if the offset stays the same.
    setOffsetRaw(clampOffset(getContentOffset()));
}

void ScrollView::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

// ---- offsets ----------------------------------------------------------------------------

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2(); }

Vec2 ScrollView::minContainerOffset() const {
    Size inner = getContainerSize();
    float zoom = getZoomScale();
    // A 100x200 view on 300x500 content at zoom 1 gives (-200, -300). With y up, y = -300 shows
    // the top of the content and y = 0 the bottom.
    Vec2 lo(viewSize_.width - inner.width * zoom, viewSize_.height - inner.height * zoom);
    if (lo.x > 0) lo.x = 0;  // narrow content stays against the left edge
    return lo;
}

// For a 200-high view with 150-high content, the lower bound is 50 and so is the upper one, which
// fixes y at 50.
Vec2 ScrollView::maxContainerOffset() const {
    Vec2 lo = minContainerOffset();
    // Short content stays against the top edge: both bounds are the same offset.
    return Vec2(0, std::max(lo.y, 0.0f));
}

Vec2 ScrollView::clampOffset(Vec2 offset) const {
    // std::clamp needs lo <= hi. It holds on both axes: lo.x is at most 0, and hi.y is never less
    // than lo.y.
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return Vec2(std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y));
}

void ScrollView::setOffsetRaw(Vec2 offset) {
    if (!container_) return;
    container_->setPosition(offset);
    onScroll();
}

void ScrollView::onScroll() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    // With bouncing on, an offset out of range is taken as given, and nothing on this path slides
    // it back.
    Vec2 target = bounceable_ ? offset : clampOffset(offset);
    if (animated) {
        setContentOffsetInDuration(target, kAnimatedSeconds);
        return;
    }
    stopAnimations();
    setOffsetRaw(target);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    stopAnimations();
    if (seconds <= kTimeEpsilon) {
        setOffsetRaw(offset);
        return;
    }
    // The slide starts from the present offset, so one that interrupts another goes on from where
    // the container is, without a jump.
    slide_ = Slide{true, getContentOffset(), offset, seconds, 0};
    schedule([this](float dt) { tick(dt); }, kTickKey);
}

void ScrollView::stopAnimations() {
    // The container stays where it is; only the motion ends.
    slide_.active = false;
    decelerating_ = false;
    unschedule(kTickKey);
}

void ScrollView::startRelocate() {
    Vec2 now = getContentOffset(), target = clampOffset(now);
    // Already in range: this also ends inertia that has become too slow.
    if (target == now) {
        stopAnimations();
        return;
    }
    setContentOffsetInDuration(target, kBounceSeconds);
}

void ScrollView::tick(float dt) {
    if (slide_.active) {
        slide_.elapsed += dt;
        bool done = slide_.elapsed + kTimeEpsilon >= slide_.duration;
        float t = done ? 1.0f : slide_.elapsed / slide_.duration;
        // Finishing uses t = 1, so the container lands exactly on the target. The slide is cleared
        // before the offset is set because the delegate called from there may start a new one,
        // which a later clear would cancel.
        if (done) {
            slide_.active = false;
            unschedule(kTickKey);
        }
        setOffsetRaw(slide_.from + (slide_.to - slide_.from) * t);
        return;
    }
    if (!decelerating_) {
        unschedule(kTickKey);
        return;
    }
    Vec2 next = getContentOffset() + velocity_ * dt;
    // The exponent makes the decay independent of frame rate: one step of 1/30 s keeps 0.95
    // squared, about 0.90, the same as two steps of 1/60 s.
    velocity_ = velocity_ * std::pow(kFrameDecay, dt * 60);
    Vec2 inRange = clampOffset(next);
    if (!bounceable_ && !(inRange == next)) {
        setOffsetRaw(inRange);  // hit the edge: stop dead
        stopAnimations();
        return;
    }
    setOffsetRaw(next);
    // A bouncing view may overshoot by one step; the slide back then replaces the inertia, since
    // starting it clears decelerating_.
    if (!(inRange == next) || velocity_.length() < kStopSpeed) startRelocate();
}

float ScrollView::getZoomScale() const { return container_ ? container_->getScale() : 1.0f; }

void ScrollView::setZoomScale(float scale) {
    if (!container_ || scale <= 0 || scale == getZoomScale()) return;
    container_->setScale(scale);
    if (delegate_) delegate_->scrollViewDidZoom(this);
    // Both bounds depend on the zoom, so the old offset may no longer be allowed. The delegate
    // hears of the zoom first, then of the scroll.
    setOffsetRaw(clampOffset(getContentOffset()));
}

bool ScrollView::isNodeVisible(const Node* node) const {
    if (!node || !container_) return false;
    Rect view(Vec2(), viewSize_);
    // Read from right to left: the node's box goes to world space, then into this view's space,
    // where the visible area starts at the origin. Visibility flags play no part in the result.
    AffineTransform toView = getWorldToNodeTransform() * node->getNodeToWorldTransform();
    return view.intersectsRect(toView.applyToRect(Rect(Vec2(), node->getContentSize())));
}

bool ScrollView::isShownOnStage() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// ---- touches ----------------------------------------------------------------------------

void ScrollView::onEnter() {
    Node::onEnter();
    // The listener outlives onExit() and is dropped only in cleanup(), so coming back on stage
    // reuses it and does not register a second one.
    if (listener_) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(swallow_);
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void ScrollView::onExit() {
    // A touch held while leaving the stage never reports its end here.
    touch_ = nullptr;
    Node::onExit();
}

void ScrollView::cleanup() {
    Node::cleanup();  // removes the listener from the dispatcher
    listener_.reset();
    touch_ = nullptr;
    slide_.active = decelerating_ = false;
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    // While one finger is held, a second is refused, so touch_ always names the single touch being
    // followed.
    if (!touchEnabled_ || !isRunning() || touch_ || !isShownOnStage()) return false;
    Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!Rect(Vec2(), viewSize_).containsPoint(p)) return false;
    stopAnimations();
    touch_ = touch;
    touchPoint_ = beganPoint_ = p;
    touchMoved_ = false;
    velocity_ = Vec2();
    lastMoveTime_ = Director::getInstance()->getTotalTime();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (touch != touch_) return;
    auto alongDirection = [this](Vec2 d) {
        switch (direction_) {
            case Direction::None: return Vec2();
            case Direction::Horizontal: return Vec2(d.x, 0);
            case Direction::Vertical: return Vec2(0, d.y);
            case Direction::Both: break;
        }
        return d;
    };
    Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!touchMoved_) {
        // Until the threshold is passed touchPoint_ stays at the start, so the first move that
        // counts carries the whole distance and the container catches up with the finger.
        if (alongDirection(p - beganPoint_).length() < kMoveThreshold) return;
        touchMoved_ = true;
    }
    Vec2 delta = alongDirection(p - touchPoint_);
    touchPoint_ = p;
    Vec2 offset = getContentOffset();
    // At offset x = 0, the right-hand limit, a drag of +10 gives 0 without bouncing and 5 with it.
    Vec2 next = offset + delta;
    if (!bounceable_)
        next = clampOffset(next);
    else if (!(clampOffset(next) == next))
        next = offset + delta * 0.5f;  // past an edge the container follows the finger at half speed
    double now = Director::getInstance()->getTotalTime();
    double dtMove = now - lastMoveTime_;
    // Total time advances only in mainLoop(), so two moves within one frame show no time between
    // them; a frame's length is assumed to avoid dividing by zero.
    if (dtMove <= 0) dtMove = 1.0 / 60;
    // Measured from the container's movement, not the finger's, so a drag held at an edge without
    // bouncing gives zero speed.
    velocity_ = (next - offset) / static_cast<float>(dtMove);
    lastMoveTime_ = now;
    setOffsetRaw(next);
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (touch != touch_) return;
    touch_ = nullptr;
    if (!touchMoved_) return;
    double now = Director::getInstance()->getTotalTime();
    // A resting finger sends no moves, so velocity_ would still hold the speed of the last one.
    if (now - lastMoveTime_ > kRestSeconds) velocity_ = Vec2();
    Vec2 offset = getContentOffset();
    if (!(clampOffset(offset) == offset) || velocity_.length() < kStopSpeed) {
        startRelocate();
        return;
    }
    // tick() unschedules itself when neither a slide nor inertia is active, so the flag must be
    // set for the timer to do anything.
    decelerating_ = true;
    schedule([this](float dt) { tick(dt); }, kTickKey);
}

// The qualified call runs this class's own handler even where a subclass supplies another.
void ScrollView::onTouchCancelled(Touch* touch, Event* event) { ScrollView::onTouchEnded(touch, event); }

// ---- drawing ----------------------------------------------------------------------------

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    if (!isVisible()) return;
    // Rounded up so that a fractional edge is not cut off: a width of 100.5 needs 101 pixels.
    int w = static_cast<int>(std::ceil(viewSize_.width)), h = static_cast<int>(std::ceil(viewSize_.height));
    if (!clipping_ || w <= 0 || h <= 0) {
        Node::visit(renderer, parentToWorld, parentOpacity);
        return;
    }
    // The renderer has no clip: draw the subtree into a view-sized target and show that.
    if (!clipTarget_ || clipTarget_->getFramebuffer().width() != w || clipTarget_->getFramebuffer().height() != h)
        clipTarget_ = RenderTexture::create(w, h);
    if (!clipTarget_) return;
    // Opacity goes into the subtree here and is not set on the quad, so it is applied once. For
    // example, 128 under 128 gives 64.
    uint8_t opacity = static_cast<uint8_t>(unsigned(parentOpacity) * getOpacity() / 255);
    clipTarget_->beginWithClear(Color4B(0, 0, 0, 0));
    // Children are drawn in the view's own space, with its corner at the target's origin; the
    // view's transform is applied later, to the quad alone.
    const AffineTransform local = AffineTransform::identity();
    const auto& children = getChildren();
    size_t i = 0;
    // Children with negative z go behind the view's own drawing. The loop stops at the first other
    // child, so it relies on ascending z order.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) children[i]->visit(renderer, local, opacity);
    draw(renderer, local, opacity);
    for (; i < children.size(); ++i) children[i]->visit(renderer, local, opacity);
    clipTarget_->end();

    QuadCommand quad;
    quad.texture = clipTarget_->getSprite()->getTexture();
    quad.source = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
    quad.size = Size(static_cast<float>(w), static_cast<float>(h));
    quad.transform = parentToWorld * getNodeToParentTransform();
    quad.globalZ = getGlobalZOrder();
    renderer.addQuad(quad);
}

}  // namespace qe
