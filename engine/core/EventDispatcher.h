// Delivers touches and keys to listeners, front-most node first (the reverse of drawing order),
// then listeners with a fixed priority (lower first).
#pragma once
#include <vector>

#include "core/Events.h"
#include "scene/Runtime.h"

namespace qe {

class Node;

class EventDispatcher : public ListenerRegistry {
public:
    ~EventDispatcher() override;
    // The listener is active while `node` is on the stage.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeAllEventListeners();
    void pauseTarget(Node* target) override;
    void resumeTarget(Node* target) override;
    void removeListenersForTarget(Node* target) override;
    size_t listenerCount() const { return listeners_.size(); }

    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    // `scene` gives the drawing order of scene-graph listeners.
    void dispatchTouch(TouchPhase phase, Touch* touch, Node* scene);
    void dispatchKey(KeyCode key, bool pressed, Node* scene);

private:
    std::vector<EventListener*> ordered(Node* scene) const;
    void add(EventListener* listener);

    std::vector<EventListener*> listeners_;  // retained
    uint64_t counter_ = 0;
};

}  // namespace qe
