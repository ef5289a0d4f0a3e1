// The skeletal-animation node: loading, look-ups that answer "not found" on an empty skeleton,
// the per-frame update and the meshes it draws.
#include "skeleton/SkeletonNode.h"

#include <algorithm>

#include "base/FileUtils.h"
#include "base/Log.h"

namespace qe {

SkeletonNode* SkeletonNode::create(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    return createObject<SkeletonNode>(jsonFile, atlasFile, scale);
}

SkeletonNode* SkeletonNode::create(const std::string& jsonFile, Atlas* atlas, float scale) {
    return createObject<SkeletonNode>(jsonFile, atlas, scale);
}

SkeletonNode* SkeletonNode::create(SkeletonData* data) { return createObject<SkeletonNode>(data); }

// Returning true lets each init() end with "return fail(...)": the problem is logged, but
// initialisation counts as done and the members stay unset.
bool SkeletonNode::fail(const std::string& line) {
    log("%s", line.c_str());
    return true;  // an empty skeleton, not a null node
}

bool SkeletonNode::init(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    auto atlasText = FileUtils::readText(atlasFile, Atlas::kMaxBytes);
    if (!atlasText) return fail("skeleton " + jsonFile + ": cannot read the atlas " + atlasFile);
    RefPtr<Atlas> atlas = Atlas::create();
    std::string error;
    if (!atlas->parse(*atlasText, &error)) return fail("skeleton " + jsonFile + ": atlas " + atlasFile + ": " + error);
    size_t slash = atlasFile.rfind('/');
    atlas->loadPages(slash == std::string::npos ? std::string() : atlasFile.substr(0, slash + 1));
    return init(jsonFile, atlas.get(), scale);
}

bool SkeletonNode::init(const std::string& jsonFile, Atlas* atlas, float scale) {
    auto text = FileUtils::readText(jsonFile, SkeletonData::kMaxBytes);
    if (!text) return fail("skeleton " + jsonFile + ": cannot read the file");
    RefPtr<SkeletonData> data = SkeletonData::create();
    std::string error, warning;
    if (!data->parseJson(*text, atlas, scale, &error, &warning)) return fail("skeleton " + jsonFile + ": " + error);
    if (!warning.empty()) log("skeleton %s: %s", jsonFile.c_str(), warning.c_str());
    return init(data.get());
}

bool SkeletonNode::init(SkeletonData* data) {
    // The data, skeleton and state are set together or not at all. The other methods depend on
    // this: a check of one of them stands for all three, as in update(), which tests skeleton_ and
    // then uses state_.
    if (!data || data->bones.empty()) return true;
    data_ = data;
    skeleton_ = std::make_unique<Skeleton>(data);
    state_ = std::make_unique<AnimationState>(data);
    return true;
}

// ---- skins, slots, bones ----------------------------------------------------------------

bool SkeletonNode::setSkin(const std::string& name) {
    const Skin* skin = findSkin(name);
    if (!skin) return false;
    // Needs no null check, because a skin can only be found when data_ is set, and skeleton_ is
    // set along with it.
    skeleton_->setSkin(skin);
    return true;
}

const Skin* SkeletonNode::findSkin(const std::string& name) const { return data_ ? data_->findSkin(name) : nullptr; }

const Attachment* SkeletonNode::getSkinAttachment(const std::string& skin, const std::string& slot,
                                                  const std::string& name) const {
    const Skin* found = findSkin(skin);
    // Attachments are filed by slot index, so the slot name is resolved first. An unknown skin, an
    // unknown slot or an empty skeleton each give null.
    int index = skeleton_ ? skeleton_->findSlotIndex(slot) : -1;
    return found && index >= 0 ? found->getAttachment(index, name) : nullptr;
}

const Attachment* SkeletonNode::getAttachment(const std::string& slot, const std::string& name) const {
    int index = skeleton_ ? skeleton_->findSlotIndex(slot) : -1;
    return index >= 0 ? skeleton_->getAttachment(index, name) : nullptr;
}

bool SkeletonNode::setAttachment(const std::string& slot, const std::string& name) {
    return skeleton_ && skeleton_->setAttachment(slot, name);
}

Slot* SkeletonNode::findSlot(const std::string& name) const { return skeleton_ ? skeleton_->findSlot(name) : nullptr; }

Bone* SkeletonNode::findBone(const std::string& name) const { return skeleton_ ? skeleton_->findBone(name) : nullptr; }

Vec2 SkeletonNode::convertBoneToWorldSpace(const Bone* bone) const {
    // The bone's world position is relative to this node, and the node's own transform is applied
    // on top. A null bone gives the node's origin.
    return convertToWorldSpace(bone ? Vec2(bone->worldX, bone->worldY) : Vec2());
}

void SkeletonNode::setToSetupPose() {
    if (skeleton_) skeleton_->setToSetupPose();
}

void SkeletonNode::setBonesToSetupPose() {
    if (skeleton_) skeleton_->setBonesToSetupPose();
}

void SkeletonNode::setSlotsToSetupPose() {
    if (skeleton_) skeleton_->setSlotsToSetupPose();
}

void SkeletonNode::setFlippedX(bool flip) {
    if (!skeleton_) return;
    skeleton_->flipX = flip;
    // The flip is only a flag until the transforms are computed again. Doing it at once means that
    // bone positions and bounds read before the next update already show it.
    skeleton_->updateWorldTransform();
}

void SkeletonNode::setFlippedY(bool flip) {
    if (!skeleton_) return;
    skeleton_->flipY = flip;
    skeleton_->updateWorldTransform();
}

// ---- animation --------------------------------------------------------------------------

bool SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    // On an empty skeleton this is false, the same answer as a refused request.
    return state_ && state_->setAnimation(track, name, loop);
}

