#include "render/Renderer.h"

#include <algorithm>

#include <pixman.h>

#include "image/Texture.h"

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
    level.sorted = false;
}

void Renderer::addMesh(MeshCommand command) {
    if (levels_.empty()) return;
    Level& level = levels_.back();
    level.order.push_back({command.globalZ, static_cast<uint32_t>(level.order.size()), true,
                           static_cast<uint32_t>(level.meshes.size())});
    level.meshes.push_back(std::move(command));
    level.sorted = false;
}

size_t Renderer::queuedCommands() const { return levels_.empty() ? 0 : levels_.back().order.size(); }

void Renderer::sortQueued(Level& level) {
    if (level.sorted) return;  // a back-end's frame is compared, then flushed: sorted once
    std::stable_sort(level.order.begin(), level.order.end(),
                     [](const Queued& a, const Queued& b) { return a.globalZ < b.globalZ; });
    level.sorted = true;
}

void Renderer::composite(Level& level) {
    if (level.sink) {
        // Another back-end draws these: every command, in drawing order.
        for (const Queued& q : level.order) {
            if (q.isMesh)
                level.sink->drawMesh(level.meshes[q.index]);
            else
                level.sink->drawQuad(level.quads[q.index]);
        }
        level.sink->endCommands();
        return;
    }
    if (!level.target) return;
    // Nothing under the last command that covers the target opaque can show.
    size_t first = 0;
    for (size_t i = level.order.size(); i-- > 0;) {
        const Queued& q = level.order[i];
        if (!q.isMesh && coversTarget(*level.target, level.quads[q.index])) {
            first = i;
            break;
        }
    }
    for (size_t i = first; i < level.order.size(); ++i) {
        const Queued& q = level.order[i];
        if (q.isMesh)
            compositeMesh(*level.target, level.meshes[q.index], scratch_);
        else
            compositeQuad(*level.target, level.quads[q.index], scratch_);
    }
    // The window's flush ends a frame for the resampled pictures.
    if (levels_.size() == 1) scaled_.endFrame();
}

void Renderer::empty(Level& level) {
    drawn_ = level.order.size();
    level.order.clear();
    level.quads.clear();
    level.meshes.clear();
}

void Renderer::flush() {
    if (levels_.empty()) return;
    Level& level = levels_.back();
    sortQueued(level);
    composite(level);
    empty(level);
    if (level.target == last_.target) last_.target = nullptr;  // no longer holds that frame alone
    if (levels_.size() == 1 && level.target) lastDamage_.assign(1, {0, 0, level.target->width(), level.target->height()});
}

bool sameQuad(const QuadCommand& a, const QuadCommand& b) {
    auto sameRect = [](const Rect& x, const Rect& y) { return x.origin == y.origin && x.size == y.size; };
    const AffineTransform &s = a.transform, &t = b.transform;
    return sameRect(a.source, b.source) && a.size == b.size && s.a == t.a && s.b == t.b && s.c == t.c &&
           s.d == t.d && s.tx == t.tx && s.ty == t.ty && a.color == b.color && a.flipX == b.flipX &&
           a.flipY == b.flipY && a.globalZ == b.globalZ && a.additive == b.additive;
}

bool sameMesh(const MeshCommand& a, const MeshCommand& b) {
    if (a.globalZ != b.globalZ || a.additive != b.additive || a.indices != b.indices ||
        a.vertices.size() != b.vertices.size())
        return false;
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        const MeshVertex &v = a.vertices[i], &w = b.vertices[i];
        if (!(v.position == w.position) || !(v.uv == w.uv) || !(v.color == w.color)) return false;
    }
    return true;
}

std::vector<uint64_t> Renderer::picturesOf(const Level& level) {
    // Each command's picture as it is now (the identity and revision pair, 0 for none).
    std::vector<uint64_t> pictures;
    pictures.reserve(level.order.size() * 2);
    for (const Queued& q : level.order) {
        const Texture* t = q.isMesh ? level.meshes[q.index].texture : level.quads[q.index].texture;
        pictures.push_back(t ? t->identity() : 0);
        pictures.push_back(t ? t->revision() : 0);
    }
    return pictures;
}

bool Renderer::sameCommands(const Level& level, const std::vector<uint64_t>& pictures, const Drawn& kept) {
    if (kept.pictures != pictures || kept.order.size() != level.order.size()) return false;
    for (size_t i = 0; i < level.order.size(); ++i) {
        const Queued &q = level.order[i], &p = kept.order[i];
        if (q.isMesh != p.isMesh || !(q.isMesh ? sameMesh(level.meshes[q.index], kept.meshes[p.index])
                                               : sameQuad(level.quads[q.index], kept.quads[p.index])))
            return false;
    }
    return true;
}

