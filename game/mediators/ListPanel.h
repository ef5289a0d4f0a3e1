// ListPanel: the item list panel of the spa, the makeup table and the wardrobe - it waits half its
// width off to the right, hidden; a new list takes the old one's place in its list area (tag 100)
// and may first show its far end and scroll back across by itself (the peek); the panel slides in
// and out in 0.2 s (tag 99). The room decides what is in a list and what a touch on it means.
#pragma once
#include <functional>

#include "scene/Node.h"

class ListMediator;

class ListPanel {
public:
    static constexpr int kListTag = 100;
    static constexpr int kMoveTag = 99;
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr float kPeekDelay = 0.02f;

    // Takes the loaded panel and its list area; moves the panel out of view and hides it.
    void attach(qe::Node* panelNode, qe::Node* listArea);

    // The list on show, or null.
    ListMediator* list() const;
    // True while the panel slides, a new list waits for its peek or the list scrolls by itself
    // (the table slides by its own ticks, not by actions: the table is asked as well).
    bool isSliding() const;

    // Puts `next` in the list area in place of the list on show and slides the panel in. With
    // `peek` the list refuses finger moves, shows its far end, scrolls back across and takes
    // moves again once that is over; without, its move switch is left as the room set it.
    void show(ListMediator* next, bool peek);
    // Slides the panel in, unless it is in view or on its way.
    void slideIn();
    // Slides the panel out, then drops its list, hides it and runs `done`; nothing when it is
    // already on its way. The panel counts as gone from the start of the slide.
    void slideOut(std::function<void()> done = nullptr);

    // Half the panel's width at its own scale: the window scales the panel, and half its unscaled
    // width would leave a wide window's panel half in view.
    float shift() const;

    qe::Node* panel = nullptr;
    qe::Node* area = nullptr;
    bool shown = false;
    bool peeking = false;
};
