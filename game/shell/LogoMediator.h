// LogoMediator: the logo splash, 1.5 s before the title screen.
#pragma once
#include "scene/Scene.h"

class LogoMediator : public qe::Layer {
public:
    static qe::Scene* createScene();
    static LogoMediator* create() { return qe::createObject<LogoMediator>(); }
    bool init() override;
    void onRun();
    void endCallBack();
};
