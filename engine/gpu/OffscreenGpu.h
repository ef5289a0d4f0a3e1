// The GPU back-end on a context of its own with no window, installed as the director's frame
// back-end: headless play, tests and benchmarks draw with OpenGL ES 2 through it.
#pragma once
#include "gpu/EglOffscreen.h"
#include "gpu/GlesRenderer.h"

namespace qe {

class OffscreenGpu {
public:
    OffscreenGpu() = default;
    ~OffscreenGpu() { stop(); }
    OffscreenGpu(const OffscreenGpu&) = delete;
    OffscreenGpu& operator=(const OffscreenGpu&) = delete;

    // Makes the context and hands the director the back-end; false (logged) when it cannot.
    bool start(int width, int height);
    // The director draws with the software renderer again.
    void stop();
    bool running() const { return installed_; }
    GlesRenderer& renderer() { return renderer_; }

private:
    EglOffscreen context_;  // declared first: the renderer's names go before their context
    GlesRenderer renderer_;
    bool installed_ = false;
};

}  // namespace qe
