// Posing: bone world transforms (with the inherit modes and the skeleton's flips), skins,
// attachments and the skeleton-space vertices of region and mesh attachments.
#include "skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace qe {
namespace {

constexpr float kRadToDeg = 180.0f / 3.14159265358979f;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// A whole number of quarter turns in d degrees, 0 to 3; -1 when d is none.
int quarterTurns(float d) {
    const double turns = std::fmod(static_cast<double>(d), 360.0) / 90.0;
    return turns == std::floor(turns) ? (static_cast<int>(turns) % 4 + 4) % 4 : -1;
}
// Exact at whole quarter turns (a bone's Y axis is its X axis turned by 90): float's cos(90)
// is -4.4e-8, enough to shear an unturned picture off the pixel grid, and such a picture is
// drawn as a turned one each frame instead of a plain scaled rectangle.
float sinDeg(float d) {
    static const float kSin[4] = {0, 1, 0, -1};
    const int q = quarterTurns(d);
    return q >= 0 ? kSin[q] : static_cast<float>(std::sin(d * kDegToRad));
}
float cosDeg(float d) {
    static const float kCos[4] = {1, 0, -1, 0};
    const int q = quarterTurns(d);
    return q >= 0 ? kCos[q] : static_cast<float>(std::cos(d * kDegToRad));
}

}  // namespace

// ---- bones ------------------------------------------------------------------------------

float Bone::getWorldRotationX() const { return std::atan2(c, a) * kRadToDeg; }
// Length of the bone's x axis in skeleton space, so the result is not negative even for a mirrored
// bone. With a = 0 and c = 2 the scale is 2 and getWorldRotationX gives 90.
float Bone::getWorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::getWorldScaleY() const { return std::sqrt(b * b + d * d); }

// Resets local values alone; the world matrix keeps its old pose until the next
// updateWorldTransform.
void Bone::setToSetupPose() {
    x = data_->x, y = data_->y, rotation = data_->rotation;
    scaleX = data_->scaleX, scaleY = data_->scaleY, shearX = data_->shearX, shearY = data_->shearY;
}

// The parent's world values must already be up to date. The local matrix has the x axis at
// rotation + shearX and the y axis at rotation + 90 + shearY, each multiplied by its scale.
// Rotation 90 with scaleX 2 and scaleY 1 gives la = 0, lc = 2, lb = -1, ld = 0.
void Bone::updateWorldTransform(bool flipX, bool flipY, float skeletonX, float skeletonY) {
    const float fx = flipX ? -1.0f : 1.0f, fy = flipY ? -1.0f : 1.0f;
    const float rotationY = rotation + 90 + shearY;
    const float la = cosDeg(rotation + shearX) * scaleX, lb = cosDeg(rotationY) * scaleY;
    const float lc = sinDeg(rotation + shearX) * scaleX, ld = sinDeg(rotationY) * scaleY;
    if (!parent_) {
        // The flips mirror the whole skeleton about its origin.
        a = la * fx, b = lb * fx, c = lc * fy, d = ld * fy;
        worldX = x * fx + skeletonX;
        worldY = y * fy + skeletonY;
        return;
    }
    const Bone& p = *parent_;
    // The position goes through the parent's full matrix in each mode, so the modes below differ
    // in the axes a, b, c and d and not in where the bone sits.
    worldX = p.a * x + p.b * y + p.worldX;
    worldY = p.c * x + p.d * y + p.worldY;
    switch (data_->transform) {
    case TransformMode::Normal:
        // Plain matrix product of parent and local. The flips are not applied again, because the
        // parent's matrix already carries them down from the root.
        a = p.a * la + p.b * lc, b = p.a * lb + p.b * ld;
        c = p.c * la + p.d * lc, d = p.c * lb + p.d * ld;
        return;
    case TransformMode::OnlyTranslation:
        // The parent's matrix is left out here, so the flips it carries have to be applied
        // directly.
        a = la * fx, b = lb * fx, c = lc * fy, d = ld * fy;
        return;
    case TransformMode::NoRotationOrReflection: {
        // Keep the parent's scale, drop its rotation and mirroring (the flips still apply).
        const float sx = p.getWorldScaleX(), sy = p.getWorldScaleY();
        a = la * sx * fx, b = lb * sx * fx, c = lc * sy * fy, d = ld * sy * fy;
        return;
    }
    case TransformMode::NoScale:
    case TransformMode::NoScaleOrReflection: {
        // Keep the parent's rotation, drop its scale.
        const float pr = std::atan2(p.c, p.a);
        const float cr = std::cos(pr), sr = std::sin(pr);
        float ra = cr * la - sr * lc, rb = cr * lb - sr * ld;
        float rc = sr * la + cr * lc, rd = sr * lb + cr * ld;
        // A negative determinant means the parent is mirrored, which a rotation alone cannot
        // express. Under an unrotated root with flipX, pr is 180 degrees and an unrotated child
        // gets ra = -1, rd = -1; negating the y axis gives rd = 1, a true mirror image.
        // NoScaleOrReflection keeps the half turn.
        if (data_->transform == TransformMode::NoScale && p.a * p.d - p.b * p.c < 0) rb = -rb, rd = -rd;
        a = ra, b = rb, c = rc, d = rd;
        return;
    }
    }
}

