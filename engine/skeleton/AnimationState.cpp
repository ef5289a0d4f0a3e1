// Track bookkeeping: starting, queueing, completing and ending entries, and the event queue.
#include "skeleton/AnimationState.h"

#include <cmath>

#include "skeleton/Skeleton.h"

namespace qe {

// Creating a track also creates the idle ones below it: index 3 on an empty state makes tracks 0
// to 3.
AnimationState::Track* AnimationState::track(int index, bool create) {
    if (index < 0 || index >= kMaxTracks) return nullptr;
    if (static_cast<size_t>(index) >= tracks_.size()) {
        if (!create) return nullptr;
        tracks_.resize(index + 1);
    }
    return &tracks_[index];
}

void AnimationState::startEntry(int index, Entry& entry) {
    entry.started = true;
    post(EventType::Start, index);
}

// Stops the current entry and leaves apply() its follow-up: a finished animation has its last pose
// applied once more, an interrupted one has its bones reset. An entry still waiting out its delay
// never started, so it ends without an event or a reset.
void AnimationState::endCurrent(int index, bool finished) {
    Track& t = tracks_[index];
    if (!t.playing) return;
    if (t.current.started) {
        if (finished)
            t.finished = t.current.animation;
        else
            ended_.push_back(t.current.animation);
        post(EventType::End, index);
    }
    t.playing = false;
}

bool AnimationState::setAnimation(int index, const std::string& name, bool loop) {
    const Animation* animation = data_ ? data_->findAnimation(name) : nullptr;
    Track* t = animation ? track(index, true) : nullptr;
    if (!t) return false;
    // This reads the current entry, so it has to come before the entry is overwritten.
    endCurrent(index);
    t->queue.clear();
    t->current = {animation, loop, 0, 0, false};
    t->playing = true;
    startEntry(index, t->current);
    // Listeners run last, when the track already holds its new state, since they may call back
    // into this object.
    drain();
    return true;
}

bool AnimationState::addAnimation(int index, const std::string& name, bool loop, float delay) {
    const Animation* animation = data_ ? data_->findAnimation(name) : nullptr;
    Track* t = animation ? track(index, true) : nullptr;
    if (!t) return false;
    if (!std::isfinite(delay)) delay = 0;
    if (!t->playing) {
        // On an idle track the entry becomes current at once and counts its delay down in
        // updateTrack. A delay of zero or less starts it right away.
        t->current = {animation, loop, delay, 0, false};
        t->playing = true;
        if (delay <= 0) {
            t->current.delay = 0;
            startEntry(index, t->current);
        }
        drain();
        return true;
    }
    const Entry& previous = t->queue.empty() ? t->current : t->queue.back();
    // A queued delay is measured on the previous entry's clock; zero or less counts from its end.
    // For a started loop that is the end of the running round: duration 2 at time 5 gives 6, and a
    // delay of -0.5 makes it 5.5.
    if (delay <= 0) {
        const float duration = previous.animation->duration;
        float end = duration;
        if (previous.loop && duration > 0 && previous.started)
            end = duration * (std::floor(previous.time / duration) + 1);
        delay = std::max(0.0f, end + delay);
    }
    t->queue.push_back({animation, loop, delay, 0, false});
    return true;
}

void AnimationState::clearTrack(int index) {
    Track* t = track(index, false);
    if (!t) return;
    endCurrent(index);
    t->queue.clear();
    drain();
}

void AnimationState::clearTracks() {
    for (size_t i = 0; i < tracks_.size(); ++i) {
        endCurrent(static_cast<int>(i));
        tracks_[i].queue.clear();
    }
    drain();
}

void AnimationState::updateTrack(int index, float dt) {
    Track& t = tracks_[index];
    if (!t.playing) return;
    Entry* e = &t.current;
    if (!e->started) {
        e->delay -= dt;
        if (e->delay > 0) return;
        // The part of the step left after the delay plays: 0.1 remaining and a step of 0.25 leave
        // 0.15.
        dt = -e->delay;
        e->delay = 0;
        startEntry(index, *e);
    }
    // Each pass plays one entry; the guard keeps zero-length animations from spinning.
    for (int pass = 0; pass < 64; ++pass) {
        const float duration = e->animation->duration;
        const float before = e->time;
        e->time += dt;
        // A loop completes when the step crosses a multiple of its duration: from 0.9 to 1.2 with
        // duration 1 does. Crossing several in one step still posts a single Complete.
        bool completed;
        if (duration <= 0)
            completed = e->loop || before == 0;
        else if (e->loop)
            completed = std::floor(before / duration) < std::floor(e->time / duration);
        else
            completed = before < duration && e->time >= duration;
        if (completed) post(EventType::Complete, index);

        if (!t.queue.empty() && e->time >= t.queue.front().delay) {
            // The overshoot goes to the next entry, so timing does not drift: time 2.3 against a
            // delay of 2 starts it 0.3 in.
            dt = e->time - t.queue.front().delay;
            Entry next = t.queue.front();
            t.queue.pop_front();
            // Ending clears `playing` and reads the old entry, so the new one is stored and the
            // flag set again afterwards.
            endCurrent(index);
            t.current = next;
            t.current.delay = 0;
            t.playing = true;
            e = &t.current;
            startEntry(index, *e);
            continue;
        }
        // While another entry is queued, a finished one stays current and holds its last pose
        // until that entry's delay is reached.
        if (!e->loop && e->time >= duration && t.queue.empty()) endCurrent(index, true);
        return;
    }
}

void AnimationState::update(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    for (size_t i = 0; i < tracks_.size(); ++i) updateTrack(static_cast<int>(i), dt);
    drain();
}

// Resets come first, so that bones of interrupted animations fall back to setup before running
// tracks pose them again. Tracks then apply in index order, higher ones over lower ones, and
// within a track a finished animation's last pose goes under the current entry.
void AnimationState::apply(Skeleton& skeleton) {
    for (const Animation* animation : ended_) animation->resetBones(skeleton);
    ended_.clear();
    for (Track& t : tracks_) {
        if (t.finished) {
            t.finished->apply(skeleton, t.finished->duration);
            t.finished = nullptr;
        }
        if (!t.playing || !t.current.started) continue;
        const Entry& e = t.current;
        const float duration = e.animation->duration;
        float time = e.time;
        // With duration 2, time 5 shows a loop at 1 and a single run at 2.
        if (duration > 0) time = e.loop ? std::fmod(time, duration) : std::min(time, duration);
        e.animation->apply(skeleton, time);
    }
}

const Animation* AnimationState::getCurrent(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= tracks_.size()) return nullptr;
    const Track& t = tracks_[index];
    return t.playing && t.current.started ? t.current.animation : nullptr;
}

float AnimationState::getTrackTime(int index) const {
    // getCurrent also checks the index, so the track is read only when it exists.
    return getCurrent(index) ? tracks_[index].current.time : 0;
}

size_t AnimationState::getQueueLength(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= tracks_.size()) return 0;
    return tracks_[index].queue.size();
}

void AnimationState::drain() {
    // A listener may change the tracks and post more events; the outer drain delivers them.
    if (draining_) return;
    draining_ = true;
    while (!events_.empty()) {
        // The event is copied and removed before the call, because the listener may add to this
        // queue.
        Event event = events_.front();
        events_.pop_front();
        const Listener& listener = event.type == EventType::Start      ? start_
                                   : event.type == EventType::Complete ? complete_
                                                                       : end_;
        if (listener) {
            Listener copy = listener;  // the listener may replace itself
            copy(event.track);
        }
    }
    draining_ = false;
}

}  // namespace qe
