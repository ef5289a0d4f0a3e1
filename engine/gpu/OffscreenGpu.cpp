#include "gpu/OffscreenGpu.h"

#include "core/Director.h"

namespace qe {

bool OffscreenGpu::start(int width, int height) {
    if (installed_) return true;
    if (!context_.create(width, height) || !renderer_.init()) return false;
    Director::getInstance()->setFrameBackend(&renderer_);
    installed_ = true;
    return true;
}

void OffscreenGpu::stop() {
    if (!installed_) return;
    if (Director* director = Director::peekInstance(); director && director->getFrameBackend() == &renderer_)
        director->setFrameBackend(nullptr);
    installed_ = false;
}

}  // namespace qe
