#include "platform/Embedded.h"

#include <cmath>
#include <map>
#include <utility>

#include "base/Log.h"
#include "core/Director.h"

namespace qe {
namespace {
// How deep the calling thread is inside the game: a host method the game calls runs at depth 1.
thread_local int t_depth = 0;
}  // namespace

class EmbeddedFrontend::Section {
public:
    Section(EmbeddedFrontend& frontend, const char* entry) {
        if (t_depth > 0) {
            // The lock is this thread's already: waiting would never end, going on would run
            // the game inside one of its own steps.
            log("embedded: %s called from inside the game (a host method calling back); refused", entry);
            return;
        }
        lock_ = std::unique_lock<std::mutex>(frontend.game_);
        ++t_depth;
    }
    ~Section() {
        if (lock_.owns_lock()) --t_depth;
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
    explicit operator bool() const { return lock_.owns_lock(); }

private:
    std::unique_lock<std::mutex> lock_;
};

bool EmbeddedFrontend::insideGame() { return t_depth > 0; }

bool EmbeddedFrontend::launch() {
    Section section(*this, "start");
    if (!section) return false;
    return clock_.launch();
}

bool EmbeddedFrontend::frame() {
    Section section(*this, "frame");
    if (!section) return false;
    applyQueued();
    runSteps(1);
    return true;
}

bool EmbeddedFrontend::frame(double seconds) {
    Section section(*this, "frame");
    if (!section) return false;
    if (!std::isfinite(seconds) || seconds < 0) {
        if (!badTimeLogged_) log("embedded: a frame of %g seconds counts as no time", seconds);
        badTimeLogged_ = true;
        seconds = 0;
    }
    carried_ += std::min(seconds, kMaxFrameGap);
    double interval = Director::getInstance()->getAnimationInterval();
    int steps = 0;
    if (interval > 0) {
        // The epsilon keeps 1/60 + 1/60 + 1/60 (in doubles) from falling short of three steps.
        steps = static_cast<int>(std::floor(carried_ / interval + 1e-6));
        carried_ = std::max(0.0, carried_ - steps * interval);
    }
    applyQueued();
    runSteps(steps);
    return true;
}

void EmbeddedFrontend::runSteps(int steps) {
    // Away, the game's loop stands still: nothing to run, nothing to redraw, no time to carry.
    if (clock_.inBackground()) carried_ = 0;
    if (steps <= 0 || clock_.inBackground()) return;
    clock_.frames(steps);
    changes_ += static_cast<uint64_t>(steps);
}

bool EmbeddedFrontend::picture(uint8_t* pixels, size_t capacity) {
    Section section(*this, "picture");
    if (!section) return false;
    Director* director = Director::getInstance();
    const Framebuffer* fb = &director->getFramebuffer();
    size_t count = static_cast<size_t>(fb->width()) * static_cast<size_t>(fb->height());
    if (!pixels || capacity < count * 4) {
        log("embedded: a picture of %d x %d needs %zu bytes, the buffer has %zu", fb->width(), fb->height(),
            count * 4, pixels ? capacity : 0);
        return false;
    }
    if (drawnAt_ != changes_) {
        fb = &director->render();
        drawnAt_ = changes_;
    }
    // a8r8g8b8 words to R, G, B, A bytes: the layout of an Android ARGB_8888 bitmap.
    const uint32_t* in = fb->pixels();
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = in[i];
        uint8_t* out = pixels + i * 4;
        out[0] = static_cast<uint8_t>(p >> 16);
        out[1] = static_cast<uint8_t>(p >> 8);
        out[2] = static_cast<uint8_t>(p);
        out[3] = static_cast<uint8_t>(p >> 24);
    }
    return true;
}

bool EmbeddedFrontend::withGame(const std::function<void()>& fn, const char* entry) {
    Section section(*this, entry);
    if (!section) return false;
    fn();
    return true;
}

// ---- the queue ---------------------------------------------------------------------------------

void EmbeddedFrontend::enqueue(Kind kind, std::function<void()> work) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (kind == Kind::Touch) {
        if (queuedTouches_ >= kMaxQueuedTouches) {
            touchesDropped_ = true;  // logged by the frame thread: the log is the game's
            return;
        }
        ++queuedTouches_;
    }
    queue_.push_back(std::move(work));
}

void EmbeddedFrontend::applyQueued() {
    std::vector<std::function<void()>> work;
    bool dropped = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        work.swap(queue_);
        queuedTouches_ = 0;
        dropped = std::exchange(touchesDropped_, false);
    }
    if (dropped) log("embedded: more than %zu touches waited for a frame; the later ones were dropped", kMaxQueuedTouches);
    for (auto& fn : work) fn();
    changes_ += work.size();
}

void EmbeddedFrontend::touchBegan(int id, Vec2 p) {
    enqueue(Kind::Touch, [this, id, p] { applyTouchBegan(id, p); });
}
void EmbeddedFrontend::touchMoved(int id, Vec2 p) {
    enqueue(Kind::Touch, [this, id, p] { clock_.touchMove(p, id); });
}
// Ends and cancels are no touches to drop: losing one would leave the finger down.
void EmbeddedFrontend::touchEnded(int id, Vec2 p) {
    enqueue(Kind::Other, [this, id, p] { clock_.touchUp(p, id); });
}
void EmbeddedFrontend::touchCancelled(int id, Vec2 p) {
    enqueue(Kind::Other, [this, id, p] { clock_.touchCancel(p, id); });
}
void EmbeddedFrontend::backKey() {
    enqueue(Kind::Other, [this] { clock_.key(KeyCode::Back); });
}
void EmbeddedFrontend::pause() {
    enqueue(Kind::Other, [this] {
        clock_.enterBackground();
        carried_ = 0;
    });
    if (insideGame()) return;
    Section section(*this, "pause");
    applyQueued();
}
void EmbeddedFrontend::resume() {
    enqueue(Kind::Other, [this] { clock_.enterForeground(); });
}
void EmbeddedFrontend::resize(Size size) {
    enqueue(Kind::Other, [this, size] { applyResize(size); });
}
void EmbeddedFrontend::post(std::function<void()> work) { enqueue(Kind::Other, std::move(work)); }

// Only the first finger down reaches the policy; the policy drops what a finger it does not
// hold does, and refuses a finger while the game is away.
void EmbeddedFrontend::applyTouchBegan(int id, Vec2 p) {
    if (followedFinger()) return;  // a second finger while one is followed is ignored
    clock_.touchDown(p, id);
}

void EmbeddedFrontend::applyResize(Size size) {
    if (!(size.width >= 1 && size.height >= 1 && size.width <= 8192 && size.height <= 8192)) {
        log("embedded: refusing a %g x %g surface (each side 1 to 8192)", size.width, size.height);
        return;
    }
    Director* director = Director::getInstance();
    Size now = director->getWinSize();
    if (now.width == size.width && now.height == size.height) return;
    // A finger down on the old layout means nothing on the new one.
    for (const auto& [id, at] : std::map<int, Vec2>(clock_.policy().heldTouches())) clock_.touchCancel(at, id);
    director->setWindowSize(size);
    if (onResize_) onResize_(size);
}

std::optional<int> EmbeddedFrontend::followedFinger() const {
    const auto& held = clock_.policy().heldTouches();
    if (held.empty()) return std::nullopt;
    return held.begin()->first;
}

}  // namespace qe
