#include "render/ScaledPictures.h"

#include <algorithm>
#include <cmath>

namespace qe {
namespace {

constexpr uint64_t kNever = ~uint64_t(0) - 1;  // a frame never seen (+ 1 is no frame either)
// What a vast moving picture's result keeps past the target's edges (a street is a few screens).
constexpr int kMargin = 128;

// pixman's 16.16 fixed point.
int64_t fixed(double a) { return static_cast<int64_t>(std::llround(std::clamp(a, -1e12, 1e12) * 65536.0)); }

uint64_t mixed(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }

}  // namespace

size_t ScaledPictures::KeyHash::operator()(const Key& k) const {
    uint64_t h = 1469598103934665603ull;
    h = mixed(h, k.identity);
    h = mixed(h, k.revision);
    h = mixed(h, (uint64_t(uint32_t(k.sx0)) << 32) | uint32_t(k.sy0));
    h = mixed(h, (uint64_t(uint32_t(k.sx1)) << 32) | uint32_t(k.sy1));
    h = mixed(h, uint64_t(k.stepU));
    h = mixed(h, uint64_t(k.stepV));
    return static_cast<size_t>(h);
}

size_t ScaledPictures::PhaseHash::operator()(const Phase& p) const {
    uint64_t h = KeyHash{}(p.key);
    h = mixed(h, uint64_t(p.originU));
    h = mixed(h, uint64_t(p.originV));
    return static_cast<size_t>(h);
}

ScaledPictures::Found ScaledPictures::find(const Draw& draw, const Rect& needed, uint64_t pinned) {
    return look(draw, needed, pinned, true);
}

ScaledPictures::Found ScaledPictures::plan(const Draw& draw, const Rect& needed) {
    return look(draw, needed, 0, false);
}

ScaledPictures::Found ScaledPictures::look(const Draw& draw, const Rect& needed, uint64_t pinned, bool mayMake) {
    if (needed.empty() || draw.scaleU == 0 || draw.scaleV == 0) return {};
    looked_ = true;
    // Seen in the frame before, not only earlier in this one: a frame also drawn into a picture
    // of the window (a photo's capture) draws the same things twice.
    auto seenBefore = [this](auto& seen, const auto& what) {
        auto [it, first] = seen.try_emplace(what, Seen{frame_, kNever});
        if (!first && it->second.last != frame_) it->second = Seen{frame_, it->second.last};
        return it->second.before + 1 == frame_;
    };
    // Whether a draw at this scale came in the frame before (it moves if not at this phase).
    const bool known = seenBefore(seenKeys_, draw.key);
    // A result of any phase serves when whole pixels move it onto the draw's samples or near them.
    Picture* nearest = nullptr;
    int nearestDx = 0, nearestDy = 0;
    double nearestOff = 1;
    // A draw from a result counts when it is drawn, not when it is planned.
    auto use = [this, mayMake](Picture& p, int dx, int dy, bool exact, const Rect& box) {
        p.lastUse = frame_;
        if (mayMake) {
            ++hits_;
            if (!exact) ++shifted_;
        }
        return Found{&p, dx, dy, false, exact, box};
    };
    Rect nearestBox;
    if (auto it = pictures_.find(draw.key); it != pictures_.end()) {
        for (Picture& p : it->second) {
            // Its pixel X - dx samples what the draw's pixel X does, dx = (its origin - ours) / scale.
            const double fu = (p.originU - draw.originU) / draw.scaleU, fv = (p.originV - draw.originV) / draw.scaleV;
            if (!(std::fabs(fu) < 1e8 && std::fabs(fv) < 1e8)) continue;
            const int dx = static_cast<int>(std::lround(fu)), dy = static_cast<int>(std::lround(fv));
            // The same texel positions as far as pixman's fixed point tells them apart.
            const double offU = p.originU - draw.originU - draw.scaleU * dx;
            const double offV = p.originV - draw.originV - draw.scaleV * dy;
            const bool exact = std::fabs(offU) * 65536 < 0.5 && std::fabs(offV) * 65536 < 0.5;
            const Rect& c = draw.clip;
            const Rect box = exact ? needed
                                   : Rect{std::max(c.x0, p.whole.x0 + dx), std::max(c.y0, p.whole.y0 + dy),
                                          std::min(c.x1, p.whole.x1 + dx), std::min(c.y1, p.whole.y1 + dy)};
            const Rect read{box.x0 - dx, box.y0 - dy, box.x1 - dx, box.y1 - dy};
            if (!box.empty() && !Rect{p.x0, p.y0, p.x0 + p.width, p.y0 + p.height}.contains(read)) continue;
            if (exact || (pinned && p.serial == pinned)) return use(p, dx, dy, exact, box);
            const double off = std::max(std::fabs(fu - dx), std::fabs(fv - dy));
            if (off < nearestOff && draw.shiftable)
                nearest = &p, nearestDx = dx, nearestDy = dy, nearestOff = off, nearestBox = box;
        }
    }
    const bool still = seenBefore(seenPhases_, Phase{draw.key, fixed(draw.originU), fixed(draw.originV)});
    if (still) {
        // Drawn here the frame before: a result of its own phase, of what it covers on the target.
        if (!mayMake) return {};
        Picture* p = make(draw.key, draw, draw.visible);
        return p ? Found{p, 0, 0, true, true, needed} : Found{};
    }
    if (!known || !draw.shiftable) return {};
    // Moving at a scale seen the frame before.
    if (nearest) return use(*nearest, nearestDx, nearestDy, false, nearestBox);
    if (!mayMake) return {};
    // All of it and a pixel around (a shifted copy may start a pixel early or end a pixel late),
    // within the window; too large for the budget, what is on the target and a margin around.
    const Rect& w = draw.whole;
    auto around = [&w](const Rect& r) {
        return Rect{std::max(w.x0 - 1, r.x0), std::max(w.y0 - 1, r.y0), std::min(w.x1 + 1, r.x1), std::min(w.y1 + 1, r.y1)};
    };
    Rect covered = around(draw.window);
    auto bytes = [](const Rect& r) { return size_t(r.x1 - r.x0) * size_t(r.y1 - r.y0) * sizeof(uint32_t); };
    if (bytes(covered) > budget_ / 2) {
        const Rect& v = draw.visible;
        covered = around(Rect{v.x0 - kMargin, v.y0 - kMargin, v.x1 + kMargin, v.y1 + kMargin});
    }
    if (covered.empty() || !covered.contains(needed)) return {};
    Picture* p = make(draw.key, draw, covered);
    return p ? Found{p, 0, 0, true, true, needed} : Found{};
}

ScaledPictures::Picture* ScaledPictures::make(const Key& key, const Draw& draw, const Rect& covered) {
    if (covered.empty()) return nullptr;
    const size_t need = size_t(covered.x1 - covered.x0) * size_t(covered.y1 - covered.y0) * sizeof(uint32_t);
    if (need > budget_ / 2) return nullptr;
    // A picture changed since its older results were made: those will not be drawn again.
    auto [revision, first] = revisions_.try_emplace(key.identity, key.revision);
    const bool changed = !first && revision->second != key.revision;
    revision->second = key.revision;
    for (auto it = pictures_.begin(); changed && it != pictures_.end();) {
        if (it->first.identity == key.identity && it->first.revision != key.revision) {
            for (const Picture& p : it->second) bytes_ -= p.byteSize();
            count_ -= it->second.size();
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
    // Results drawn or planned in this frame stay (a frame that needs more than the budget draws
    // the rest directly rather than making results it lets go again at once).
    evictTo(budget_ - need, true);
    if (bytes_ + need > budget_) return nullptr;
    Picture& p = pictures_[key].emplace_back();
    p.serial = ++serials_;
    p.width = covered.x1 - covered.x0;
    p.height = covered.y1 - covered.y0;
    p.x0 = covered.x0;
    p.y0 = covered.y0;
    p.whole = draw.whole;
    p.originU = draw.originU;
    p.originV = draw.originV;
    // Filled by the caller at once: not cleared first.
    p.pixels = std::make_unique_for_overwrite<uint32_t[]>(need / sizeof(uint32_t));
    p.lastUse = frame_;
    bytes_ += need;
    ++count_;
    ++made_;
    return &p;
}

void ScaledPictures::discard(const Picture* picture) {
    for (auto it = pictures_.begin(); it != pictures_.end(); ++it) {
        auto& list = it->second;
        for (size_t i = 0; i < list.size(); ++i) {
            if (&list[i] != picture) continue;
            bytes_ -= list[i].byteSize();
            --count_;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            if (list.empty()) pictures_.erase(it);
            return;
        }
    }
}

void ScaledPictures::endFrame() {
    // A frame that drew nothing scaled (not drawn again, or drawn again for the same commands)
    // does not count: "the frame before" is the last one that drew.
    if (!looked_) return;
    looked_ = false;
    // A draw seen in this frame may still be seen in the next; older ones are gone.
    auto old = [this](const auto& entry) { return entry.second.last + 1 < frame_; };
    std::erase_if(seenKeys_, old);
    std::erase_if(seenPhases_, old);
    ++frame_;
}

void ScaledPictures::clear() {
    pictures_.clear();
    revisions_.clear();
    seenKeys_.clear();
    seenPhases_.clear();
    bytes_ = 0;
    count_ = 0;
}

void ScaledPictures::setBudget(size_t bytes) {
    budget_ = bytes;
    evictTo(budget_, false);
}

void ScaledPictures::evictTo(size_t bytes, bool sparingThisFrame) {
    while (bytes_ > bytes && !pictures_.empty()) {
        auto oldestList = pictures_.end();
        size_t oldest = 0;
        for (auto it = pictures_.begin(); it != pictures_.end(); ++it)
            for (size_t i = 0; i < it->second.size(); ++i) {
                if (sparingThisFrame && it->second[i].lastUse == frame_) continue;
                if (oldestList == pictures_.end() || it->second[i].lastUse < oldestList->second[oldest].lastUse)
                    oldestList = it, oldest = i;
            }
        if (oldestList == pictures_.end()) return;
        auto& list = oldestList->second;
        bytes_ -= list[oldest].byteSize();
        --count_;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(oldest));
        if (list.empty()) pictures_.erase(oldestList);
    }
}

}  // namespace qe
