// Timers: per frame, at an interval with a repeat count and a delay, once; keyed by (target, key).
#pragma once
#include <string>
#include <vector>

#include "scene/Runtime.h"

namespace qe {

class Scheduler : public TimerService {
public:
    void schedule(TimerCallback callback, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key) override;
    void unschedule(const std::string& key, void* target) override;
    bool isScheduled(const std::string& key, const void* target) const override;
    void unscheduleAllForTarget(void* target) override;
    void pauseTarget(void* target) override;
    void resumeTarget(void* target) override;
    void unscheduleAll();
    size_t count() const;

    // Fires what is due, in the order the timers were scheduled.
    // The frame has begun: a timer scheduled from now on (by a host callback, an action or
    // another timer) starts counting at the next frame.
    void beginFrame() { updating_ = true; }
    void update(float dt);

private:
    struct Timer {
        TimerCallback callback;
        void* target;
        std::string key;
        float interval;
        unsigned repeat;  // further firings after the first; kRepeatForever for no end
        float delay;
        double elapsed = 0;
        unsigned fired = 0;
        bool paused;
        bool dead = false;
        bool fresh = true;  // scheduled during this update: starts counting next frame
    };
    Timer* find(const std::string& key, const void* target);
    const Timer* find(const std::string& key, const void* target) const;
    void fire(Timer& timer, float dt);

    std::vector<Timer*> timers_;
    bool updating_ = false;
};

}  // namespace qe
