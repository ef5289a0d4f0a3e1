#include "render/Renderer.h"

#include <algorithm>
#include <bit>

#include <pixman.h>

#include "image/Texture.h"

namespace qe {

Renderer& Renderer::instance() {
    static Renderer renderer;
    return renderer;
}

void Renderer::pushTarget(Framebuffer* target) {
    Level level;
    level.target = target;
    levels_.push_back(std::move(level));
}

void Renderer::pushTarget(Framebuffer* target, Color4B clear) {
    pushTarget(target);
    levels_.back().clearFirst = true;
    levels_.back().clearColor = clear;
}

void Renderer::pushTarget(CommandSink* sink) {
    Level level;
    level.sink = sink;
    levels_.push_back(std::move(level));
}

// Commands not yet flushed are dropped with the level, so flush() must run first.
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

void Renderer::composite(Level& level, std::vector<ScaledPlacement>* placed, const std::vector<Redraw>* redraw) {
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
    level.covered = false;
    for (size_t i = level.order.size(); i-- > 0;) {
        const Queued& q = level.order[i];
        if (!q.isMesh && coversTarget(*level.target, level.quads[q.index])) {
            first = i;
            level.covered = true;
            break;
        }
    }
    if (level.clearFirst && !level.covered) level.target->clear(level.clearColor);
    level.clearFirst = false;
    for (size_t i = first; i < level.order.size(); ++i) {
        const Queued& q = level.order[i];
        if (placed) {
            scratch_.placed = &(*placed)[i];
            const Redraw how = redraw ? (*redraw)[i] : Redraw::Free;
            scratch_.pinned = how == Redraw::Pinned ? (*placed)[i].result : 0;
            scratch_.unshifted = how == Redraw::Unshifted;
        }
        if (q.isMesh)
            compositeMesh(*level.target, level.meshes[q.index], scratch_);
        else
            compositeQuad(*level.target, level.quads[q.index], scratch_);
    }
    scratch_.placed = nullptr;
    scratch_.pinned = 0;
    scratch_.unshifted = false;
    // The window's flush ends a frame for the resampled pictures.
    if (levels_.size() == 1) scaled_.endFrame();
}

void Renderer::empty(Level& level) {
    drawn_ = level.order.size();
    level.order.clear();
    level.quads.clear();
    level.meshes.clear();
}

bool Renderer::flush() {
    if (levels_.empty()) return false;
    Level& level = levels_.back();
    sortQueued(level);
    composite(level);
    empty(level);
    if (level.target == last_.target) last_.target = nullptr;  // no longer holds that frame alone
    if (levels_.size() == 1 && level.target) lastDamage_.assign(1, {0, 0, level.target->width(), level.target->height()});
    return level.covered;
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
    // A picture left where a result of another phase stands in for it is drawn again exactly.
    const bool anyShifted =
        std::any_of(last_.placed.begin(), last_.placed.end(), [](const ScaledPlacement& p) { return p.shifted(); });
    const bool same = target && last_.target == target && last_.width == target->width() &&
                      last_.height == target->height() && !anyShifted && sameCommands(level, pictures, last_);
    if (same) {
        if (levels_.size() == 1) scaled_.endFrame();
        empty(level);
        return false;
    }
    std::vector<uint64_t> keys = keysOf(level, pictures);
    std::vector<DamageBox> damage;
    std::vector<ScaledPlacement> placed(level.order.size());
    std::vector<Redraw> redraw;
    // Finding that most of the window changed costs a walk over most of the frame (tens of us
    // for hundreds of particles), and such frames come in runs: while they do, every fourth
    // frame looks again.
    bool partial = false;
    const bool comparable = target && last_.target == target && last_.width == target->width() &&
                            last_.height == target->height();
    if (!comparable) {
        wholeFrames_ = 0;
    } else if (wholeFrames_++ % kLookAgainEvery == 0) {
        partial = damageSinceLast(level, pictures, keys, damage, placed, redraw);
        if (partial) wholeFrames_ = 0;
    }
    if (partial && damage.empty()) {
        // Every change is a picture that stays on the same pixels: nothing to draw.
        if (levels_.size() == 1) scaled_.endFrame();
        remember(level, std::move(pictures), std::move(keys), std::move(placed));
        return false;
    }
    if (!partial) {
        // Drawn whole: every command says how it is drawn.
        placed.assign(level.order.size(), ScaledPlacement{});
        redraw.clear();
    }
    if (partial) {
        // Only the changed boxes are drawn again, every command clipped to them.
        pixman_region32_t region;
        std::vector<pixman_box32_t> boxes;
        for (const DamageBox& d : damage) boxes.push_back({d.x0, d.y0, d.x1, d.y1});
        pixman_region32_init_rects(&region, boxes.data(), static_cast<int>(boxes.size()));
        const pixman_box32_t* e = pixman_region32_extents(&region);
        scratch_.damage = &region;
        scratch_.damageExtents = DamageBox{e->x1, e->y1, e->x2, e->y2};
        composite(level, &placed, &redraw);
        scratch_.damage = nullptr;
        pixman_region32_fini(&region);
        ++partial_;
        lastDamage_ = std::move(damage);
    } else {
        composite(level, &placed);
        if (target) lastDamage_.push_back({0, 0, target->width(), target->height()});
    }
    remember(level, std::move(pictures), std::move(keys), std::move(placed));
    return true;
}

void Renderer::remember(Level& level, std::vector<uint64_t> pictures, std::vector<uint64_t> keys,
                        std::vector<ScaledPlacement> placed) {
    Framebuffer* target = level.target;
    last_.target = target;
    last_.width = target ? target->width() : 0;
    last_.height = target ? target->height() : 0;
    last_.pictures = std::move(pictures);
    last_.keys = std::move(keys);
    last_.placed = std::move(placed);
    // Keep this frame's commands (the level's vectors are emptied and refilled next frame).
    std::swap(last_.quads, level.quads);
    std::swap(last_.meshes, level.meshes);
    std::swap(last_.order, level.order);
    empty(level);
    drawn_ = last_.order.size();
}

namespace {

// Mixes one 32-bit word into a running hash.
inline uint64_t mix(uint64_t h, uint32_t v) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// A float by value: a zero of either sign hashes alike, as it compares alike.
inline uint64_t mix(uint64_t h, float f) { return mix(h, std::bit_cast<uint32_t>(f + 0.0f)); }

inline uint64_t mix(uint64_t h, Color4B c) {
    return mix(h, uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24);
}

uint64_t keyOf(const QuadCommand& q) {
    uint64_t h = 0x51ED270B27E0C3A1ull;
    for (float f : {q.source.origin.x, q.source.origin.y, q.source.size.width, q.source.size.height, q.size.width,
                    q.size.height, q.transform.a, q.transform.b, q.transform.c, q.transform.d, q.transform.tx,
                    q.transform.ty, q.globalZ})
        h = mix(h, f);
    h = mix(h, q.color);
    return mix(h, uint32_t(q.flipX) | uint32_t(q.flipY) << 1 | uint32_t(q.additive) << 2);
}

// A mesh by a few of its vertices only: a skeleton's has thousands, and a key is only a first
// sieve (a mesh that moves moves those too; equal keys are compared in full).
uint64_t keyOf(const MeshCommand& m) {
    uint64_t h = mix(mix(0x2545F4914F6CDD1Dull, m.globalZ), uint32_t(m.additive));
    h = mix(mix(h, uint32_t(m.vertices.size())), uint32_t(m.indices.size()));
    const size_t n = m.vertices.size();
    for (size_t i : {size_t(0), n / 4, n / 2, 3 * n / 4, n - 1}) {
        if (i >= n) continue;
        const MeshVertex& v = m.vertices[i];
        h = mix(mix(mix(mix(mix(h, v.position.x), v.position.y), v.uv.x), v.uv.y), v.color);
    }
    return h;
}

// A small damage is kept as its boxes; past this many they are gathered on a grid of tiles, so
// that however many particles moved, the rectangles stay few: each costs every command that
// reaches it a step of pixman's clipping (a few ns), so rectangles times commands is bounded.
constexpr size_t kExactBoxes = 16;
constexpr long kRectsTimesCommands = 64 * 1024;

// Each run of set tiles in a row: its first column and its length.
template <class Run>
void runsOf(uint64_t m, Run&& run) {
    while (m) {
        const int c0 = std::countr_zero(m), n = std::countr_one(m >> c0);
        m = c0 + n >= 64 ? 0 : m & ~(((1ull << n) - 1) << c0);
        run(c0, n);
    }
}

// The tiles of a grid of at most 64 a row (one bit each) that boxes touch, and the area of
// those (within the target) as they come: a coarser grid covers only more.
struct Tiles {
    int width, height, tileWide, tileHigh = 16;
    std::vector<uint64_t> mask;
    long area = 0;
    Tiles(int w, int h)
        : width(w), height(h), tileWide(std::max(16, (w + 63) / 64)), mask(size_t((h + 15) / 16), 0) {}
    void add(const DamageBox& b) {
        const int c0 = b.x0 / tileWide, c1 = (b.x1 - 1) / tileWide, last = (width - 1) / tileWide;
        const uint64_t bits = (c1 - c0 >= 63 ? ~0ull : ((1ull << (c1 - c0 + 1)) - 1)) << c0;
        for (int r = b.y0 / tileHigh; r <= (b.y1 - 1) / tileHigh; ++r) {
            const uint64_t fresh = bits & ~mask[size_t(r)];
            if (!fresh) continue;
            mask[size_t(r)] |= fresh;
            long wide = long(std::popcount(fresh)) * tileWide;
            if ((fresh >> last) & 1) wide -= long(last + 1) * tileWide - width;
            area += wide * (std::min(height, (r + 1) * tileHigh) - r * tileHigh);
        }
    }
};

// The tiles made coarser (rows or columns paired) until they take at most `maxRects`
// rectangles: a row's runs, each continued downwards while the rows below are the same.
// Answers the area covered.
long gatherOnTiles(Tiles& tiles, long maxRects, std::vector<DamageBox>& boxes) {
    std::vector<uint64_t>& mask = tiles.mask;
    int& tileWide = tiles.tileWide;
    int& tileHigh = tiles.tileHigh;
    const int width = tiles.width, height = tiles.height;
    for (;;) {
        long rects = 0;
        for (size_t r = 0; r < mask.size(); ++r)
            if (r == 0 || mask[r] != mask[r - 1]) runsOf(mask[r], [&](int, int) { ++rects; });
        if (rects <= maxRects) break;
        if (tileHigh <= tileWide && mask.size() > 1) {
            for (size_t r = 0; r < mask.size(); ++r) mask[r / 2] = (r % 2 ? mask[r / 2] : 0) | mask[r];
            mask.resize((mask.size() + 1) / 2);
            tileHigh *= 2;
        } else {
            for (uint64_t& m : mask) {
                uint64_t paired = 0;
                for (int c = 0; c < 32; ++c) paired |= uint64_t((m >> (2 * c)) & 3 ? 1 : 0) << c;
                m = paired;
            }
            tileWide *= 2;
        }
    }
    boxes.clear();
    long area = 0;
    std::vector<size_t> above;  // the boxes of the row above, by run
    for (size_t r = 0; r < mask.size(); ++r) {
        const int y0 = static_cast<int>(r) * tileHigh, y1 = std::min(height, y0 + tileHigh);
        const bool sameAsAbove = r > 0 && mask[r] == mask[r - 1];
        if (!sameAsAbove) above.clear();
        size_t k = 0;
        runsOf(mask[r], [&](int c0, int n) {
            const int x0 = c0 * tileWide, x1 = std::min(width, (c0 + n) * tileWide);
            area += long(x1 - x0) * (y1 - y0);
            if (sameAsAbove) {
                boxes[above[k++]].y1 = y1;
            } else {
                above.push_back(boxes.size());
                boxes.push_back({x0, y0, x1, y1});
            }
        });
    }
    return area;
}

long areaOf(const DamageBox& b) { return long(b.x1 - b.x0) * (b.y1 - b.y0); }

// Two boxes whose joint box is no larger than the two are one box (a picture moved a little):
// fewer rectangles to clip every command to (a mesh's triangles are cut to each one in turn).
void joinOverlapping(std::vector<DamageBox>& boxes) {
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t a = 0; a < boxes.size() && !joined; ++a)
            for (size_t b = a + 1; b < boxes.size() && !joined; ++b) {
                const DamageBox &p = boxes[a], &q = boxes[b];
                const DamageBox u{std::min(p.x0, q.x0), std::min(p.y0, q.y0), std::max(p.x1, q.x1), std::max(p.y1, q.y1)};
                if (areaOf(u) <= areaOf(p) + areaOf(q)) {
                    boxes[a] = u;
                    boxes.erase(boxes.begin() + static_cast<long>(b));
                    joined = true;
                }
            }
    }
}

