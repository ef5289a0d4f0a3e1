// Input events: touches (window points, y up), keys, and the listeners that receive them.
#pragma once
#include <functional>
#include <set>

#include "base/Geometry.h"
#include "base/Ref.h"

namespace qe {

class Node;

class Touch : public Ref {
public:
    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void setTouchInfo(int id, Vec2 location, bool start);

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

class Event {
public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type type) : type_(type) {}
    Type getType() const { return type_; }
    // Stops the event from reaching further listeners.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    bool stopped_ = false;
};

enum class KeyCode { Unknown, Back, Menu, Enter, Space };

class EventListener : public Ref {
public:
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    Node* getTarget() const { return target_; }

private:
    friend class EventDispatcher;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    Node* target_ = nullptr;     // scene-graph priority; null for a fixed priority
    int fixedPriority_ = 0;
    uint64_t order_ = 0;
};

// One touch at a time per listener: began claims it (true) or not; moved, ended and
// cancelled go to the claimer; a swallowing claimer hides the touch from listeners behind.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create() { return createObject<EventListenerTouchOneByOne>(); }
    bool init() { return true; }
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::set<const Touch*> claimed_;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create() { return createObject<EventListenerKeyboard>(); }
    bool init() { return true; }
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

}  // namespace qe
