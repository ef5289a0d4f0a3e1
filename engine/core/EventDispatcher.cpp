/*
 * Keeps a retained list of listeners and, for each input event, builds a fresh calling order from
 * it. A touch is offered in its Began phase, and a listener that accepts it is recorded in
 * claimed_; later phases reach only listeners holding that claim. Keys have no claim and go down
 * the same order until a handler stops the event. Handlers may add, remove or pause listeners
 * while an event is being delivered, so delivery walks a retained copy and checks registration
 * again before each call.
 */
#include "core/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "scene/Node.h"

namespace qe {

void Touch::setTouchInfo(int id, Vec2 location, bool start) {
    id_ = id;
    // A starting touch has no earlier point, so previous_ equals the location and getDelta() is
    // zero. This must run before location_ is overwritten.
    previous_ = start ? location : location_;
    location_ = location;
    if (start) start_ = location;
}

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::add(EventListener* listener) {
    if (!listener || listener->registered_) return;
    listener->retain();
    listener->registered_ = true;
    listener->order_ = ++counter_;
    listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    // Set before add(), which ignores a registered listener: a repeated call moves it to the new
    // node without a second retain or a new order_.
    listener->target_ = node;
    listener->paused_ = !node->isRunning();
    add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    listener->target_ = nullptr;
    listener->fixedPriority_ = priority;
    add(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    listener->registered_ = false;
    listener->target_ = nullptr;
    // Comes last because it may delete the listener.
    listener->release();
}

void EventDispatcher::removeAllEventListeners() {
    while (!listeners_.empty()) removeEventListener(listeners_.back());
}

void EventDispatcher::pauseTarget(Node* target) {
    for (EventListener* l : listeners_)
        if (l->target_ == target) l->paused_ = true;
}

void EventDispatcher::resumeTarget(Node* target) {
    for (EventListener* l : listeners_)
        if (l->target_ == target) l->paused_ = false;
}

void EventDispatcher::removeListenersForTarget(Node* target) {
    // Collected first, since removeEventListener() erases from listeners_ and would invalidate a
    // loop over it.
    std::vector<EventListener*> doomed;
    for (EventListener* l : listeners_)
        if (l->target_ == target) doomed.push_back(l);
    for (EventListener* l : doomed) removeEventListener(l);
}

std::vector<EventListener*> EventDispatcher::ordered(Node* scene) const {
    // Drawing rank: global z first, then the order the scene graph draws in.
    std::unordered_map<const Node*, std::pair<float, size_t>> rank;
    if (scene) {
        size_t index = 0;
        // A higher index means drawn later, hence nearer the front. A target the walk doesn't
        // reach gets no rank, and its listeners are left out below; with no scene only fixed
        // priorities remain.
        scene->walkInDrawOrder([&](Node* n) { rank[n] = {n->getGlobalZOrder(), index++}; });
    }
    std::vector<EventListener*> graph, fixed;
    for (EventListener* l : listeners_) {
        if (!l->enabled_ || l->paused_) continue;
        if (l->target_) {
            if (rank.count(l->target_)) graph.push_back(l);
        } else {
            fixed.push_back(l);
        }
    }
    std::stable_sort(graph.begin(), graph.end(), [&](const EventListener* a, const EventListener* b) {
        // For example, rank (1, 0) comes before (0, 5), which comes before (0, 2).
        auto ra = rank.at(a->target_), rb = rank.at(b->target_);
        if (ra != rb) return ra > rb;  // front-most first
        return a->order_ > b->order_;  // same node: the later listener first
    });
    // Equal priorities keep their registration order. Priorities 5, -1, 0, -2 end up as -2, -1,
    // the scene graph, 0, 5.
    std::stable_sort(fixed.begin(), fixed.end(), [](const EventListener* a, const EventListener* b) {
        return a->fixedPriority_ < b->fixedPriority_;
    });
    // Fixed priorities below 0 go before the scene graph, the others after it.
    std::vector<EventListener*> out;
    for (EventListener* l : fixed)
        if (l->fixedPriority_ < 0) out.push_back(l);
    out.insert(out.end(), graph.begin(), graph.end());
    for (EventListener* l : fixed)
        if (l->fixedPriority_ >= 0) out.push_back(l);
    return out;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Touch* touch, Node* scene) {
    if (!touch) return;
    RefPtr<Touch> keep(touch);
    Event event(Event::Type::Touch);
    std::vector<EventListener*> list = ordered(scene);
    for (EventListener* l : list) l->retain();  // a handler may remove listeners
    for (EventListener* base : list) {
        auto* l = dynamic_cast<EventListenerTouchOneByOne*>(base);
        if (!l || !l->registered_ || event.isStopped()) continue;
        if (phase == TouchPhase::Began) {
            // ordered() tested these flags before any handler ran, and an earlier handler in this
            // pass may have changed them.
            if (l->paused_ || !l->enabled_ || !l->onTouchBegan) continue;
            if (l->onTouchBegan(touch, &event)) {
                l->claimed_.insert(touch);
                if (l->swallow_) break;
            }
            continue;
        }
        if (!l->claimed_.count(touch)) continue;
        if (phase == TouchPhase::Moved) {
            if (l->onTouchMoved) l->onTouchMoved(touch, &event);
        } else {
            // Claims are plain addresses, so one left behind could match a later Touch allocated
            // at the same place.
            l->claimed_.erase(touch);
            auto& handler = phase == TouchPhase::Ended ? l->onTouchEnded : l->onTouchCancelled;
            if (handler) handler(touch, &event);
        }
        if (l->swallow_) break;
    }
    // Listeners paused or gone since the claim still lose the finished touch.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        for (EventListener* base : listeners_)
            if (auto* l = dynamic_cast<EventListenerTouchOneByOne*>(base)) l->claimed_.erase(touch);
    // Pairs with the retains above; a listener removed by a handler may be deleted here.
    for (EventListener* l : list) l->release();
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed, Node* scene) {
    Event event(Event::Type::Keyboard);
    std::vector<EventListener*> list = ordered(scene);
    for (EventListener* l : list) l->retain();
    for (EventListener* base : list) {
        auto* l = dynamic_cast<EventListenerKeyboard*>(base);
        if (!l || !l->registered_ || event.isStopped()) continue;
        auto& handler = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (handler) handler(key, &event);
    }
    for (EventListener* l : list) l->release();
}

}  // namespace qe
