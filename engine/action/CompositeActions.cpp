// Sequences, spawns and repeats.
#include "action/CompositeActions.h"

#include <algorithm>

#include "base/Log.h"

namespace qe {

// ---- driving members by time ---------------------------------------------------------------

void CompositeAction::startWithTarget(Node* target) {
    // Gives each start its own number, so that a loop still running in advanceTo() can tell a
    // restart from the run it began with.
    ++runs_;
    ActionInterval::startWithTarget(target);
}

void CompositeAction::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    }
    elapsed_ += dt;
    // Within kTimeEpsilon of the end the exact duration is passed on, so rounding in the summed
    // frame times can't leave the last member short.
    advanceTo(elapsed_ + kTimeEpsilon >= duration_ ? static_cast<double>(duration_) : elapsed_);
}

// Used when something else drives this action by progress, such as an ease. Progress becomes
// seconds: 0.25 of a 2 s action is 0.5 s. Values outside 0..1 are held to the ends, so a curve's
// overshoot doesn't reach the members.
void CompositeAction::update(float t) {
    advanceTo(t >= 1 ? static_cast<double>(duration_) : std::max(0.0f, t) * static_cast<double>(duration_));
}

// Composites receive seconds and plain actions a fraction: 0.5 s into a 2 s action gives
// update(0.25). A member's step() is bypassed, so its own elapsed time does not advance. Testing
// for a tiny duration first avoids a division by zero.
void CompositeAction::drive(FiniteTimeAction* action, double localTime) {
    double d = action->getDuration();
    if (auto* composite = dynamic_cast<CompositeAction*>(action)) {
        composite->advanceTo(std::clamp(localTime, 0.0, d));
        return;
    }
    bool reached = d <= kTimeEpsilon || localTime + kTimeEpsilon >= d;
    action->update(reached ? 1.0f : static_cast<float>(std::max(localTime, 0.0) / d));
}

namespace {

std::vector<FiniteTimeAction*> retainAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> kept;
    kept.reserve(actions.size());
    for (FiniteTimeAction* a : actions)
        if (a) {
            a->retain();
            kept.push_back(a);
        }
    return kept;
}

void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions) a->release();
    actions.clear();
}

}  // namespace

// ---- Sequence ------------------------------------------------------------------------------

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    releaseAll(actions_);
    actions_ = retainAll(actions);
    starts_.clear();
    double total = 0;
    for (FiniteTimeAction* a : actions_) {
        // Each start is the sum of the durations before it: members of 1, 0.5 and 2 s start at 0,
        // 1 and 1.5, and the whole lasts 3.5 s.
        starts_.push_back(total);
        total += a->getDuration();
    }
    return initWithDuration(static_cast<float>(total));
}

Sequence::~Sequence() { releaseAll(actions_); }

void Sequence::startWithTarget(Node* target) {
    CompositeAction::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

// Only the current member can be running: earlier ones were stopped as they were passed, and later
// ones have not started.
void Sequence::stop() {
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    CompositeAction::stop();
}

// Passes through every member whose end has been reached, so one long frame can finish several.
// With members of 1, 0 and 2 s and a time of 1.5, the first is driven to its end, the instant one
// is started and run, and the third is started and driven to 0.5 s. Members already passed are not
// revisited if a later call brings a smaller time.
void Sequence::advanceTo(double time) {
    unsigned run = runs_;
    while (current_ < actions_.size() && !interrupted(run)) {
        FiniteTimeAction* action = actions_[current_];
        double start = starts_[current_];
        double end = start + action->getDuration();
        bool reached = time + kTimeEpsilon >= end;
        if (!currentStarted_) {
            // Set before the member starts, so that a stop() of the sequence from inside that
            // start also stops the member.
            currentStarted_ = true;
            action->startWithTarget(target_);
            if (interrupted(run)) return;
        }
        drive(action, reached ? static_cast<double>(action->getDuration()) : time - start);
        if (interrupted(run) || !reached) return;
        currentStarted_ = false;
        action->stop();
        ++current_;
    }
}

// ---- Spawn ---------------------------------------------------------------------------------

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    releaseAll(actions_);
    actions_ = retainAll(actions);
    float longest = 0;
    for (FiniteTimeAction* a : actions_) longest = std::max(longest, a->getDuration());
    return initWithDuration(longest);
}

