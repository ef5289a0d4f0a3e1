/*
 * Passes start-up, touches and background changes on to the application and the director, keeping
 * a map of held touches so that a touch is followed to its end only if it began in the foreground.
 */
#include "platform/FrontendPolicy.h"

#include "core/Director.h"

namespace qe {

bool FrontendPolicy::launch() {
    if (!app_) return false;
    app_->initGLContextAttrs();
    launched_ = true;
    return app_->applicationDidFinishLaunching();
}

void FrontendPolicy::touch(TouchPhase phase, int id, Vec2 p) {
    if (phase == TouchPhase::Began) {
        if (background_) return;
        held_[id] = p;
    } else {
        auto it = held_.find(id);
        if (it == held_.end()) return;
        if (phase == TouchPhase::Moved)
            it->second = p;
        else
            held_.erase(it);
    }
    Director::getInstance()->handleTouch(phase, id, p);
}

void FrontendPolicy::enterBackground() {
    if (background_) return;
    background_ = true;
    // The map is emptied before the director hears of the cancels, so a handler that calls back
    // into touch() cannot disturb this loop.
    std::map<int, Vec2> held;
    held.swap(held_);
    for (const auto& [id, at] : held) Director::getInstance()->handleTouch(TouchPhase::Cancelled, id, at);
    if (app_) app_->applicationDidEnterBackground();
}

void FrontendPolicy::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (app_) app_->applicationWillEnterForeground();
}

}  // namespace qe
