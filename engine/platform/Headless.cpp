/*
 * Drives the director without a window: advance() turns seconds into a number of frames, frames()
 * steps the virtual clock and the main loop together, and keys and screenshots go straight to the
 * director.
 */
#include "platform/Headless.h"

#include <cmath>

#include "base/Log.h"
#include "core/Director.h"
#include "image/Image.h"

namespace qe {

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
    // Rounds to the nearest frame: at an interval of 1/60 s, 0.1 s gives 6 frames, and 0.001 s is
    // raised from 0 to 1.
    int count = std::max(1, static_cast<int>(std::llround(seconds / interval)));
    frames(count);
    return count;
}

void HeadlessFrontend::key(KeyCode key) {
    Director::getInstance()->handleKey(key, true);
    Director::getInstance()->handleKey(key, false);
}

bool HeadlessFrontend::screenshot(const std::string& path) {
    const Framebuffer& fb = Director::getInstance()->render();
    bool ok = writePng(path, fb.width(), fb.height(), fb.toRGBA().data());
    if (!ok) log("Screenshot: could not write \"%s\"", path.c_str());
    return ok;
}

}  // namespace qe
