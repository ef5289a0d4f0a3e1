#include "platform/Headless.h"

#include <cmath>

#include "base/Log.h"
#include "core/Director.h"
#include "image/Image.h"

namespace qe {

bool HeadlessFrontend::launch() {
    if (!app_) return false;
    app_->initGLContextAttrs();
    return app_->applicationDidFinishLaunching();
}

void HeadlessFrontend::frames(int count) {
    Director* director = Director::getInstance();
    for (int i = 0; i < count; ++i) {
        float dt = static_cast<float>(director->getAnimationInterval());
        clock_ += dt;
        director->mainLoop(dt);
    }
}

int HeadlessFrontend::advance(double seconds) {
    if (seconds <= 0) return 0;
    double interval = Director::getInstance()->getAnimationInterval();
    int count = std::max(1, static_cast<int>(std::llround(seconds / interval)));
    frames(count);
    return count;
}

void HeadlessFrontend::touchDown(Vec2 p, int id) {
    Director::getInstance()->handleTouch(EventDispatcher::TouchPhase::Began, id, p);
}
void HeadlessFrontend::touchMove(Vec2 p, int id) {
    Director::getInstance()->handleTouch(EventDispatcher::TouchPhase::Moved, id, p);
}
void HeadlessFrontend::touchUp(Vec2 p, int id) {
    Director::getInstance()->handleTouch(EventDispatcher::TouchPhase::Ended, id, p);
}
void HeadlessFrontend::touchCancel(Vec2 p, int id) {
    Director::getInstance()->handleTouch(EventDispatcher::TouchPhase::Cancelled, id, p);
}

void HeadlessFrontend::key(KeyCode key) {
    Director::getInstance()->handleKey(key, true);
    Director::getInstance()->handleKey(key, false);
}

void HeadlessFrontend::enterBackground() {
    if (background_) return;
    background_ = true;
    if (app_) app_->applicationDidEnterBackground();
}

void HeadlessFrontend::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (app_) app_->applicationWillEnterForeground();
}

bool HeadlessFrontend::screenshot(const std::string& path) {
    const Framebuffer& fb = Director::getInstance()->render();
    bool ok = writePng(path, fb.width(), fb.height(), fb.toRGBA().data());
    if (!ok) log("Screenshot: could not write \"%s\"", path.c_str());
    return ok;
}

}  // namespace qe
