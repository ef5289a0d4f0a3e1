// Armature nodes of layout files: named bones, each a node that carries a display node, so
// that hit tests can ask for a bone's display box in the armature's space.
#pragma once
#include <string>
#include <vector>

#include "scene/Node.h"

namespace qe::ui {

class Armature;

class Bone : public Node {
public:
    static Bone* create(const std::string& name) { return createObject<Bone>(name); }
    using Node::init;
    bool init(const std::string& name);

    // What the bone shows (a sprite, usually); replaces the previous display.
    void setDisplay(Node* display);
    Node* getDisplay() const { return display_; }
    // The display's content rectangle in the armature's space; empty without a display.
    Rect getDisplayBoundingBox() const;
    Armature* getArmature() const;
    Bone* getParentBone() const;

private:
    Node* display_ = nullptr;
};

class Armature : public Node {
public:
    static Armature* create() { return createObject<Armature>(); }
    bool init() override;

    // Adds a bone under the named parent bone, or under the armature when `parent` is "".
    // Answers false (and adds nothing) for a duplicate name or an unknown parent.
    bool addBone(Bone* bone, const std::string& parent = "");
    Bone* getBone(const std::string& name) const;
    const std::vector<RefPtr<Bone>>& getBones() const { return bones_; }

private:
    std::vector<RefPtr<Bone>> bones_;
};

}  // namespace qe::ui