Spawn::~Spawn() { releaseAll(actions_); }

void Spawn::startWithTarget(Node* target) {
    CompositeAction::startWithTarget(target);
    // Reset before any member starts, since a member's start may already lead to stop(), which
    // reads these flags.
    finished_.assign(actions_.size(), false);
    unsigned run = runs_;
    for (FiniteTimeAction* a : actions_) {
        if (interrupted(run)) return;
        a->startWithTarget(target);
    }
}

void Spawn::stop() {
    // Finished members are stopped already.
    if (target_)
        for (size_t i = 0; i < actions_.size() && i < finished_.size(); ++i)
            if (!finished_[i]) {
                // Marked before the call, so a nested stop() doesn't stop the same member twice.
                finished_[i] = true;
                actions_[i]->stop();
            }
    CompositeAction::stop();
}

// Each member runs on its own duration: at 2 s a 1 s member has been finished and is skipped from
// then on, while a 3 s member gets 2/3.
void Spawn::advanceTo(double time) {
    unsigned run = runs_;
    for (size_t i = 0; i < actions_.size() && !interrupted(run); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* action = actions_[i];
        bool reached = time + kTimeEpsilon >= action->getDuration();
        drive(action, reached ? static_cast<double>(action->getDuration()) : time);
        // After an interruption the loop condition ends the walk; a member not yet at its end just
        // waits for the next call.
        if (interrupted(run) || !reached) continue;
        finished_[i] = true;
        action->stop();
    }
}

// ---- Repeat --------------------------------------------------------------------------------

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        log("Repeat: no action to repeat");
        return false;
    }
    // The new action is retained before the old one is released, so passing the same action again
    // can't destroy it.
    action->retain();
    if (inner_) inner_->release();
    inner_ = action;
    times_ = times;
    return initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    CompositeAction::startWithTarget(target);
    count_ = 0;
    // With zero times the member is never started, and the duration of 0 makes the repeat done at
    // once.
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (target_ && count_ < times_) inner_->stop();
    // Marks all rounds as over, so a second stop() leaves the member alone.
    count_ = times_;
    CompositeAction::stop();
}

// Round n ends at d * (n + 1). With d = 0.5, three times and a time of 1.2, the rounds ending at
// 0.5 and 1.0 are completed, and the third is started and driven to 0.2 s.
void Repeat::advanceTo(double time) {
    double d = inner_->getDuration();
    unsigned run = runs_;
    while (count_ < times_ && !interrupted(run)) {
        bool reached = time + kTimeEpsilon >= d * (count_ + 1);
        drive(inner_, reached ? d : time - d * count_);
        if (interrupted(run) || !reached) return;
        inner_->stop();
        if (++count_ < times_) inner_->startWithTarget(target_);
    }
}

// ---- RepeatForever -------------------------------------------------------------------------

bool RepeatForever::init(FiniteTimeAction* action) {
    if (!action) {
        log("RepeatForever: no action to repeat");
        return false;
    }
    action->retain();
    if (inner_) inner_->release();
    inner_ = action;
    // The 0 is no end time here, as isDone() stays false whatever the duration.
    return initWithDuration(0);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    ++runs_;
    ActionInterval::startWithTarget(target);
    time_ = 0;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (target_) inner_->stop();
    ActionInterval::stop();
}

// Completes the rounds that fit into the time and carries the rest over: with d = 0.5, 0.4 s into
// a round and a dt of 0.2, the round is finished, the member restarted and driven to 0.1 s.
void RepeatForever::step(float dt) {
    unsigned run = runs_;
    auto interrupted = [&] { return target_ == nullptr || runs_ != run; };
    if (interrupted()) return;
    double d = inner_->getDuration();
    time_ += dt;
    // A round that takes no time runs once a frame rather than without end.
    bool instant = d <= kTimeEpsilon;
    while (instant || time_ + kTimeEpsilon >= d) {
        CompositeAction::drive(inner_, d);
        if (interrupted()) return;
        inner_->stop();
        // kTimeEpsilon lets a round end slightly early, so the rest can fall just below 0; drive()
        // raises it to 0.
        time_ = instant ? 0 : time_ - d;
        inner_->startWithTarget(target_);
        if (instant || interrupted()) return;
    }
    CompositeAction::drive(inner_, time_);
}

}  // namespace qe
