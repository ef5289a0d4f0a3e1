#include "platform/Headless.h"

#include <strings.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/Log.h"
#include "core/Director.h"
#include "image/Image.h"

namespace qe {

namespace {
double cpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
}  // namespace

void HeadlessFrontend::frames(int count) {
    for (int i = 0; i < count; ++i) {
        Director* director = Director::getInstance();
        float dt = static_cast<float>(director->getAnimationInterval());
        clock_ += dt;
        if (!timing_) {
            director->mainLoop(dt);
            continue;
        }
        const double start = cpuMilliseconds();
        director->mainLoop(dt);
        const double stepped = cpuMilliseconds();
        Director::getInstance()->render();
        times_.push_back({stepped - start, cpuMilliseconds() - stepped});
    }
}

std::string HeadlessFrontend::frameReport() const {
    constexpr size_t kSecond = 60;
    constexpr double kBudget = 1000.0 / 60;
    if (times_.empty()) return "frames: none timed";
    double total = 0, longest = 0, window = 0, busiest = 0;
    size_t longestAt = 0;
    for (size_t i = 0; i < times_.size(); ++i) {
        total += times_[i].draw;
        if (times_[i].step + times_[i].draw > longest) {
            longest = times_[i].step + times_[i].draw;
            longestAt = i;
        }
        window += times_[i].draw;
        if (i >= kSecond) window -= times_[i - kSecond].draw;
        busiest = std::max(busiest, window);
    }
    const double n = static_cast<double>(times_.size());
    const double second = busiest / static_cast<double>(std::min(kSecond, times_.size()));
    char line[256];
    std::snprintf(line, sizeof line,
                  "frames: %zu, draw mean %.2f ms (%.2f of the budget), busiest second %.2f ms (%.2f), "
                  "longest frame %.1f ms (frame %zu: step %.1f, draw %.1f)",
                  times_.size(), total / n, total / n / kBudget, second, second / kBudget, longest, longestAt,
                  times_[longestAt].step, times_[longestAt].draw);
    return line;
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
