#include "core/Director.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "base/Log.h"
#include "base/Memory.h"
#include "image/Texture.h"
#include "render/Renderer.h"

namespace qe {
namespace {
Director* g_director = nullptr;

double steadyMilliseconds() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

GLContextAttrs& GLView::contextAttrs() {
    static GLContextAttrs attrs;
    return attrs;
}

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

Director* Director::peekInstance() { return g_director; }

void Director::destroyInstance() {
    delete g_director;
    g_director = nullptr;
}

Director::Director() {
    Runtime::actions = &actions_;
    Runtime::timers = &scheduler_;
    Runtime::listeners = &events_;
    screen_.resize(static_cast<int>(Runtime::windowSize.width), static_cast<int>(Runtime::windowSize.height));
    Renderer::instance().dropCaches();
}

Director::~Director() {
    if (running_) {
        running_->onExit();
        running_->cleanup();
    }
    running_.reset();
    next_.reset();
    touches_.clear();
    AutoreleasePool::instance().drain();
    actions_.removeAll();
    scheduler_.unscheduleAll();
    scheduler_.update(0);
    events_.removeAllEventListeners();
    AutoreleasePool::instance().drain();
    Runtime::actions = nullptr;
    Runtime::timers = nullptr;
    Runtime::listeners = nullptr;
    Renderer::instance().dropCaches();
    TextureCache::instance().cancelPrefetch();
}

void Director::setWindowSize(const Size& size) {
    Runtime::windowSize = size;
    screen_.resize(static_cast<int>(size.width), static_cast<int>(size.height));
    Renderer::instance().dropCaches();  // every layout's scale changes with the window
}

void Director::replaceScene(Scene* scene) { next_ = scene; }

void Director::swapScene() {
    RefPtr<Scene> old = running_;
    running_ = next_;
    next_.reset();
    if (old) {
        old->onExit();
        old->cleanup();
        old.reset();
        Renderer::instance().dropCaches();  // the room's pictures leave with it
        returnFreedMemory();
    }
    if (running_) running_->onEnter();
}

void Director::mainLoop(float dt) {
    if (timeFrames_) frameStart_ = steadyMilliseconds();
    if (!animating_) return;
    scheduler_.beginFrame();
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard<std::mutex> lock(postedMutex_);
        posted.swap(posted_);
    }
    for (auto& fn : posted) fn();
    if (next_ && !running_) swapScene();  // the first scene enters before its first frame
    actions_.update(dt);
    scheduler_.update(dt);
    if (next_) swapScene();
    ++frames_;
    time_ += dt;
    AutoreleasePool::instance().drain();
}

bool Director::drawFrame(bool onlyIfChanged) {
    if (!backend_) {
        render();
        return changed_;
    }
    Renderer& renderer = Renderer::instance();
    renderer.pushTarget(static_cast<CommandSink*>(backend_));
    if (running_) running_->visit(renderer, AffineTransform::identity(), 255);
    // The back-end hears of the frame only once it is known to be drawn.
    const bool draw = renderer.queuedChangedForSink() || !onlyIfChanged;
    if (draw) {
        backend_->beginFrame(screen_.width(), screen_.height(), clearColor_);
        renderer.flush();
        backend_->endFrame();
    } else {
        renderer.discardQueued();
    }
    renderer.popTarget();
    return draw;
}

const Framebuffer& Director::render() {
    const Framebuffer& frame = renderFrame();
    if (timeFrames_ && frameStart_ >= 0) {
        wallTimes_.push_back(steadyMilliseconds() - frameStart_);
        // Timed play runs its frames back to back; a window's loop sleeps to the interval and
        // pictures prefetched for the next scene are decoded in those gaps. So while there are
        // any, the gap is kept here too, or the timing would charge them to the frame they are
        // for.
        if (TextureCache::instance().prefetching()) {
            const double due = frameStart_ + interval_ * 1000;
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(due - steadyMilliseconds()));
        }
        frameStart_ = -1;
    }
    return frame;
}

const Framebuffer& Director::renderFrame() {
    if (backend_) {
        drawFrame();
        backend_->readPixels(screen_);
        Renderer::instance().forgetLastFrame();
        if (overlay_) overlay_(screen_);
        return screen_;
    }
    Renderer& renderer = Renderer::instance();
    renderer.pushTarget(&screen_);
    // An opaque clear is queued under everything, so a backdrop that covers the window hides it
    // and it costs nothing; a frame the same as the last is not drawn again. An overlay draws
    // over the frame itself, so with one the frame is drawn from scratch each time.
    const bool opaqueClear = clearColor_.a == 255 && !overlay_;
    if (opaqueClear) {
        QuadCommand clear;
        clear.size = Size(static_cast<float>(screen_.width()), static_cast<float>(screen_.height()));
        clear.color = clearColor_;
        clear.globalZ = std::numeric_limits<float>::lowest();
        renderer.addQuad(clear);
    } else {
        screen_.clear(clearColor_);
    }
    if (running_) running_->visit(renderer, AffineTransform::identity(), 255);
    if (opaqueClear) {
        changed_ = renderer.flushIfChanged();
    } else {
        renderer.flush();
        changed_ = true;
    }
    renderer.popTarget();
    if (overlay_) overlay_(screen_);
    return screen_;
}

// A room left: its pictures, their resampled copies and the pages they took go.
void Director::purgeCachedData() {
    TextureCache::instance().removeAllTextures();
    Renderer::instance().dropCaches();
    returnFreedMemory();
}

void Director::performInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(fn));
}

// Every front-end (window, library, scenarios) hands its touches in here, so this is where a
// point that is no point is refused and a far one is brought within reach of float arithmetic.
void Director::handleTouch(EventDispatcher::TouchPhase phase, int id, Vec2 location) {
    RefPtr<Touch> touch;
    for (auto& t : touches_)
        if (t->getID() == id) touch = t;
    if (!std::isfinite(location.x) || !std::isfinite(location.y)) {
        const bool ends = phase == EventDispatcher::TouchPhase::Ended || phase == EventDispatcher::TouchPhase::Cancelled;
        log("Director: touch %d at (%g, %g) refused: not a finite point%s", id, location.x, location.y,
            ends && touch ? "; it ends where it last was" : "");
        if (!ends || !touch) return;
        location = touch->getLocation();  // a lift must still lift, or the finger stays down
    }
    // No screen is 2^24 points wide; past it the difference of two points could overflow.
    constexpr float kFar = 16777216.0f;
    location = Vec2(std::clamp(location.x, -kFar, kFar), std::clamp(location.y, -kFar, kFar));
    if (phase == EventDispatcher::TouchPhase::Began) {
        if (touch) return;  // a second down for a finger already down is ignored
        touch = new Touch();
        touch->release();
        touch->setTouchInfo(id, location, true);
        touches_.push_back(touch);
    } else {
        if (!touch) return;  // a move or an end without a down is ignored
        touch->setTouchInfo(id, location, false);
    }
    events_.dispatchTouch(phase, touch, running_);
    if (phase == EventDispatcher::TouchPhase::Ended || phase == EventDispatcher::TouchPhase::Cancelled)
        std::erase(touches_, touch);
}

void Director::handleKey(KeyCode key, bool pressed) { events_.dispatchKey(key, pressed, running_); }

}  // namespace qe
