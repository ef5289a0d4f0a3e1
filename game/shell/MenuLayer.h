// MenuLayer: the menu bar - an open button that unfolds a column (home, sound, refresh, photo)
// and a "next" button. It has no touch listener: the room offers it every touch first.
#pragma once
#include "core/Events.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

class MenuLayer : public qe::Layer {
public:
    static MenuLayer* create() { return qe::createObject<MenuLayer>(); }
    bool init() override;
    ~MenuLayer() override;

    // Lays out, folds, or handles a touch; true when the bar took the touch. `a` has no effect.
    bool menuButton(qe::Touch* touch, bool collapse, bool a, bool showRight);
    void closeMenu();
    void setButtonShow(bool show);
    // The next button: it shrinks in 0.2 s, then the room's story moves on (nextAction).
    void backMenuFunc2(qe::Node* button);
    bool isColumnOpen() const;

    qe::Size winSize;

    static qe::Sprite* XMenuSprite;
    static qe::Sprite* _XMenuSprite;
    static qe::Sprite* homeMenuSprite;
    static qe::Sprite* soundMenuSprite;
    static qe::Sprite* refreshMenuSprite;
    static qe::Sprite* photoMenuSprite;
    static qe::Sprite* rightMenuSprite;

private:
    void firstLayout(bool showRight);
    void unfold();
    // Folds the column; `notice` also tells the dress-up room that the menu closed.
    void fold(bool notice);
    bool handleColumn(qe::Touch* touch);
    void toggleSound();
    void refreshRoom();
    void openPhoto();
    qe::Sprite* columnButton(const char* picture, const qe::Vec2& at);
    // What "next" does in the current room: its closing words first, then the way on.
    void nextAction();
    static constexpr int kNextShrinkTag = 31;
};
