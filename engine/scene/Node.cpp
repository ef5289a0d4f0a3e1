/*
 * Keeps a tree of reference-counted nodes and turns it into an ordered stream of draw calls. A
 * parent retains its children and holds them sorted by local z, then arrival, and both visit() and
 * walkInDrawOrder() rely on that order. Entering or leaving the stage spreads down the tree and
 * resumes or pauses each node's timers, actions and listeners. Those services are reached through
 * the Runtime pointers, which are tested before each use, so a tree also works without them.
 */
#include "scene/Node.h"

#include <algorithm>
#include <cmath>

#include "render/Renderer.h"

namespace qe {

ActionRunner* Runtime::actions = nullptr;
TimerService* Runtime::timers = nullptr;
ListenerRegistry* Runtime::listeners = nullptr;
Size Runtime::windowSize{768, 1024};

namespace {
// One counter serves all parents, so a later insertion gets a larger number than any sibling
// already in place, until the counter wraps.
uint32_t nextArrival() {
    static uint32_t counter = 0;
    return ++counter;
}
constexpr float kDegrees = 3.14159265358979323846f / 180.0f;
// scheduleUpdate() and unscheduleUpdate() must share this key, as it is how the timer is found
// again.
const char* const kUpdateKey = "__update";
}  // namespace

Node::~Node() {
    for (Node* child : children_) {
        // A child retained elsewhere outlives this node, so its parent pointer is cleared before
        // the reference is given up.
        child->parent_ = nullptr;
        child->release();
    }
    if (Runtime::timers) Runtime::timers->unscheduleAllForTarget(this);
    if (Runtime::listeners) Runtime::listeners->removeListenersForTarget(this);
}

// ---- tree -------------------------------------------------------------------------------

void Node::insertChild(Node* child, int localZ) {
    child->localZ_ = localZ;
    child->arrival_ = nextArrival();
    // The binary search needs children_ already sorted. Since the new arrival number is the
    // largest, the child lands after siblings of equal z: with z values 0, 0, 5, a new child at z
    // 0 goes to index 2.
    auto at = std::upper_bound(children_.begin(), children_.end(), child, [](const Node* a, const Node* b) {
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
    });
    children_.insert(at, child);
}

void Node::addChild(Node* child, int localZ, int tag) {
    // A child that already has a parent is left where it is; it must be detached before it can be
    // added here.
    if (!child || child->parent_ || child == this) return;
    // This reference is given back in detachChild() or in the destructor.
    child->retain();
    child->tag_ = tag;
    child->parent_ = this;
    insertChild(child, localZ);
    // Entry comes last so that onEnter() already sees the parent, the tag and the place among the
    // siblings.
    if (running_) child->onEnter();
}

void Node::addChild(Node* child, int localZ, const std::string& name) {
    if (!child) return;
    child->setName(name);
    addChild(child, localZ, child->tag_);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// The index is used before any callback can change the list. onExit() and cleanup() then run while
// the parent pointer is still set, and release() comes last because it may destroy the child.
void Node::detachChild(Node* child, size_t index, bool cleanup) {
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

// Detaching from the back shifts no other entries, and the list is read afresh each round because
// exit callbacks may alter it.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children_.empty()) detachChild(children_.back(), children_.size() - 1, cleanup);
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (Runtime::listeners) Runtime::listeners->removeListenersForTarget(this);
    std::vector<Node*> children = children_;
    for (Node* child : children) child->cleanup();
}

void Node::sortChild(Node* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // The child's z has already changed, so it is taken out first to leave a sorted list for the
    // search in insertChild(). Its new arrival number moves it behind siblings of equal z, even
    // when the z set is the one it had.
    children_.erase(it);
    insertChild(child, child->localZ_);
}

void Node::setLocalZOrder(int z) {
    localZ_ = z;
    if (parent_) parent_->sortChild(this);
}

// ---- transform --------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
void Node::setContentSize(const Size& size) { size_ = size; }

// Builds the linear part first, then picks the translation that puts the anchor on position_. With
// size 100x50, anchor (0.5, 0.5), scale 2, no rotation or skew and position (200, 100), the anchor
// is (50, 25), the shift (100, 50) and the translation (100, 50).
AffineTransform Node::getNodeToParentTransform() const {
    float c = 1, s = 0;
    if (rotation_ != 0) {
        c = std::cos(rotation_ * kDegrees);
        s = std::sin(rotation_ * kDegrees);
    }
    float tx = skewX_ != 0 ? std::tan(skewX_ * kDegrees) : 0.0f;
    float ty = skewY_ != 0 ? std::tan(skewY_ * kDegrees) : 0.0f;
    // rotation (clockwise, y up) * skew * scale
    AffineTransform rks{c * scaleX_ + s * ty * scaleX_, -s * scaleX_ + c * ty * scaleX_,
                        c * tx * scaleY_ + s * scaleY_, -s * tx * scaleY_ + c * scaleY_, 0, 0};
    // A zero anchor gives a zero shift, so the local origin lands exactly on position_.
    Vec2 ap = anchorPlacesNode_ ? getAnchorPointInPoints() : Vec2();
    // Translation is still zero here, so the shift holds only rotation, skew and scale.
    Vec2 shift = rks.apply(ap);
    rks.tx = position_.x - shift.x;
    rks.ty = position_.y - shift.y;
    return rks;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor multiplies from the left, so the node's own transform applies first and the
    // root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, size_.width, size_.height));
}

uint8_t Node::getDisplayedOpacity() const {
    unsigned value = opacity_;
    // Dividing by 255 at each level truncates: 128 under a parent at 128 gives 64.
    for (const Node* p = parent_; p; p = p->parent_) value = value * p->opacity_ / 255;
    return static_cast<uint8_t>(value);
}

// ---- stage ------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the walk, so a child added by a callback enters through addChild(); the running_
    // test below keeps any child from entering twice.
    running_ = true;
    // Every child is held for the whole walk: one child's entry may remove a sibling.
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    for (Node* child : children)
        if (child->parent_ == this && !child->running_) child->onEnter();
    if (Runtime::timers) Runtime::timers->resumeTarget(this);
    if (Runtime::actions) Runtime::actions->resumeTarget(this);
    if (Runtime::listeners) Runtime::listeners->resumeTarget(this);
}

void Node::onExit() {
    if (Runtime::timers) Runtime::timers->pauseTarget(this);
    if (Runtime::actions) Runtime::actions->pauseTarget(this);
    if (Runtime::listeners) Runtime::listeners->pauseTarget(this);
    // Every child is held for the whole walk: one child's exit may remove a sibling.
    std::vector<RefPtr<Node>> children(children_.begin(), children_.end());
    // A child that a sibling's exit has removed no longer has this parent and is skipped, as
    // detachChild() already ran its onExit().
    for (Node* child : children)
        if (child->parent_ == this && child->running_) child->onExit();
    running_ = false;
}

// ---- actions ----------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    // The last argument is true off the stage; onEnter() later calls resumeTarget() for this node.
    // The action is returned even when there is no runner to take it.
    if (action && Runtime::actions) Runtime::actions->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    if (Runtime::actions) Runtime::actions->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action && Runtime::actions) Runtime::actions->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (Runtime::actions) Runtime::actions->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Runtime::actions ? Runtime::actions->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    return Runtime::actions ? Runtime::actions->getNumberOfRunningActionsInTarget(this) : 0;
}

