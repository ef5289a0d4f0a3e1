// Loaded skeleton data, shared by every node made from it: bones, slots, skins with their
// attachments, and animations. Read from skeleton JSON (format 3.x, skins also as an array).
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Color.h"
#include "base/Ref.h"
#include "skeleton/Atlas.h"

namespace qe {

class Skeleton;

enum class TransformMode { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

struct BoneData {
    std::string name;
    int parent = -1;  // index; parents come before their children
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    TransformMode transform = TransformMode::Normal;
};

enum class BlendMode { Normal, Additive, Multiply, Screen };

struct SlotData {
    std::string name;
    int bone = 0;
    Color4F color{1, 1, 1, 1};
    std::string attachmentName;  // setup pose; "" for none
    BlendMode blend = BlendMode::Normal;
};

struct Attachment {
    enum class Type { Region, Mesh, SkinnedMesh, Other };
    Type type = Type::Region;
    std::string name;      // the attachment's own name
    std::string path;      // the atlas region it draws
    std::string typeName;  // as written in the file ("region", "mesh", "boundingbox", ...)
    // Region: placement relative to the bone. Region and meshes: the picture's size.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float width = 0, height = 0;
    Color4F color{1, 1, 1, 1};
    const AtlasRegion* region = nullptr;  // null: drawn as nothing
    const Texture* texture = nullptr;
    // Meshes. uvs: two per vertex, 0..1 in the region, v down.
    std::vector<float> uvs;
    std::vector<uint16_t> triangles;
    // Plain mesh: x, y per vertex in the bone's space. Skinned mesh: per vertex a bone count,
    // then per bone (bone index, x, y, weight), flattened into `weights` with bone indices in `bones`.
    std::vector<float> vertices;
    std::vector<int> bones;
    std::vector<float> weights;
    int hullLength = 0;
    int vertexCount() const { return static_cast<int>(uvs.size() / 2); }
    bool drawable() const { return type != Type::Other; }
};

// Attachments by (slot, name), in the order the file lists them.
class Skin {
public:
    struct Entry {
        int slot;
        std::string name;
        std::unique_ptr<Attachment> attachment;
    };
    explicit Skin(std::string name) : name_(std::move(name)) {}
    const std::string& getName() const { return name_; }
    const Attachment* getAttachment(int slot, const std::string& name) const;
    const std::vector<Entry>& getEntries() const { return entries_; }
    // Replaces an entry of the same slot and name, keeping its place.
    void addAttachment(int slot, const std::string& name, std::unique_ptr<Attachment> attachment);

private:
    std::string name_;
    std::vector<Entry> entries_;
    std::map<std::pair<int, std::string>, size_t> index_;
};

// How a key eases into the next one.
struct Curve {
    enum class Kind { Linear, Stepped, Bezier };
    Kind kind = Kind::Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
    // Eased progress for linear progress `t` (0..1).
    float apply(float t) const;
};

struct Timeline {
    enum class Type { Rotate, Translate, Scale, Shear, Attachment, Color };
    Type type = Type::Rotate;
    int target = 0;  // bone index or slot index
    std::vector<float> times;
    std::vector<float> values;  // per key: 1 (rotate), 2 (translate, scale, shear), 4 (colour)
    std::vector<Curve> curves;  // per key: the segment that starts there
    std::vector<std::optional<std::string>> names;  // attachment keys; nullopt clears the slot
    int stride() const;
    bool affectsBone() const { return type != Type::Attachment && type != Type::Color; }
};

class Animation {
public:
    std::string name;
    float duration = 0;
    std::vector<Timeline> timelines;

    // Poses the skeleton at `time` seconds: bone values from their setup values, slot colours
    // and attachments as keyed. Nothing happens before a timeline's first key for slots;
    // bones sit at their setup values there.
    void apply(Skeleton& skeleton, float time) const;
    // Puts the bone values this animation keys back to their setup values.
    void resetBones(Skeleton& skeleton) const;
};

class SkeletonData : public Ref {
public:
    bool init() { return true; }
    static SkeletonData* create() { return createObject<SkeletonData>(); }

    // Reads skeleton JSON; regions come from `atlas` (may be null: nothing will draw). Lengths
    // and positions are multiplied by `scale`. False and `error` when the text is not a skeleton;
    // `warning` tells of parts that were skipped (attachments without region, bad meshes).
    bool parseJson(const std::string& text, Atlas* atlas, float scale, std::string* error,
                   std::string* warning = nullptr);

    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;
    std::vector<Animation> animations;
    float width = 0, height = 0;
    RefPtr<Atlas> atlas;

    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    Skin* findSkin(const std::string& name) const;
    const Animation* findAnimation(const std::string& name) const;

    static constexpr size_t kMaxBytes = 32u << 20;
};

}  // namespace qe
