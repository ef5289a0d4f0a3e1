// AppDelegate: the start-up hooks the front-end calls (launch, background, foreground).
#pragma once
#include "core/Application.h"

class AppDelegate : public qe::Application {
public:
    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // A room to open at once instead of the logo splash (-1: the splash), for testing a room.
    int startRoom = -1;
};
