// Dailog: the yes/no question box that drops in over a darkened screen and sends the player
// between the spa room and the DIY room.
#pragma once
#include "core/Events.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

class Dailog : public qe::Layer {
public:
    // kind 0: asked in the mask room, 1: asked in the DIY room.
    static Dailog* create(int kind) { return qe::createObject<Dailog>(kind); }
    using qe::Layer::init;
    bool init(int kind);
    void onEnter() override;

    bool onTouchBegan(qe::Touch* touch, qe::Event* event);

    int kind = 0;
    bool active = true;
    qe::Node* holder = nullptr;
    qe::Sprite* noButton = nullptr;
    qe::Sprite* yesButton = nullptr;

private:
    void answer(qe::Sprite* button, bool yes);
    void leave(bool yes);  // shade out, box up, then the answer
    void answerYes();
};