bool Renderer::queuedChangedForSink() {
    if (levels_.empty() || !levels_.back().sink) return true;
    Level& level = levels_.back();
    sortQueued(level);
    std::vector<uint64_t> pictures = picturesOf(level);
    if (lastSink_ == level.sink && sameCommands(level, pictures, lastSunk_)) return false;
    // Copied, not taken: the commands still go to the sink.
    lastSink_ = level.sink;
    lastSunk_.pictures = std::move(pictures);
    lastSunk_.quads = level.quads;
    lastSunk_.meshes = level.meshes;
    lastSunk_.order = level.order;
    return true;
}

void Renderer::discardQueued() {
    if (!levels_.empty()) empty(levels_.back());
}

bool Renderer::flushIfChanged() {
    if (levels_.empty()) return false;
    Level& level = levels_.back();
    sortQueued(level);
    std::vector<uint64_t> pictures = picturesOf(level);
    Framebuffer* target = level.target;
    lastDamage_.clear();
    const bool same = target && last_.target == target && last_.width == target->width() &&
                      last_.height == target->height() && sameCommands(level, pictures, last_);
    if (same) {
        if (levels_.size() == 1) scaled_.endFrame();
        empty(level);
        return false;
    }
    std::vector<DamageBox> damage;
    if (damageSinceLast(level, pictures, damage)) {
        // Only the changed boxes are drawn again, every command clipped to them.
        pixman_region32_t region;
        std::vector<pixman_box32_t> boxes;
        for (const DamageBox& d : damage) boxes.push_back({d.x0, d.y0, d.x1, d.y1});
        pixman_region32_init_rects(&region, boxes.data(), static_cast<int>(boxes.size()));
        const pixman_box32_t* e = pixman_region32_extents(&region);
        scratch_.damage = &region;
        scratch_.damageExtents = DamageBox{e->x1, e->y1, e->x2, e->y2};
        composite(level);
        scratch_.damage = nullptr;
        pixman_region32_fini(&region);
        ++partial_;
        lastDamage_ = std::move(damage);
    } else {
        composite(level);
        if (target) lastDamage_.push_back({0, 0, target->width(), target->height()});
    }
    last_.target = target;
    last_.width = target ? target->width() : 0;
    last_.height = target ? target->height() : 0;
    last_.pictures = std::move(pictures);
    // Keep this frame's commands (the level's vectors are emptied and refilled next frame).
    std::swap(last_.quads, level.quads);
    std::swap(last_.meshes, level.meshes);
    std::swap(last_.order, level.order);
    empty(level);
    drawn_ = last_.order.size();
    return true;
}

bool Renderer::damageSinceLast(const Level& level, const std::vector<uint64_t>& pictures,
                               std::vector<DamageBox>& out) const {
    Framebuffer* target = level.target;
    if (!target || last_.target != target || last_.width != target->width() || last_.height != target->height())
        return false;
    // Commands matched one to one in drawing order; a frame that gained or lost some is redrawn.
    if (last_.order.size() != level.order.size()) return false;
    auto bounds = [target](const Queued& q, const std::vector<QuadCommand>& quads,
                           const std::vector<MeshCommand>& meshes) {
        return q.isMesh ? meshBounds(*target, meshes[q.index]) : quadBounds(*target, quads[q.index]);
    };
    long area = 0;
    const long limit = long(target->width()) * target->height() * 3 / 4;
    for (size_t i = 0; i < level.order.size(); ++i) {
        const Queued &q = level.order[i], &p = last_.order[i];
        bool same = q.isMesh == p.isMesh && pictures[2 * i] == last_.pictures[2 * i] &&
                    pictures[2 * i + 1] == last_.pictures[2 * i + 1] &&
                    (q.isMesh ? sameMesh(level.meshes[q.index], last_.meshes[p.index])
                              : sameQuad(level.quads[q.index], last_.quads[p.index]));
        if (same) continue;
        // Where it was and where it is now: mostly the same place, so one box for both.
        DamageBox b = bounds(p, last_.quads, last_.meshes), now = bounds(q, level.quads, level.meshes);
        if (b.empty()) b = now;
        else if (!now.empty())
            b = {std::min(b.x0, now.x0), std::min(b.y0, now.y0), std::max(b.x1, now.x1), std::max(b.y1, now.y1)};
        if (b.empty()) continue;
        area += long(b.x1 - b.x0) * (b.y1 - b.y0);
        if (area > limit) return false;  // most of the frame: drawing it whole is cheaper
        out.push_back(b);
    }
    return true;
}

void Renderer::dropCaches() {
    scaled_.clear();
    last_ = Drawn{};
    lastSink_ = nullptr;
    lastSunk_ = Drawn{};
}

}  // namespace qe
