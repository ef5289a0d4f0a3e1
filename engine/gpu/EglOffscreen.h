// An OpenGL ES 2 context with no window: EGL on Mesa's surfaceless platform (a pbuffer on the
// default display where that is missing), drawing into an offscreen framebuffer object. Headless
// play, tests and benchmarks draw with the GPU back-end through it.
#pragma once

namespace qe {

class EglOffscreen {
public:
    EglOffscreen() = default;
    ~EglOffscreen();
    EglOffscreen(const EglOffscreen&) = delete;
    EglOffscreen& operator=(const EglOffscreen&) = delete;

    // Makes the context current on this thread with a width x height target bound; false (with
    // a log line) when no context can be made.
    bool create(int width, int height);
    // A new target size (the window resized); the context stays.
    bool resize(int width, int height);
    bool makeCurrent();
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void destroyTarget();
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    unsigned framebuffer_ = 0, color_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace qe