// ---- skeleton ---------------------------------------------------------------------------

Skeleton::Skeleton(SkeletonData* data) : data_(data) {
    // Needed for correctness, not just speed: each child stores a pointer to its parent inside
    // this same vector, and a reallocation during the loop would leave those pointers dangling. A
    // parent must also precede its children, as its element has to exist when its address is
    // taken.
    bones_.reserve(data->bones.size());
    for (const BoneData& boneData : data->bones)
        bones_.emplace_back(boneData, boneData.parent >= 0 ? &bones_[boneData.parent] : nullptr);
    slots_.reserve(data->slots.size());
    for (const SlotData& slotData : data->slots) slots_.emplace_back(slotData, bones_[slotData.bone]);
    // No skin is set yet, so the setup attachments come from the default skin, if the data has
    // one.
    setSlotsToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(const std::string& name) {
    for (Bone& bone : bones_)
        if (bone.getName() == name) return &bone;
    return nullptr;
}

Slot* Skeleton::findSlot(const std::string& name) {
    int index = findSlotIndex(name);
    return index < 0 ? nullptr : &slots_[index];
}

int Skeleton::findSlotIndex(const std::string& name) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].getName() == name) return static_cast<int>(i);
    return -1;
}

// A null skin changes no slot; it just affects later lookups. The skin is kept as a plain pointer,
// so it must outlive its use here.
void Skeleton::setSkin(const Skin* skin) {
    if (skin) {
        if (skin_) {
            for (const Skin::Entry& entry : skin_->getEntries()) {
                Slot& slot = slots_[entry.slot];
                // Compares the attachment itself, not its name, so a slot that was cleared or
                // shows something from another skin is left alone. Where the new skin has no
                // attachment of that name, the slot keeps the old one.
                if (slot.getAttachment() != entry.attachment.get()) continue;
                if (const Attachment* replacement = skin->getAttachment(entry.slot, entry.name))
                    slot.setAttachment(replacement);
            }
        } else {
            for (size_t i = 0; i < slots_.size(); ++i) {
                const std::string& name = slots_[i].getData().attachmentName;
                if (name.empty()) continue;
                if (const Attachment* attachment = skin->getAttachment(static_cast<int>(i), name))
                    slots_[i].setAttachment(attachment);
            }
        }
    }
    // Assigned last, because the loop above still needs the old skin.
    skin_ = skin;
}

const Attachment* Skeleton::getAttachment(int slot, const std::string& name) const {
    if (name.empty()) return nullptr;
    // A skin may define just part of the attachments; a name it lacks falls through to the default
    // skin.
    if (skin_)
        if (const Attachment* attachment = skin_->getAttachment(slot, name)) return attachment;
    return data_->defaultSkin ? data_->defaultSkin->getAttachment(slot, name) : nullptr;
}

// An empty name clears the slot and counts as success. On failure the slot keeps what it was
// showing.
bool Skeleton::setAttachment(const std::string& slotName, const std::string& name) {
    int index = findSlotIndex(slotName);
    if (index < 0) return false;
    if (name.empty()) {
        slots_[index].setAttachment(nullptr);
        return true;
    }
    const Attachment* attachment = getAttachment(index, name);
    if (!attachment) return false;
    slots_[index].setAttachment(attachment);
    return true;
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& bone : bones_) bone.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    // Rebuilds the draw order in the data's slot order, which also undoes any reordering.
    // Attachments are looked up through the current skin, so a reset does not drop the skin.
    drawOrder_.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        drawOrder_.push_back(&slot);
        slot.color = slot.getData().color;
        slot.setAttachment(getAttachment(static_cast<int>(i), slot.getData().attachmentName));
    }
}

void Skeleton::updateWorldTransform() {
    // Parents precede children in the bone list, so one pass is enough.
    for (Bone& bone : bones_) bone.updateWorldTransform(flipX, flipY, x, y);
}

