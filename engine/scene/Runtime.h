// What a node needs from the running engine, as interfaces: the core and action modules
// implement them and the director installs them, so the scene module stays below both.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "base/Geometry.h"

namespace qe {

class Action;
class Node;

class ActionRunner {
public:
    virtual ~ActionRunner() = default;
    virtual void addAction(Action* action, Node* target, bool paused) = 0;
    virtual void removeAction(Action* action) = 0;
    virtual void removeActionByTag(int tag, Node* target) = 0;
    virtual void removeAllActionsFromTarget(Node* target) = 0;
    virtual Action* getActionByTag(int tag, const Node* target) const = 0;
    virtual size_t getNumberOfRunningActionsInTarget(const Node* target) const = 0;
    virtual void pauseTarget(Node* target) = 0;
    virtual void resumeTarget(Node* target) = 0;
};

using TimerCallback = std::function<void(float)>;
constexpr unsigned kRepeatForever = 0xFFFFFFFEu;

class TimerService {
public:
    virtual ~TimerService() = default;
    // Calls `callback` every `interval` seconds (0: every frame), `repeat` + 1 times in all
    // (kRepeatForever: until unscheduled), the first time after `delay` + `interval`.
    // Scheduling an existing key again only changes its interval.
    virtual void schedule(TimerCallback callback, void* target, float interval, unsigned repeat,
                          float delay, bool paused, const std::string& key) = 0;
    virtual void unschedule(const std::string& key, void* target) = 0;
    virtual bool isScheduled(const std::string& key, const void* target) const = 0;
    virtual void unscheduleAllForTarget(void* target) = 0;
    virtual void pauseTarget(void* target) = 0;
    virtual void resumeTarget(void* target) = 0;
};

class ListenerRegistry {
public:
    virtual ~ListenerRegistry() = default;
    virtual void pauseTarget(Node* target) = 0;
    virtual void resumeTarget(Node* target) = 0;
    virtual void removeListenersForTarget(Node* target) = 0;
};

// Installed by the director; null before it exists (nodes then just skip the service).
struct Runtime {
    static ActionRunner* actions;
    static TimerService* timers;
    static ListenerRegistry* listeners;
    static Size windowSize;
};

}  // namespace qe
