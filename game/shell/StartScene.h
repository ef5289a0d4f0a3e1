// StartScene: the title screen, alone in its scene; its start button enters the game.
#pragma once
#include "core/Events.h"
#include "scene/Scene.h"

class StartScene : public qe::Layer {
public:
    static qe::Scene* createScene(bool noStart);
    // Starts decoding the title screen's pictures off the frame (while the logo shows).
    static void prefetchPictures();
    static StartScene* create() { return qe::createObject<StartScene>(); }
    bool init() override;
    void onEnter() override;

    bool onTouchBegan(qe::Touch* touch, qe::Event* event);
    void onTouchEnded(qe::Touch* touch, qe::Event* event);

    qe::Node* root = nullptr;
    bool touchBegun = false;

    static bool _isNoStart;
    static bool isSound;

private:
    void buttonIntro();
    void startGame();
};
