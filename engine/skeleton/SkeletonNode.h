// The skeletal-animation node: a skeleton posed by an animation state, drawn as textured
// meshes. Its local space is the skeleton's space (the root sits at the node's origin).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "render/Renderer.h"
#include "scene/Node.h"
#include "skeleton/AnimationState.h"
#include "skeleton/Skeleton.h"

namespace qe {

class SkeletonNode : public Node {
public:
    // A missing or malformed file logs one line and gives an empty skeleton: it draws nothing
    // and every look-up answers null or false.
    static SkeletonNode* create(const std::string& jsonFile, const std::string& atlasFile, float scale = 1);
    static SkeletonNode* create(const std::string& jsonFile, Atlas* atlas, float scale = 1);
    static SkeletonNode* create(SkeletonData* data);
    bool init() override { return true; }
    bool init(const std::string& jsonFile, const std::string& atlasFile, float scale);
    bool init(const std::string& jsonFile, Atlas* atlas, float scale);
    bool init(SkeletonData* data);

    bool hasSkeleton() const { return skeleton_ != nullptr; }
    SkeletonData* getSkeletonData() const { return data_.get(); }
    Skeleton* getSkeleton() const { return skeleton_.get(); }
    AnimationState* getState() const { return state_.get(); }

    // Skins and attachments.
    bool setSkin(const std::string& name);
    const Skin* getSkin() const { return skeleton_ ? skeleton_->getSkin() : nullptr; }
    const Skin* findSkin(const std::string& name) const;
    // The attachment that skin `skin` holds for a slot under a name; null when it has none.
    const Attachment* getSkinAttachment(const std::string& skin, const std::string& slot,
                                        const std::string& name) const;
    // The attachment the current (else the default) skin holds for a slot under a name.
    const Attachment* getAttachment(const std::string& slot, const std::string& name) const;
    // Shows an attachment of the skeleton's skins in a slot ("" empties the slot).
    bool setAttachment(const std::string& slot, const std::string& name);

    Slot* findSlot(const std::string& name) const;
    Bone* findBone(const std::string& name) const;
    // A bone's world position (skeleton space, which is this node's space) in world space.
    Vec2 convertBoneToWorldSpace(const Bone* bone) const;

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    // The skeleton mirrors itself about its root; the node's own scale is untouched.
    bool isFlippedX() const { return skeleton_ && skeleton_->flipX; }
    bool isFlippedY() const { return skeleton_ && skeleton_->flipY; }
    void setFlippedX(bool flip);
    void setFlippedY(bool flip);

    // Animation tracks (see AnimationState for the order of listener calls).
    bool setAnimation(int track, const std::string& name, bool loop);
    bool addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    void clearTracks();
    void clearTrack(int track = 0);
    const Animation* getCurrentAnimation(int track = 0) const;
    const Animation* findAnimation(const std::string& name) const;
    void setStartListener(AnimationState::Listener listener);
    void setCompleteListener(AnimationState::Listener listener);
    void setEndListener(AnimationState::Listener listener);
    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }

    // Advances the tracks, poses the skeleton and recomputes world transforms. Runs every
    // frame while the node is on the stage.
    void update(float dt) override;
    // Recomputes world transforms after bones or flips were changed by hand.
    void updateWorldTransform();

    void onEnter() override;
    // The current pose's bounds in the parent's space.
    Rect getBoundingBox() const override;
    // The current pose's bounds in the skeleton's space (zero when nothing draws).
    Rect getSkeletonBounds() const;

    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) override;
    // The meshes draw() queues, built for a transform and an opacity.
    void buildMeshes(const AffineTransform& toWorld, uint8_t opacity, std::vector<MeshCommand>& out) const;

private:
    bool fail(const std::string& line);

    RefPtr<SkeletonData> data_;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    float timeScale_ = 1;
};

}  // namespace qe
