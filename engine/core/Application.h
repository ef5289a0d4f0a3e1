// The application object a front-end drives: launch, background and foreground hooks.
#pragma once

namespace qe {

class Application {
public:
    virtual ~Application() = default;
    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace qe