// ---- timers -----------------------------------------------------------------------------

void Node::scheduleUpdate() {
    // The callback holds a plain pointer to this node, which is why the destructor unschedules
    // everything for it.
    schedule([this](float dt) { update(dt); }, 0, kRepeatForever, 0, kUpdateKey);
}

void Node::unscheduleUpdate() { unschedule(kUpdateKey); }

void Node::schedule(TimerCallback callback, float interval, unsigned repeat, float delay, const std::string& key) {
    if (Runtime::timers) Runtime::timers->schedule(std::move(callback), this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(TimerCallback callback, float delay, const std::string& key) {
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (Runtime::timers) Runtime::timers->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return Runtime::timers && Runtime::timers->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (Runtime::timers) Runtime::timers->unscheduleAllForTarget(this);
}

// ---- drawing ----------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    if (!visible_) return;
    AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    uint8_t opacity = static_cast<uint8_t>(unsigned(parentOpacity) * opacity_ / 255);
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->visit(renderer, toWorld, opacity);
    draw(renderer, toWorld, opacity);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, toWorld, opacity);
}

// Ancestors are ignored altogether, their opacity included, and flushing the renderer is left to
// the caller.
void Node::visit() { visit(Renderer::instance(), AffineTransform::identity(), 255); }

void Node::draw(Renderer&, const AffineTransform&, uint8_t) {}

// Uses the same split at z 0 as visit() but doesn't test visible_, so hidden nodes reach fn as
// well.
void Node::walkInDrawOrder(const std::function<void(Node*)>& fn) {
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->walkInDrawOrder(fn);
    fn(this);
    for (; i < children_.size(); ++i) children_[i]->walkInDrawOrder(fn);
}

}  // namespace qe