// The area the boxes cover together (a moved picture's old and new places overlap).
long areaOf(const std::vector<DamageBox>& boxes) {
    std::vector<pixman_box32_t> rects;
    rects.reserve(boxes.size());
    for (const DamageBox& d : boxes) rects.push_back({d.x0, d.y0, d.x1, d.y1});
    pixman_region32_t region;
    pixman_region32_init_rects(&region, rects.data(), static_cast<int>(rects.size()));
    int n = 0;
    const pixman_box32_t* r = pixman_region32_rectangles(&region, &n);
    long area = 0;
    for (int i = 0; i < n; ++i) area += long(r[i].x2 - r[i].x1) * (r[i].y2 - r[i].y1);
    pixman_region32_fini(&region);
    return area;
}

}  // namespace

std::vector<uint64_t> Renderer::keysOf(const Level& level, const std::vector<uint64_t>& pictures) {
    std::vector<uint64_t> keys;
    keys.reserve(level.order.size());
    for (size_t i = 0; i < level.order.size(); ++i) {
        const Queued& q = level.order[i];
        uint64_t h = q.isMesh ? keyOf(level.meshes[q.index]) : keyOf(level.quads[q.index]);
        h = mix(mix(mix(h, uint32_t(q.isMesh)), uint32_t(pictures[2 * i])), uint32_t(pictures[2 * i] >> 32));
        keys.push_back(mix(mix(h, uint32_t(pictures[2 * i + 1])), uint32_t(pictures[2 * i + 1] >> 32)));
    }
    return keys;
}

