// Animations: keyed timelines on bones (rotate, translate, scale, shear) and slots (attachment,
// colour), eased linearly, stepped or along a Bezier curve between keys; and skin look-ups.
#include <algorithm>
#include <cmath>

#include "skeleton/Skeleton.h"

namespace qe {

// ---- skins ------------------------------------------------------------------------------

const Attachment* Skin::getAttachment(int slot, const std::string& name) const {
    auto it = index_.find({slot, name});
    return it == index_.end() ? nullptr : entries_[it->second].attachment.get();
}

void Skin::addAttachment(int slot, const std::string& name, std::unique_ptr<Attachment> attachment) {
    // The index offered is the place a new entry would take. For a slot and name already present,
    // emplace keeps the old index, and the attachment is replaced there without moving other
    // entries.
    auto [it, inserted] = index_.emplace(std::make_pair(slot, name), entries_.size());
    if (inserted)
        entries_.push_back({slot, name, std::move(attachment)});
    else
        entries_[it->second].attachment = std::move(attachment);
}

// ---- curves -----------------------------------------------------------------------------

float Curve::apply(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (kind) {
    case Kind::Linear: return t;
    // The first key's value holds for the whole interval and jumps only at its end.
    case Kind::Stepped: return t >= 1 ? 1.0f : 0.0f;
    case Kind::Bezier: break;
    }
    // The curve runs from (0, 0) to (1, 1) through the two control points; find the parameter
    // whose x is t (x grows with the parameter for control x in 0..1), then answer its y.
    auto bezier = [](float p1, float p2, float s) {
        float u = 1 - s;
        // The end points are 0 and 1, so the first term of the cubic drops out and the last is s
        // cubed.
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    float lo = 0, hi = 1, s = t;
    // Thirty halvings narrow the interval to about a billionth. With control points (0, 0) and (1,
    // 0), t = 0.5 finds s = 0.5, and the answer is 0.125.
    for (int i = 0; i < 30; ++i) {
        s = (lo + hi) / 2;
        if (bezier(cx1, cx2, s) < t) lo = s; else hi = s;
    }
    return bezier(cy1, cy2, s);
}

// ---- timelines --------------------------------------------------------------------------

int Timeline::stride() const {
    switch (type) {
    case Type::Rotate: return 1;
    case Type::Color: return 4;
    case Type::Attachment: return 0;
    default: return 2;
    }
}

namespace {

// Index of the last key at or before `time` (the caller checked time >= times[0]).
size_t keyAt(const std::vector<float>& times, float time) {
    // upper_bound gives the first key after `time`, so the one before it is wanted: for keys at 0,
    // 1, 2 and time 1 it gives 2, hence key 1. Of several keys at one time the last is taken. A
    // time before the first key would wrap below zero.
    return static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
}

// Interpolated values at `time` into out[0..stride).
void sample(const Timeline& timeline, float time, float* out) {
    const int n = timeline.stride();
    size_t key = keyAt(timeline.times, time);
    // Values are packed, stride() floats to a key: key 2 of a colour timeline starts at values[8].
    const float* a = &timeline.values[key * n];
    // After the last key its values are held.
    if (key + 1 >= timeline.times.size()) {
        std::copy(a, a + n, out);
        return;
    }
    const float* b = a + n;
    float t0 = timeline.times[key], t1 = timeline.times[key + 1];
    float percent = t1 > t0 ? timeline.curves[key].apply((time - t0) / (t1 - t0)) : 1.0f;
    if (timeline.type == Timeline::Type::Rotate) {
        // The shorter way round between the two keys.
        float delta = std::remainder(b[0] - a[0], 360.0f);
        // From 350 to 10 degrees the delta is 20, not -340, so halfway gives 360, the same
        // direction as 0.
        out[0] = a[0] + delta * percent;
        return;
    }
    for (int i = 0; i < n; ++i) out[i] = a[i] + (b[i] - a[i]) * percent;
}

// Writes one timeline's state at `time` into its slot or bone. Bone keys are relative to the setup
// pose: rotation, translation and shear are added to it, scale multiplies it. Before the first key
// a bone channel returns to its setup value, while a slot is left untouched.
void applyTimeline(const Timeline& timeline, Skeleton& skeleton, float time) {
    if (timeline.times.empty()) return;
    const bool before = time < timeline.times[0];
    if (timeline.type == Timeline::Type::Attachment || timeline.type == Timeline::Type::Color) {
        if (before) return;
        Slot& slot = skeleton.getSlots()[timeline.target];
        if (timeline.type == Timeline::Type::Attachment) {
            const auto& name = timeline.names[keyAt(timeline.times, time)];
            // A key without a name clears the slot's attachment.
            slot.setAttachment(name ? skeleton.getAttachment(timeline.target, *name) : nullptr);
        } else {
            float c[4];
            sample(timeline, time, c);
            slot.color = {c[0], c[1], c[2], c[3]};
        }
        return;
    }
    Bone& bone = skeleton.getBones()[timeline.target];
    const BoneData& setup = bone.getData();
    float v[2] = {0, 0};
    if (!before) sample(timeline, time, v);
    switch (timeline.type) {
    case Timeline::Type::Rotate: bone.rotation = setup.rotation + (before ? 0 : v[0]); break;
    case Timeline::Type::Translate:
        bone.x = setup.x + v[0];
        bone.y = setup.y + v[1];
        break;
    case Timeline::Type::Scale:
        // The zeros left in v before the first key are neutral for the added channels, but scale
        // needs 1.
        bone.scaleX = setup.scaleX * (before ? 1 : v[0]);
        bone.scaleY = setup.scaleY * (before ? 1 : v[1]);
        break;
    case Timeline::Type::Shear:
        bone.shearX = setup.shearX + v[0];
        bone.shearY = setup.shearY + v[1];
        break;
    default: break;
    }
}

}  // namespace

void Animation::apply(Skeleton& skeleton, float time) const {
    // Timelines run in stored order, so of two that key the same channel of a bone the later one
    // wins.
    for (const Timeline& timeline : timelines) applyTimeline(timeline, skeleton, time);
}

// Puts back only the bone channels this animation keys, leaving other channels to whatever else
// set them. Slot attachments and colours stay as last applied.
void Animation::resetBones(Skeleton& skeleton) const {
    for (const Timeline& timeline : timelines) {
        if (!timeline.affectsBone()) continue;
        Bone& bone = skeleton.getBones()[timeline.target];
        const BoneData& setup = bone.getData();
        switch (timeline.type) {
        case Timeline::Type::Rotate: bone.rotation = setup.rotation; break;
        case Timeline::Type::Translate: bone.x = setup.x, bone.y = setup.y; break;
        case Timeline::Type::Scale: bone.scaleX = setup.scaleX, bone.scaleY = setup.scaleY; break;
        case Timeline::Type::Shear: bone.shearX = setup.shearX, bone.shearY = setup.shearY; break;
        default: break;
        }
    }
}

}  // namespace qe