bool SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    return state_ && state_->addAnimation(track, name, loop, delay);
}

void SkeletonNode::clearTracks() {
    if (state_) state_->clearTracks();
}

void SkeletonNode::clearTrack(int track) {
    if (state_) state_->clearTrack(track);
}

const Animation* SkeletonNode::getCurrentAnimation(int track) const {
    return state_ ? state_->getCurrent(track) : nullptr;
}

const Animation* SkeletonNode::findAnimation(const std::string& name) const {
    return data_ ? data_->findAnimation(name) : nullptr;
}

void SkeletonNode::setStartListener(AnimationState::Listener listener) {
    if (state_) state_->setStartListener(std::move(listener));
}

void SkeletonNode::setCompleteListener(AnimationState::Listener listener) {
    if (state_) state_->setCompleteListener(std::move(listener));
}

void SkeletonNode::setEndListener(AnimationState::Listener listener) {
    if (state_) state_->setEndListener(std::move(listener));
}

void SkeletonNode::update(float dt) {
    if (!skeleton_) return;
    // A listener may remove this node from its parent; keep it alive to the end of the step.
    RefPtr<SkeletonNode> self(this);
    // The order counts: first the time moves on, then the pose for that time is written to the
    // skeleton, then world transforms are computed from the pose. Swapping the last two would draw
    // the pose of the frame before. With a time scale of 0.5, a step of 0.02 advances the
    // animation by 0.01.
    state_->update(dt * timeScale_);
    state_->apply(*skeleton_);
    skeleton_->updateWorldTransform();
}

void SkeletonNode::updateWorldTransform() {
    if (skeleton_) skeleton_->updateWorldTransform();
}

void SkeletonNode::onEnter() {
    Node::onEnter();
    // Without this, update() would not be called each frame and the skeleton would keep its pose.
    scheduleUpdate();
}

// ---- bounds and drawing -----------------------------------------------------------------

