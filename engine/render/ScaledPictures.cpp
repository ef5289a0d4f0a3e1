#include "render/ScaledPictures.h"

#include <algorithm>

namespace qe {

size_t ScaledPictures::KeyHash::operator()(const Key& k) const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(k.identity);
    mix(k.revision);
    mix((uint64_t(uint32_t(k.sx0)) << 32) | uint32_t(k.sy0));
    mix((uint64_t(uint32_t(k.sx1)) << 32) | uint32_t(k.sy1));
    mix((uint64_t(uint32_t(k.width)) << 32) | uint32_t(k.height));
    mix(uint64_t(k.stepU));
    mix(uint64_t(k.stepV));
    mix(uint64_t(k.startU));
    mix(uint64_t(k.startV));
    return static_cast<size_t>(h);
}

ScaledPictures::Picture* ScaledPictures::find(const Key& key, bool& fresh) {
    fresh = false;
    auto it = pictures_.find(key);
    if (it != pictures_.end()) {
        it->second.lastUse = frame_;
        ++hits_;
        return &it->second;
    }
    const size_t need = size_t(key.width) * size_t(key.height) * sizeof(uint32_t);
    if (need == 0 || need > budget_ / 2) return nullptr;
    auto [seen, first] = seen_.try_emplace(key, frame_);
    if (first) return nullptr;
    seen_.erase(seen);
    // A picture changed since its older results were made: those will not be drawn again.
    for (auto old = pictures_.begin(); old != pictures_.end();) {
        if (old->first.identity == key.identity && old->first.revision != key.revision) {
            bytes_ -= old->second.pixels.size() * sizeof(uint32_t);
            old = pictures_.erase(old);
        } else {
            ++old;
        }
    }
    evictTo(budget_ - need);
    Picture& p = pictures_[key];
    p.width = key.width;
    p.height = key.height;
    p.pixels.resize(need / sizeof(uint32_t));
    p.lastUse = frame_;
    bytes_ += need;
    ++made_;
    fresh = true;
    return &p;
}

void ScaledPictures::discard(const Key& key) {
    auto it = pictures_.find(key);
    if (it == pictures_.end()) return;
    bytes_ -= it->second.pixels.size() * sizeof(uint32_t);
    pictures_.erase(it);
}

void ScaledPictures::endFrame() {
    // A draw seen in this frame may still be seen in the next; older ones are gone.
    std::erase_if(seen_, [this](const auto& entry) { return entry.second + 1 < frame_; });
    ++frame_;
}

void ScaledPictures::clear() {
    pictures_.clear();
    seen_.clear();
    bytes_ = 0;
}

void ScaledPictures::setBudget(size_t bytes) {
    budget_ = bytes;
    evictTo(budget_);
}

void ScaledPictures::evictTo(size_t bytes) {
    while (bytes_ > bytes && !pictures_.empty()) {
        auto oldest = std::min_element(pictures_.begin(), pictures_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        bytes_ -= oldest->second.pixels.size() * sizeof(uint32_t);
        pictures_.erase(oldest);
    }
}

}  // namespace qe
