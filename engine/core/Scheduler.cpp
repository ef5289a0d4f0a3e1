/*
 * Holds timers in scheduling order and fires those that are due on each update(). Removal only
 * marks a timer dead; memory is freed at the end of update(), so callbacks can schedule and
 * unschedule freely while the list is being walked. Timers created between beginFrame() and the
 * end of update() are marked fresh and skipped until the next one.
 */
#include "core/Scheduler.h"

#include <algorithm>

#include "action/Action.h"

namespace qe {

Scheduler::Timer* Scheduler::find(const std::string& key, const void* target) {
    for (Timer* t : timers_)
        if (!t->dead && t->target == target && t->key == key) return t;
    return nullptr;
}

const Scheduler::Timer* Scheduler::find(const std::string& key, const void* target) const {
    return const_cast<Scheduler*>(this)->find(key, target);
}

void Scheduler::schedule(TimerCallback callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (Timer* existing = find(key, target)) {
        // Scheduling a live key again changes only its interval; the callback, repeat count,
        // delay, pause state and elapsed time stay.
        existing->interval = interval;
        return;
    }
    timers_.push_back(new Timer{std::move(callback), target, key, std::max(0.0f, interval), repeat,
                                std::max(0.0f, delay), 0, 0, paused, false, updating_});
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* t = find(key, target)) t->dead = true;
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const { return find(key, target) != nullptr; }

void Scheduler::unscheduleAllForTarget(void* target) {
    for (Timer* t : timers_)
        if (t->target == target) t->dead = true;
}

void Scheduler::unscheduleAll() {
    for (Timer* t : timers_) t->dead = true;
}

void Scheduler::pauseTarget(void* target) {
    for (Timer* t : timers_)
        if (t->target == target) t->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    for (Timer* t : timers_)
        if (t->target == target) t->paused = false;
}

size_t Scheduler::count() const {
    return static_cast<size_t>(std::count_if(timers_.begin(), timers_.end(), [](const Timer* t) { return !t->dead; }));
}

void Scheduler::fire(Timer& timer, float dt) {
    TimerCallback callback = timer.callback;  // the callback may unschedule (and so free) its timer
    ++timer.fired;
    // With repeat 2 the third firing makes fired 3 and ends the timer. It is marked before the
    // callback, which therefore no longer finds the key scheduled and can schedule it anew.
    if (timer.repeat != kRepeatForever && timer.fired > timer.repeat) timer.dead = true;
    callback(dt);
}

void Scheduler::update(float dt) {
    updating_ = true;
    // Fixed before the loop, as callbacks may append timers.
    size_t count = timers_.size();
    for (size_t i = 0; i < count; ++i) {
        Timer* t = timers_[i];
        if (t->dead || t->paused || t->fresh) continue;
        t->elapsed += dt;
        if (t->interval == 0 && t->delay == 0) {
            fire(*t, dt);
            continue;
        }
        // The first firing waits delay + interval; later ones interval. Time left over carries on.
        double due = (t->fired == 0 ? t->delay : 0) + t->interval;
        // A timer fires at most once per update. With delay 1 and interval 0.5, reaching 1.6
        // passes 1.6 to the callback and carries 0.1 towards the next 0.5.
        if (t->elapsed + kTimeEpsilon >= due) {
            float since = static_cast<float>(t->elapsed);
            t->elapsed -= due;
            if (t->elapsed < 0) t->elapsed = 0;
            fire(*t, since);
        }
    }
    updating_ = false;
    for (Timer* t : timers_) t->fresh = false;
    auto dead = std::stable_partition(timers_.begin(), timers_.end(), [](const Timer* t) { return !t->dead; });
    for (auto it = dead; it != timers_.end(); ++it) delete *it;
    timers_.erase(dead, timers_.end());
}

}  // namespace qe