Rect SkeletonNode::getSkeletonBounds() const {
    Rect bounds;
    // With no skeleton, or when it reports no bounds, the answer is a fresh Rect, so nothing a
    // failed call may have written gets out.
    if (skeleton_ && skeleton_->getBounds(bounds)) return bounds;
    return Rect();
}

Rect SkeletonNode::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(getSkeletonBounds());
}

void SkeletonNode::buildMeshes(const AffineTransform& toWorld, uint8_t opacity, std::vector<MeshCommand>& out) const {
    // Done before the early return, so a caller who reuses the vector never sees the commands of
    // an earlier frame.
    out.clear();
    if (!skeleton_ || opacity == 0) return;
    const Color3B tint = getColor();
    const Color4F& base = skeleton_->color;
    std::vector<Vec2> positions, uvs;
    for (const Slot* slot : skeleton_->getDrawOrder()) {
        const Attachment* attachment = slot->getAttachment();
        // Skipped slots add nothing and don't end the current command, so the visible slots on
        // either side of one can still be joined.
        if (!attachment || !attachment->texture || attachment->type == Attachment::Type::Other) continue;
        const Color4F& sc = slot->color;
        const Color4F& ac = attachment->color;
        // Clamps, then rounds to the nearest step by adding 0.5: 0.5 * 255 + 0.5 is 128. Without
        // the clamp, colours above 1 would not fit in the byte.
        auto channel = [](float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); };
        // Four factors are multiplied per channel: node, skeleton, slot and attachment. The node's
        // alpha comes from the opacity argument, not from getColor().
        Color4B color(channel(tint.r / 255.0f * base.r * sc.r * ac.r), channel(tint.g / 255.0f * base.g * sc.g * ac.g),
                      channel(tint.b / 255.0f * base.b * sc.b * ac.b), channel(opacity / 255.0f * base.a * sc.a * ac.a));
        if (color.a == 0) continue;
        skeleton_->computeWorldVertices(*slot, positions);
        computeAttachmentUVs(*attachment, uvs);
        // Each position needs its own texture coordinate, as the loop below reads both lists with
        // one index.
        if (positions.size() != uvs.size() || positions.empty()) continue;
        // Two triangles that share the edge between corners 0 and 2. Regions carry no triangle
        // list of their own, so they all use this one.
        static const uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};
        const uint16_t* indices = attachment->type == Attachment::Type::Region ? kQuad : attachment->triangles.data();
        const size_t indexCount = attachment->type == Attachment::Type::Region ? 6 : attachment->triangles.size();
        const bool additive = slot->getData().blend == BlendMode::Additive;
        // Consecutive slots on one page with one blend mode share a command.
        if (out.empty() || out.back().texture != attachment->texture || out.back().additive != additive ||
            out.back().vertices.size() + positions.size() > 65535) {
            // Only the last command is ever extended, because joining an earlier one would change
            // the draw order. The vertex limit in the condition keeps every shifted index within
            // uint16_t.
            out.emplace_back();
            out.back().texture = attachment->texture;
            out.back().additive = additive;
            out.back().globalZ = getGlobalZOrder();
        }
        MeshCommand& command = out.back();
        // Attachment indices start at 0, so they are shifted by the number of vertices already
        // there. A second quad after four vertices uses 4, 5, 6, 6, 7, 4. This must be taken
        // before the new vertices are added.
        const uint16_t first = static_cast<uint16_t>(command.vertices.size());
        for (size_t i = 0; i < positions.size(); ++i) command.vertices.push_back({toWorld.apply(positions[i]), uvs[i], color});
        for (size_t i = 0; i < indexCount; ++i) command.indices.push_back(static_cast<uint16_t>(first + indices[i]));
    }
}

void SkeletonNode::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) {
    std::vector<MeshCommand> meshes;
    buildMeshes(toWorld, opacity, meshes);
    // Commands are handed over in slot draw order, and each is moved because the local list is not
    // used again.
    for (MeshCommand& mesh : meshes) renderer.addMesh(std::move(mesh));
}

}  // namespace qe
