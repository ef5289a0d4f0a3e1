// Armatures and their bones.
#include "layout/Armature.h"

namespace qe::ui {

// Links bones into an armature's node tree and works out where their displays lie. Bones nest as
// ordinary child nodes, while the armature also keeps a flat list of them, so getBone finds a bone
// at any depth by name.
bool Bone::init(const std::string& name) {
    setName(name);
    return true;
}

void Bone::setDisplay(Node* display) {
    // The old display must leave the child list before the pointer to it is overwritten.
    if (display_) removeChild(display_);
    display_ = display;
    if (display_) Node::addChild(display_);
}

Armature* Bone::getArmature() const {
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* armature = dynamic_cast<Armature*>(n)) return armature;
    return nullptr;
}

Bone* Bone::getParentBone() const { return dynamic_cast<Bone*>(getParent()); }

Rect Bone::getDisplayBoundingBox() const {
    // A display that has since moved to another parent no longer counts.
    if (!display_ || display_->getParent() != this) return Rect();
    // Display space up to the armature: display -> this bone -> parent bones.
    AffineTransform toArmature = display_->getNodeToParentTransform();
    // Each ancestor's transform goes on the left, so the innermost applies first; stopping at the
    // armature leaves out its own transform.
    for (const Node* n = this; n && !dynamic_cast<const Armature*>(n); n = n->getParent())
        toArmature = n->getNodeToParentTransform() * toArmature;
    const Size& size = display_->getContentSize();
    return toArmature.applyToRect(Rect(0, 0, size.width, size.height));
}

bool Armature::init() { return true; }

bool Armature::addBone(Bone* bone, const std::string& parent) {
    if (!bone || bone->getParent() || getBone(bone->getName())) return false;
    Node* holder = this;
    if (!parent.empty()) {
        holder = getBone(parent);
        if (!holder) return false;
    }
    holder->addChild(bone);
    bones_.emplace_back(bone);
    return true;
}

Bone* Armature::getBone(const std::string& name) const {
    for (const RefPtr<Bone>& bone : bones_)
        if (bone->getName() == name) return bone.get();
    return nullptr;
}

}  // namespace qe::ui
