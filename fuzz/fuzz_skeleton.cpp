// Fuzzes the skeleton JSON reader and then poses what it read: every skin, every animation at a
// few times, world transforms and attachment vertices.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Log.h"
#include "skeleton/AnimationState.h"
#include "skeleton/Skeleton.h"

#include "Structured.h"

namespace {

// The atlas is built on the first call and shared by all later inputs; it is never freed. It gives
// the inputs two regions to name: "body", stored upright, and "arm", stored rotated.
qe::Atlas* atlas() {
    static qe::Atlas* shared = [] {
        auto* a = new qe::Atlas();
        a->parse("\np.png\nsize: 64,64\nbody\n  xy: 0, 0\n  size: 16, 16\narm\n  rotate: true\n  xy: 16, 0\n  size: 8, 16\n");
        return a;
    }();
    return shared;
}

}  // namespace

QE_FUZZ_MUTATE_AS(Json)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // Inputs above 1,048,576 bytes are skipped.
    if (size > (1u << 20)) return 0;
    qe::Log::setEcho(false);
    qe::Log::clear();
    qe::RefPtr<qe::SkeletonData> data(new qe::SkeletonData());
    data->release();  // the handle holds the only reference
    std::string error;
    if (!data->parseJson(std::string(reinterpret_cast<const char*>(bytes), size), atlas(), 1.5f, &error)) return 0;

    qe::Skeleton skeleton(data.get());
    qe::AnimationState state(data.get());
    std::vector<qe::Vec2> vertices;
    // World transforms come first because the slot vertices and the bounds are worked out from the
    // posed bones. The vertex buffer is reused from slot to slot.
    auto pose = [&] {
        skeleton.updateWorldTransform();
        for (const qe::Slot& slot : skeleton.getSlots()) skeleton.computeWorldVertices(slot, vertices);
        qe::Rect bounds;
        skeleton.getBounds(bounds);
    };
    for (const auto& skin : data->skins) {
        skeleton.setSkin(skin.get());
        // Follows setSkin so that the slots are reset with the new skin already in place.
        skeleton.setSlotsToSetupPose();
        pose();
    }
    skeleton.flipX = true;
    int track = 0;
    for (const qe::Animation& animation : data->animations) {
        // Tracks 0 to 2 are used in turn, so the fourth animation (index 3) lands on track 0
        // again, unlooped where the first one looped. The entry queued behind it has a negative
        // delay.
        state.setAnimation(track % 3, animation.name, track % 2 == 0);
        state.addAnimation(track % 3, animation.name, false, -0.1f);
        ++track;
        // The steps add up: poses are taken at about 0, 0.1, 0.8 and 3.8 seconds after the
        // animation was set.
        for (float dt : {0.0f, 0.1f, 0.7f, 3.0f}) {
            state.update(dt);
            state.apply(skeleton);
            pose();
        }
    }
    // Applying after the clear covers a state that has no tracks left.
    state.clearTracks();
    state.apply(skeleton);
    pose();
    return 0;
}
