// The director: window size, the running scene and its replacement, the frame loop, and the
// services every node uses (scheduler, actions, events).
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "action/ActionManager.h"
#include "base/Color.h"
#include "core/EventDispatcher.h"
#include "core/Scheduler.h"
#include "render/Framebuffer.h"
#include "render/Renderer.h"
#include "scene/Scene.h"

namespace qe {

// GL context attributes a front-end is asked for (bits per channel, depth, stencil).
struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

// What stands for the GL view: its name (the window title) and its frame size in points.
class GLView : public Ref {
public:
    static GLView* create(const std::string& name) { return createObject<GLView>(name); }
    bool init(const std::string& name) { name_ = name; return true; }
    const std::string& getViewName() const { return name_; }
    static void setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs() = attrs; }
    static GLContextAttrs& contextAttrs();

private:
    std::string name_;
};

class Director {
public:
    static Director* getInstance();
    // Tears the director down (scene, timers, actions, listeners); the next getInstance() starts afresh.
    static void destroyInstance();
    // The director if one is running, without starting one.
    static Director* peekInstance();

    void setWindowSize(const Size& size);
    Size getWinSize() const { return Runtime::windowSize; }
    Size getVisibleSize() const { return Runtime::windowSize; }
    Vec2 getVisibleOrigin() const { return {}; }

    GLView* getOpenGLView() const { return view_; }
    void setOpenGLView(GLView* view) { view_ = view; }
    void setDisplayStats(bool show) { displayStats_ = show; }
    bool isDisplayStats() const { return displayStats_; }

    void runWithScene(Scene* scene) { replaceScene(scene); }
    // Takes effect at the next frame.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // One frame: posted work, timers and actions, a pending scene swap, then the pool drain.
    // Does nothing while the frame loop is stopped.
    void mainLoop(float dt);
    // Draws the running scene into the window framebuffer.
    const Framebuffer& render();
    // Draws the frame with the frame back-end into whatever it draws to (a window's or a host's
    // GL surface), with no read-back; the software renderer draws into getFramebuffer(). With
    // `onlyIfChanged`, a frame whose commands are the last one's is not drawn (false): what the
    // surface shows is still right.
    bool drawFrame(bool onlyIfChanged = false);
    // Frames drawn by another back-end (the GPU one); null: the software renderer. The back-end
    // outlives its use here; render() then reads its pixels back.
    void setFrameBackend(FrameBackend* backend) { backend_ = backend; }
    FrameBackend* getFrameBackend() const { return backend_; }
    // Whether the last render() changed the framebuffer (a frame like the one before is not
    // drawn again, so a still screen need not be presented again either).
    bool lastRenderChanged() const { return changed_; }
    const Framebuffer& getFramebuffer() const { return screen_; }
    // Drawn over every rendered frame, after the scene (developer overlays); empty for none.
    void setOverlay(std::function<void(Framebuffer&)> overlay) { overlay_ = std::move(overlay); }
    void setClearColor(const Color4B& color) { clearColor_ = color; }
    uint64_t getTotalFrames() const { return frames_; }
    double getTotalTime() const { return time_; }

    void purgeCachedData();

    // Frame timing as a player meets it: with it on, each frame's wall time from the start of
    // mainLoop() to the end of the render() after it is kept (milliseconds). Wall time, not the
    // thread's CPU time, so that work handed to other threads and waited for counts too.
    void setTimeFrames(bool on) { timeFrames_ = on; }
    const std::vector<double>& frameWallTimes() const { return wallTimes_; }

    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actions_; }
    EventDispatcher* getEventDispatcher() { return &events_; }

    // Runs `fn` on the main thread before the next frame; safe to call from any thread.
    void performInMainThread(std::function<void()> fn);

    // Input from the front-end, in window points (y up).
    void handleTouch(EventDispatcher::TouchPhase phase, int id, Vec2 location);
    void handleKey(KeyCode key, bool pressed);

private:
    Director();
    ~Director();
    void swapScene();
    const Framebuffer& renderFrame();

    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher events_;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    RefPtr<GLView> view_;
    bool displayStats_ = false;
    double interval_ = 1.0 / 60;
    bool animating_ = true;
    Framebuffer screen_;
    FrameBackend* backend_ = nullptr;
    std::function<void(Framebuffer&)> overlay_;
    Color4B clearColor_{0, 0, 0, 255};
    bool changed_ = true;
    uint64_t frames_ = 0;
    double time_ = 0;
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<RefPtr<Touch>> touches_;
    bool timeFrames_ = false;
    double frameStart_ = -1;  // steady clock (ms) at the start of the frame being timed
    std::vector<double> wallTimes_;
};

}  // namespace qe
