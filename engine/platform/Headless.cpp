#include "platform/Headless.h"

#include <strings.h>

#include <cmath>
#include <cstring>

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
    auto endsWith = [&path](const char* tail) {
        size_t n = strlen(tail);
        return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, tail) == 0;
    };
    bool jpeg = endsWith(".jpg") || endsWith(".jpeg");
    bool ok = jpeg ? writeJpeg(path, fb.width(), fb.height(), fb.toRGBA().data())
                   : writePng(path, fb.width(), fb.height(), fb.toRGBA().data());
    if (!ok) log("Screenshot: could not write \"%s\"", path.c_str());
    return ok;
}

}  // namespace qe
