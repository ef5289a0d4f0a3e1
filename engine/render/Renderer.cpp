#include "render/Renderer.h"

#include <algorithm>

namespace qe {

Renderer& Renderer::instance() {
    static Renderer renderer;
    return renderer;
}

void Renderer::pushTarget(Framebuffer* target) { levels_.push_back(Level{target, nullptr, {}, {}, {}}); }

void Renderer::pushTarget(CommandSink* sink) { levels_.push_back(Level{nullptr, sink, {}, {}, {}}); }

void Renderer::popTarget() {
    if (!levels_.empty()) levels_.pop_back();
}

Framebuffer* Renderer::currentTarget() const { return levels_.empty() ? nullptr : levels_.back().target; }

void Renderer::addQuad(const QuadCommand& command) {
    if (levels_.empty()) return;
    Level& level = levels_.back();
    level.order.push_back({command.globalZ, static_cast<uint32_t>(level.order.size()), false,
                           static_cast<uint32_t>(level.quads.size())});
    level.quads.push_back(command);
}

void Renderer::addMesh(MeshCommand command) {
    if (levels_.empty()) return;
    Level& level = levels_.back();
    level.order.push_back({command.globalZ, static_cast<uint32_t>(level.order.size()), true,
                           static_cast<uint32_t>(level.meshes.size())});
    level.meshes.push_back(std::move(command));
}

size_t Renderer::queuedCommands() const { return levels_.empty() ? 0 : levels_.back().order.size(); }

void Renderer::flush() {
    if (levels_.empty()) return;
    Level& level = levels_.back();
    std::stable_sort(level.order.begin(), level.order.end(),
                     [](const Queued& a, const Queued& b) { return a.globalZ < b.globalZ; });
    if (level.sink) {
        for (const Queued& q : level.order) {
            if (q.isMesh)
                level.sink->drawMesh(level.meshes[q.index]);
            else
                level.sink->drawQuad(level.quads[q.index]);
        }
        level.sink->endCommands();
    } else if (level.target) {
        for (const Queued& q : level.order) {
            if (q.isMesh)
                compositeMesh(*level.target, level.meshes[q.index], scratch_);
            else
                compositeQuad(*level.target, level.quads[q.index], scratch_);
        }
    }
    drawn_ = level.order.size();
    level.order.clear();
    level.quads.clear();
    level.meshes.clear();
}

}  // namespace qe
