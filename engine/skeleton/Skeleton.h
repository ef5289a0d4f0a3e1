// A posed instance of skeleton data: bones with local and world transforms, slots with their
// colour and attachment, the draw order, the current skin and the skeleton's own flips.
#pragma once
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "skeleton/SkeletonData.h"

namespace qe {

// World transforms map bone space into skeleton space:
// (x, y) -> (a x + b y + worldX, c x + d y + worldY). Angles are degrees, counter-clockwise.
class Bone {
public:
    Bone(const BoneData& data, Bone* parent) : data_(&data), parent_(parent) { setToSetupPose(); }
    const BoneData& getData() const { return *data_; }
    const std::string& getName() const { return data_->name; }
    Bone* getParent() const { return parent_; }

    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    float getRotation() const { return rotation; }  // local
    float getWorldX() const { return worldX; }
    float getWorldY() const { return worldY; }
    float getWorldRotationX() const;
    float getWorldScaleX() const;
    float getWorldScaleY() const;
    Vec2 localToWorld(Vec2 p) const { return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY}; }

    void setToSetupPose();
    void updateWorldTransform(bool flipX, bool flipY, float skeletonX, float skeletonY);

private:
    const BoneData* data_;
    Bone* parent_;
};

class Slot {
public:
    Slot(const SlotData& data, Bone& bone) : data_(&data), bone_(&bone) { color = data.color; }
    const SlotData& getData() const { return *data_; }
    const std::string& getName() const { return data_->name; }
    Bone& getBone() const { return *bone_; }
    const Attachment* getAttachment() const { return attachment_; }
    void setAttachment(const Attachment* attachment) { attachment_ = attachment; }

    Color4F color;

private:
    const SlotData* data_;
    Bone* bone_;
    const Attachment* attachment_ = nullptr;
};

class Skeleton {
public:
    explicit Skeleton(SkeletonData* data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    SkeletonData& getData() const { return *data_; }
    std::vector<Bone>& getBones() { return bones_; }
    std::vector<Slot>& getSlots() { return slots_; }
    const std::vector<Slot>& getSlots() const { return slots_; }
    const std::vector<Slot*>& getDrawOrder() const { return drawOrder_; }

    Bone* findBone(const std::string& name);
    Slot* findSlot(const std::string& name);
    int findSlotIndex(const std::string& name) const;

    const Skin* getSkin() const { return skin_; }
    // Switches skin: slots showing an attachment of the old skin take the new skin's attachment
    // of the same name; without an old skin, slots take the new skin's setup attachments.
    void setSkin(const Skin* skin);
    // The current skin's attachment, else the default skin's; null when neither has one.
    const Attachment* getAttachment(int slot, const std::string& name) const;
    // False when the slot is unknown or (for a non-empty name) no skin has the attachment.
    bool setAttachment(const std::string& slot, const std::string& name);

    void setToSetupPose() { setBonesToSetupPose(); setSlotsToSetupPose(); }
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    void updateWorldTransform();

    bool flipX = false, flipY = false;
    float x = 0, y = 0;
    Color4F color{1, 1, 1, 1};

    // Skeleton-space positions of a slot's attachment: 4 corners for a region (bottom-left,
    // top-left, top-right, bottom-right), one per vertex for a mesh. Empty for anything else.
    void computeWorldVertices(const Slot& slot, std::vector<Vec2>& out) const;
    // Smallest rectangle around every drawable attachment; false when there is none.
    bool getBounds(Rect& bounds) const;

private:
    RefPtr<SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<Slot*> drawOrder_;
    const Skin* skin_ = nullptr;
};

// Page-pixel texture coordinates of an attachment's vertices, in computeWorldVertices' order.
void computeAttachmentUVs(const Attachment& attachment, std::vector<Vec2>& out);

}  // namespace qe