void Skeleton::computeWorldVertices(const Slot& slot, std::vector<Vec2>& out) const {
    out.clear();
    const Attachment* attachment = slot.getAttachment();
    if (!attachment) return;
    const Bone& bone = slot.getBone();
    switch (attachment->type) {
    case Attachment::Type::Region: {
        // The trimmed picture sits inside the original rectangle at its offset.
        const AtlasRegion* region = attachment->region;
        // Original size is in atlas pixels and attachment size in skeleton units; sx and sy
        // convert between them. For an attachment 100 wide, original width 50, offsetX 5 and
        // region width 40, sx is 2, x0 = -50 + 10 = -40 and x1 = -40 + 80 = 40. Without a usable
        // original size the factor is 1.
        float ow = region && region->originalWidth > 0 ? float(region->originalWidth) : attachment->width;
        float oh = region && region->originalHeight > 0 ? float(region->originalHeight) : attachment->height;
        float sx = ow > 0 ? attachment->width / ow : 1, sy = oh > 0 ? attachment->height / oh : 1;
        float x0 = -attachment->width / 2, y0 = -attachment->height / 2;
        float x1 = attachment->width / 2, y1 = attachment->height / 2;
        if (region) {
            x0 += region->offsetX * sx;
            y0 += region->offsetY * sy;
            x1 = x0 + region->width * sx;
            y1 = y0 + region->height * sy;
        }
        const float cr = cosDeg(attachment->rotation), sr = sinDeg(attachment->rotation);
        // This corner order must stay matched with computeAttachmentUVs, or the picture is drawn
        // turned or mirrored.
        const Vec2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        for (const Vec2& corner : corners) {
            // Scale comes first, then rotation, then the offset from the bone; another order would
            // scale or rotate the offset too.
            float px = corner.x * attachment->scaleX, py = corner.y * attachment->scaleY;
            Vec2 local(cr * px - sr * py + attachment->x, sr * px + cr * py + attachment->y);
            out.push_back(bone.localToWorld(local));
        }
        return;
    }
    case Attachment::Type::Mesh: {
        const std::vector<float>& v = attachment->vertices;
        for (size_t i = 0; i + 1 < v.size(); i += 2) out.push_back(bone.localToWorld({v[i], v[i + 1]}));
        return;
    }
    case Attachment::Type::SkinnedMesh: {
        // Each vertex is the weighted sum of its position carried by each of its bones.
        const std::vector<Bone>& bones = bones_;
        // Two cursors walk the flattened data: b over counts and bone indices, w over x, y, weight
        // triples. With bones {2, 0, 3} the count is 2, bones 0 and 3 each use one triple, and the
        // loop ends with b = 3, w = 6 and one vertex. Both arrays must agree in length, since w
        // has no check of its own.
        size_t b = 0, w = 0;
        while (b < attachment->bones.size()) {
            int count = attachment->bones[b++];
            Vec2 sum;
            for (int k = 0; k < count; ++k, ++b, w += 3) {
                const Bone& influence = bones[attachment->bones[b]];
                Vec2 p = influence.localToWorld({attachment->weights[w], attachment->weights[w + 1]});
                // Weights are used as they are, without normalising, so they should add up to 1
                // for the vertex to stay at its blended position.
                sum += p * attachment->weights[w + 2];
            }
            out.push_back(sum);
        }
        return;
    }
    case Attachment::Type::Other:
        return;
    }
}

bool Skeleton::getBounds(Rect& bounds) const {
    std::vector<Vec2> vertices;
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const Slot* slot : drawOrder_) {
        computeWorldVertices(*slot, vertices);
        for (const Vec2& p : vertices) {
            // The first point seeds the limits; starting from the zeros above would pull the
            // origin into the box. Points (3, 4) and (5, 9) give x 3, y 4, width 2, height 5.
            if (!any) {
                minX = maxX = p.x, minY = maxY = p.y;
                any = true;
            }
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    // The caller's rectangle is left untouched when no slot yields a vertex.
    if (any) bounds = Rect(minX, minY, maxX - minX, maxY - minY);
    return any;
}

void computeAttachmentUVs(const Attachment& attachment, std::vector<Vec2>& out) {
    out.clear();
    const AtlasRegion* region = attachment.region;
    if (!region) return;
    if (attachment.type == Attachment::Type::Region) {
        // v runs down while skeleton y runs up, so the bottom-left corner, which comes first, is
        // (0, 1). pagePoint takes care of rotated regions.
        out = {region->pagePoint(0, 1), region->pagePoint(0, 0), region->pagePoint(1, 0), region->pagePoint(1, 1)};
        return;
    }
    if (attachment.type == Attachment::Type::Other) return;
    for (size_t i = 0; i + 1 < attachment.uvs.size(); i += 2)
        out.push_back(region->pagePoint(attachment.uvs[i], attachment.uvs[i + 1]));
}

}  // namespace qe