bool Renderer::damageSinceLast(const Level& level, const std::vector<uint64_t>& pictures,
                               const std::vector<uint64_t>& keys, std::vector<DamageBox>& out,
                               std::vector<ScaledPlacement>& placed, std::vector<Redraw>& redraw) {
    Framebuffer* target = level.target;
    if (!target || last_.target != target || last_.width != target->width() || last_.height != target->height() ||
        last_.keys.size() != last_.order.size() || last_.placed.size() != last_.order.size())
        return false;
    // The last frame's commands and this one's are matched in drawing order: a walk over both
    // that pairs equal commands and, where they differ, looks a few commands ahead on either side
    // for the nearest equal pair; what it steps over was removed (its old box is damage) or added
    // (its new box is). Outside the damage every pixel is covered by the same unchanged commands
    // in the same order (the matching never crosses), so it keeps the last frame's value.
    // A command also matches one that drew its picture from the same result moved by the same
    // whole pixels over the same pixels, as this one would be drawn (a picture moving by parts
    // of a pixel): its pixels are the same.
    const std::vector<Queued>&was = last_.order, &now = level.order;
    const size_t n = was.size(), m = now.size();
    placed.assign(m, ScaledPlacement{});
    redraw.assign(m, Redraw::Free);
    std::vector<ScaledPlacement> plans(m);
    std::vector<bool> planned(m, false);
    enum Match { kDiffer, kSame, kMoved };
    auto same = [&](size_t i, size_t j) {
        const Queued &p = was[i], &q = now[j];
        if (p.isMesh != q.isMesh || last_.pictures[2 * i] != pictures[2 * j] ||
            last_.pictures[2 * i + 1] != pictures[2 * j + 1])
            return kDiffer;
        if (last_.keys[i] == keys[j] && (q.isMesh ? sameMesh(level.meshes[q.index], last_.meshes[p.index])
                                                  : sameQuad(level.quads[q.index], last_.quads[p.index])))
            return kSame;
        if (!last_.placed[i].result) return kDiffer;
        if (!planned[j]) {
            plans[j] = q.isMesh ? planScaled(*target, level.meshes[q.index], scaled_)
                                : planScaled(*target, level.quads[q.index], scaled_);
            planned[j] = true;
        }
        return plans[j].result && plans[j] == last_.placed[i] ? kMoved : kDiffer;
    };
    const DamageBox whole{0, 0, target->width(), target->height()};
    // Over three fifths of the window, drawing it whole is cheaper: a backdrop that covers the
    // window is then one long copy, while its cut rows cost as much as the whole at 2048 x 1536.
    const long limit = long(whole.x1) * whole.y1 * 3 / 5;
    // Past kExactBoxes the boxes go on tiles too, and the walk ends once those are past the limit.
    Tiles tiles(whole.x1, whole.y1);
    auto damage = [&](DamageBox b) {
        if (b.empty()) return true;
        out.push_back(b);
        if (out.size() == kExactBoxes + 1)
            for (const DamageBox& d : out) tiles.add(d);
        else if (out.size() > kExactBoxes)
            tiles.add(b);
        return long(b.x1 - b.x0) * (b.y1 - b.y0) <= limit && tiles.area <= limit;
    };
    auto removed = [&](size_t i) { return damage(was[i].isMesh ? meshBounds(*target, last_.meshes[was[i].index])
                                                               : quadBounds(*target, last_.quads[was[i].index])); };
    auto added = [&](size_t j) { return damage(now[j].isMesh ? meshBounds(*target, level.meshes[now[j].index])
                                                             : quadBounds(*target, level.quads[now[j].index])); };
    // Looked ahead: a few steps on both sides at once, further on one side (a burst of particles
    // born or gone), 44 + 48 key compares. Particles that all move match nothing, so along a run
    // of misses of one picture only every eighth looks that far, the others two steps (5
    // compares); a miss between different pictures (the walk out of step) always looks far.
    constexpr size_t kAhead = 8, kAheadOneSide = 32, kNear = 2, kFarEvery = 8;
    size_t i = 0, j = 0, misses = 0;
    while (i < n && j < m) {
        if (const Match match = same(i, j); match != kDiffer) {
            // It shows as the last frame drew it; one drawn from a result of another phase that
            // has stopped is drawn again, exactly where it is.
            placed[j] = last_.placed[i];
            redraw[j] = match == kMoved ? Redraw::Pinned : Redraw::Unshifted;
            if (match == kSame && placed[j].shifted()) {
                placed[j] = {};
                redraw[j] = Redraw::Free;
                if (!added(j)) return false;
            }
            ++i, ++j;
            misses = 0;
            continue;
        }
        const bool far = misses++ % kFarEvery == 0 || was[i].isMesh != now[j].isMesh ||
                         last_.pictures[2 * i] != pictures[2 * j];
        size_t skipWas = 1, skipNow = 1;  // none found: both changed
        bool found = false;
        for (size_t s = 1; s <= (far ? kAhead : kNear) && !found; ++s)
            for (size_t a = 0; a <= s && !found; ++a)
                if (i + a < n && j + s - a < m && same(i + a, j + s - a)) {
                    skipWas = a, skipNow = s - a;
                    found = true;
                }
        for (size_t s = kAhead + 1; far && s <= kAheadOneSide && !found; ++s)
            if (j + s < m && same(i, j + s)) {
                skipWas = 0, skipNow = s;
                found = true;
            } else if (i + s < n && same(i + s, j)) {
                skipWas = s, skipNow = 0;
                found = true;
            }
        for (; skipWas > 0; --skipWas, ++i)
            if (!removed(i)) return false;
        for (; skipNow > 0; --skipNow, ++j)
            if (!added(j)) return false;
    }
    for (; i < n; ++i)
        if (!removed(i)) return false;
    for (; j < m; ++j)
        if (!added(j)) return false;
    const long maxRects = std::max(long(kExactBoxes), kRectsTimesCommands / long(std::max<size_t>(m, 1)));
    if (out.size() <= kExactBoxes) joinOverlapping(out);
    const long area = out.size() > kExactBoxes ? gatherOnTiles(tiles, maxRects, out) : areaOf(out);
    return area <= limit;
}

void Renderer::dropCaches() {
    scaled_.clear();
    last_ = Drawn{};
    wholeFrames_ = 0;
    lastSink_ = nullptr;
    lastSunk_ = Drawn{};
}

}  // namespace qe
