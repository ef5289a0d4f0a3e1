// Animations on numbered tracks: one playing entry per track and a queue behind it, with start,
// complete and end listeners.
//
// Order of events (all listeners get the track index):
// - setAnimation: "end" of the entry the track was playing, then "start" of the new one, at once.
// - addAnimation on an empty track with no positive delay: "start" at once.
// - clearTrack / clearTracks: "end" of each playing entry, tracks in increasing order.
// - update(dt), tracks in increasing order; for each track: "start" of an entry whose delay ran
//   out; "complete" when the playing entry passed the end of an iteration (once per update);
//   then, when the next queued entry is due, "end" of the old entry and "start" of the new one.
//   A non-looping entry with nothing queued behind it ends when it completes and leaves the
//   track empty; its last frame stays on the skeleton.
// Events are delivered after the state changed; listeners may set, add and clear animations.
//
// A queued entry's delay counts from the start of the entry before it. A delay of 0 or less
// means "when the entry before completes" (its current iteration, for a loop) plus the delay.
// When an entry is replaced or cleared, the bone values its animation keyed go back to their
// setup values at the next apply; slot colours and attachments keep what it last set.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "skeleton/SkeletonData.h"

namespace qe {

class Skeleton;

class AnimationState {
public:
    using Listener = std::function<void(int trackIndex)>;
    enum class EventType { Start, Complete, End };

    explicit AnimationState(const SkeletonData* data) : data_(data) {}

    // False (and nothing changes) for an unknown animation name or a negative track.
    bool setAnimation(int track, const std::string& name, bool loop);
    bool addAnimation(int track, const std::string& name, bool loop, float delay);
    void clearTrack(int track);
    void clearTracks();

    void update(float dt);
    // Poses the skeleton: tracks in increasing order, later tracks over earlier ones.
    void apply(Skeleton& skeleton);

    // The animation playing on a track (null when none has started there).
    const Animation* getCurrent(int track) const;
    float getTrackTime(int track) const;
    // Entries waiting behind the playing one.
    size_t getQueueLength(int track) const;

    void setStartListener(Listener listener) { start_ = std::move(listener); }
    void setCompleteListener(Listener listener) { complete_ = std::move(listener); }
    void setEndListener(Listener listener) { end_ = std::move(listener); }

    // Track numbers above this are refused (a typo, not a design).
    static constexpr int kMaxTracks = 64;

private:
    struct Entry {
        const Animation* animation = nullptr;
        bool loop = false;
        float delay = 0;  // queued: start time in the previous entry's time; waiting: time left
        float time = 0;
        bool started = false;
    };
    struct Track {
        bool playing = false;
        Entry current;
        std::deque<Entry> queue;
        const Animation* finished = nullptr;  // ended on its own: its last frame is applied once
    };

    Track* track(int index, bool create);
    void startEntry(int index, Entry& entry);
    void endCurrent(int index, bool finished = false);
    void updateTrack(int index, float dt);
    void post(EventType type, int track) { events_.push_back({type, track}); }
    void drain();

    const SkeletonData* data_;
    std::vector<Track> tracks_;
    std::vector<const Animation*> ended_;  // bones to put back at the next apply
    struct Event {
        EventType type;
        int track;
    };
    std::deque<Event> events_;
    bool draining_ = false;
    Listener start_, complete_, end_;
};

}  // namespace qe
