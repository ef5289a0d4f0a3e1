// BubbleSession: one speech bubble's life in a room - it opens over the room (the next arrow
// hides), taps move it on, it ends once however many ways it is told to, slides away, and the
// arrow pops back in. The room keeps one as its `_dialog` and reads it like the bubble itself.
#pragma once
#include <functional>

class BarDialog;
class ButtonMediator;

class BubbleSession {
public:
    explicit BubbleSession(ButtonMediator* room) : room(room) {}
    BubbleSession(const BubbleSession&) = delete;
    BubbleSession& operator=(const BubbleSession&) = delete;

    // Adds `bubble` to the room at `z` in the touch mode `mode` (a greeting or a closing bubble)
    // and hides the arrow; a bubble still up gives way. False (and nothing changes) without one.
    bool open(BarDialog* bubble, int mode, int z = 0);
    // The closing bubble the menu bar opened and added to the room.
    void adopt(BarDialog* bubble);
    // A tap while the bubble owns the screen: on its last line the room hears dialogOver (1 for a
    // closing bubble), earlier lines move on.
    void tap();
    // The bubble is over: its mouth stops and no further line comes. Returns the bubble the first
    // time only (a tap and the bubble's own timer may both end it), null afterwards; the session
    // forgets it at once.
    BarDialog* end();
    // Slides an ended bubble down by `drop` points in 0.4 s, runs `then`, removes the bubble.
    static void leave(BarDialog* ended, float drop, std::function<void()> then);

    // The next arrow pops in: from scale 0 to the small window scale, eased back out, 0.4 s.
    static void showArrow();
    static void hideArrow();
    // After a bubble: the music back up (when sound is on) and its voice stopped.
    static void musicBack();

    bool onLastLine() const;
    BarDialog* get() const { return bubble; }
    operator BarDialog*() const { return bubble; }
    BarDialog* operator->() const { return bubble; }

private:
    ButtonMediator* room;
    BarDialog* bubble = nullptr;  // a child of the room while it is up
};
