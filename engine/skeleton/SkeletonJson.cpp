// Reading skeleton JSON: "skeleton", "bones", "slots", "skins" (an object of skins or an array
// of {name, attachments}) and "animations". Malformed parts of attachments and timelines are
// skipped; a file whose bones or slots do not make sense is refused.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "skeleton/SkeletonData.h"

namespace qe {
namespace {

using Json = nlohmann::ordered_json;  // keeps the file's order of skins, entries and animations

constexpr double kMaxMagnitude = 1e9;  // beyond it a number is a broken file, read as its default
constexpr size_t kMaxKeys = 20000;     // keys of all animations; real skeletons have a few thousand

// Numbers of the file being read that were out of range, for its warning line.
thread_local int absurdNumbers = 0;

// The result points into the parsed document, so it lives only as long as that document. Null
// means that the key is absent or that the value searched is not an object at all. A key holding
// JSON null still gives a non-null pointer, so callers check the type as well.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

float number(const Json& object, const char* key, float fallback) {
    const Json* value = member(object, key);
    if (!value || !value->is_number()) return fallback;
    double d = value->get<double>();
    if (std::isfinite(d) && std::fabs(d) < kMaxMagnitude) return static_cast<float>(d);
    ++absurdNumbers;
    return fallback;
}

// A value of another type counts as absent. "parent": 5 therefore reads as an empty string, which
// is why readBones also asks whether the key is there.
std::string text(const Json& object, const char* key, const std::string& fallback = {}) {
    const Json* value = member(object, key);
    return value && value->is_string() ? value->get<std::string>() : fallback;
}

// Only real JSON booleans count; 0, 1 or "false" leave the fallback in place.
bool flag(const Json& object, const char* key, bool fallback) {
    const Json* value = member(object, key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

// "RRGGBBAA" (or "RRGGBB") into 0..1 floats; white when unreadable.
Color4F color(const std::string& hex) {
    // Channel i uses the two characters at i * 2, and each channel falls back on its own. With
    // "ff8000", red is 255 / 255 = 1, green is 128 / 255 = about 0.502 and blue is 0. Alpha would
    // need eight characters, so it takes its fallback of 1 and the colour is opaque.
    auto channel = [&](size_t i, float fallback) {
        if (hex.size() < i * 2 + 2) return fallback;
        char part[3] = {hex[i * 2], hex[i * 2 + 1], 0};
        char* end = nullptr;
        long v = std::strtol(part, &end, 16);
        return *end == 0 ? static_cast<float>(v) / 255.0f : fallback;
    };
    return {channel(0, 1), channel(1, 1), channel(2, 1), channel(3, 1)};
}

// Reads the floats of an array; false when it is not an array of numbers.
bool floats(const Json* value, std::vector<float>& out) {
    out.clear();
    if (!value || !value->is_array()) return false;
    out.reserve(value->size());
    for (const Json& item : *value) {
        if (!item.is_number()) return false;
        double d = item.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > kMaxMagnitude) return ++absurdNumbers, false;
        out.push_back(static_cast<float>(d));
    }
    return true;
}

// A known "transform" string wins over the old flags. An absent or unknown string falls through to
// them, and rotation is asked first: a bone with both flags false becomes NoRotationOrReflection,
// not NoScale.
TransformMode transformMode(const Json& bone) {
    std::string mode = text(bone, "transform");
    if (mode == "onlyTranslation") return TransformMode::OnlyTranslation;
    if (mode == "noRotationOrReflection") return TransformMode::NoRotationOrReflection;
    if (mode == "noScale") return TransformMode::NoScale;
    if (mode == "noScaleOrReflection") return TransformMode::NoScaleOrReflection;
    // Older files say it with two flags.
    if (!flag(bone, "inheritRotation", true)) return TransformMode::NoRotationOrReflection;
    if (!flag(bone, "inheritScale", true)) return TransformMode::NoScale;
    return TransformMode::Normal;
}

// An absent, unknown or differently spelled name draws as Normal and is not counted as skipped.
BlendMode blendMode(const std::string& name) {
    if (name == "additive") return BlendMode::Additive;
    if (name == "multiply") return BlendMode::Multiply;
    if (name == "screen") return BlendMode::Screen;
    return BlendMode::Normal;
}

class Reader {
public:
    Reader(SkeletonData& data, Atlas* atlas, float scale) : data_(data), atlas_(atlas), scale_(scale) {}

    // When this returns false, the data may already hold some bones and slots. The caller has to
    // empty it, as parseJson does.
    bool read(const Json& root, std::string& error);
    int skipped = 0;
    std::string firstSkipped;

private:
    bool readBones(const Json& bones, std::string& error);
    bool readSlots(const Json& slots, std::string& error);
    void readSkins(const Json& skins);
    void readSkin(const std::string& name, const Json& attachments);
    std::unique_ptr<Attachment> readAttachment(const std::string& key, const Json& json, int slot);
    bool readMesh(const Json& json, Attachment& attachment);
    void readAnimation(const std::string& name, const Json& json);
    void readKeys(const Json& keys, Timeline& timeline, const char* fieldX, const char* fieldY,
                  float fallback, float scale);
    static void readCurve(const Json& key, Curve& curve);
    // Counts every call but keeps only the first description, so a badly broken file still gives
    // one short warning.
    void skip(const std::string& what) {
        if (skipped++ == 0) firstSkipped = what;
    }

    // Knows only the bones read so far, and gives -1 for others. readBones relies on this to
    // enforce the order of parents and children.
    int boneIndex(const std::string& name) const {
        auto it = bones_.find(name);
        return it == bones_.end() ? -1 : it->second;
    }
    int slotIndex(const std::string& name) const {
        auto it = slots_.find(name);
        return it == slots_.end() ? -1 : it->second;
    }

    SkeletonData& data_;
    Atlas* atlas_;
    float scale_;
    // Name look-ups while reading, so large files do not take quadratic time.
    std::unordered_map<std::string, int> bones_, slots_;
    std::unordered_set<std::string> skins_;
    size_t keys_ = 0;
};

bool Reader::read(const Json& root, std::string& error) {
    if (!root.is_object()) {
        error = "not a JSON object";
        return false;
    }
    if (const Json* skeleton = member(root, "skeleton")) {
        data_.width = number(*skeleton, "width", 0) * scale_;
        data_.height = number(*skeleton, "height", 0) * scale_;
    }
    const Json* bones = member(root, "bones");
    if (!bones || !bones->is_array()) {
        error = "no \"bones\" array";
        return false;
    }
    if (!readBones(*bones, error)) return false;
    if (const Json* slots = member(root, "slots")) {
        if (!slots->is_array()) {
            error = "\"slots\" is not an array";
            return false;
        }
        if (!readSlots(*slots, error)) return false;
    }
    if (const Json* skins = member(root, "skins")) readSkins(*skins);
    if (const Json* animations = member(root, "animations"); animations && animations->is_object())
        for (const auto& [name, json] : animations->items()) readAnimation(name, json);
    if (absurdNumbers > 0) skip(std::to_string(absurdNumbers) + " number(s) beyond 1e9 or not finite, read as defaults");
    return true;
}

bool Reader::readBones(const Json& bones, std::string& error) {
    for (const Json& json : bones) {
        BoneData bone;
        bone.name = text(json, "name");
        if (bone.name.empty()) {
            error = "a bone without a name";
            return false;
        }
        std::string parent = text(json, "parent");
        if (!parent.empty()) {
            // The bone itself is entered in the map further down, so only earlier bones are found.
            // A parent index is therefore smaller than its child's, which rules out cycles and a
            // bone that is its own parent, and lets one pass in file order meet parents first.
            bone.parent = boneIndex(parent);
            if (bone.parent < 0) {
                error = "bone \"" + bone.name + "\" names an unknown parent \"" + parent + "\"";
                return false;
            }
        } else if (!data_.bones.empty() && member(json, "parent")) {
            // Reached when "parent" is present but empty or not a string, on any bone after the
            // first. Treating it as absent would quietly turn the bone into another root. A later
            // bone with no "parent" key at all is accepted.
            error = "bone \"" + bone.name + "\" has a bad parent";
            return false;
        }
        bone.length = number(json, "length", 0) * scale_;
        bone.x = number(json, "x", 0) * scale_;
        bone.y = number(json, "y", 0) * scale_;
        // Angles, scale factors and shear don't depend on the size of the skeleton, so only
        // length, x and y take the load scale. Scale defaults to 1, as 0 would collapse the bone.
        bone.rotation = number(json, "rotation", 0);
        bone.scaleX = number(json, "scaleX", 1);
        bone.scaleY = number(json, "scaleY", 1);
        bone.shearX = number(json, "shearX", 0);
        bone.shearY = number(json, "shearY", 0);
        bone.transform = transformMode(json);
        // The index stored is the position the bone gets from the push_back below, so the two must
        // stay together. emplace leaves an existing entry alone and reports false, which is how a
        // repeated name is caught.
        if (!bones_.emplace(bone.name, static_cast<int>(data_.bones.size())).second) {
            error = "two bones named \"" + bone.name + "\"";
            return false;
        }
        data_.bones.push_back(std::move(bone));
    }
    // An empty array is refused here, so a successful parse means at least one bone.
    if (data_.bones.empty()) {
        error = "no bones";
        return false;
    }
    return true;
}

bool Reader::readSlots(const Json& slots, std::string& error) {
    for (const Json& json : slots) {
        SlotData slot;
        slot.name = text(json, "name");
        std::string bone = text(json, "bone");
        // Bones without a name are refused earlier, so an empty string is never in the map. A
        // missing "bone" key thus gives -1 and is refused together with unknown names.
        slot.bone = boneIndex(bone);
        if (slot.name.empty() || slot.bone < 0) {
            error = "slot \"" + slot.name + "\" has no name or an unknown bone \"" + bone + "\"";
            return false;
        }
        slot.color = color(text(json, "color", "ffffffff"));
        // The name is stored without a check, because the skins that could hold it have not been
        // read yet.
        slot.attachmentName = text(json, "attachment");
        slot.blend = blendMode(text(json, "blend"));
        if (!slots_.emplace(slot.name, static_cast<int>(data_.slots.size())).second) {
            error = "two slots named \"" + slot.name + "\"";
            return false;
        }
        data_.slots.push_back(std::move(slot));
    }
    return true;
}

void Reader::readSkins(const Json& skins) {
    if (skins.is_object()) {
        for (const auto& [name, attachments] : skins.items()) readSkin(name, attachments);
    } else if (skins.is_array()) {
        for (const Json& skin : skins) {
            // An entry that is not an object yields no name, so readSkin skips it. A named skin
            // without "attachments" is kept as an empty skin.
            const Json* attachments = member(skin, "attachments");
            readSkin(text(skin, "name"), attachments ? *attachments : Json::object());
        }
    }
}

void Reader::readSkin(const std::string& name, const Json& attachments) {
    // The first skin of a name wins and later ones are dropped. The insert happens inside the
    // condition, so the name is taken even if all the entries of this skin turn out to be bad.
    if (name.empty() || !skins_.insert(name).second) {
        skip("skin \"" + name + "\"");
        return;
    }
    auto skin = std::make_unique<Skin>(name);
    if (attachments.is_object()) {
        for (const auto& [slotName, entries] : attachments.items()) {
            int slot = slotIndex(slotName);
            if (slot < 0 || !entries.is_object()) {
                skip("slot \"" + slotName + "\" of skin \"" + name + "\"");
                continue;
            }
            // A null result needs no handling here, since readAttachment has already reported it
            // through skip(). The attachment is filed under the entry's key, which may differ from
            // its own "name".
            for (const auto& [key, json] : entries.items())
                if (auto attachment = readAttachment(key, json, slot)) skin->addAttachment(slot, key, std::move(attachment));
        }
    }
    // The raw pointer is taken before the move. Moving the unique_ptr hands over ownership without
    // moving the Skin itself, so the pointer stays valid while the skin is in the list.
    if (name == "default") data_.defaultSkin = skin.get();
    data_.skins.push_back(std::move(skin));
}

std::unique_ptr<Attachment> Reader::readAttachment(const std::string& key, const Json& json, int slot) {
    if (!json.is_object()) {
        skip("attachment \"" + key + "\"");
        return nullptr;
    }
    auto attachment = std::make_unique<Attachment>();
    // The names fall back in a chain: "name" defaults to the entry's key, and "path" defaults to
    // that name. Under the key "arm", an entry with only "name": "arm2" looks for the region
    // "arm2".
    attachment->name = text(json, "name", key);
    attachment->path = text(json, "path", attachment->name);
    attachment->typeName = text(json, "type", "region");
    attachment->color = color(text(json, "color", "ffffffff"));
    attachment->width = number(json, "width", 0) * scale_;
    attachment->height = number(json, "height", 0) * scale_;
    const std::string& type = attachment->typeName;
    if (type == "region") {
        attachment->x = number(json, "x", 0) * scale_;
        attachment->y = number(json, "y", 0) * scale_;
        attachment->rotation = number(json, "rotation", 0);
        attachment->scaleX = number(json, "scaleX", 1);
        attachment->scaleY = number(json, "scaleY", 1);
    } else if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh") {
        // A failed mesh may be half filled, so the whole attachment is thrown away instead of
        // being kept without geometry.
        if (!readMesh(json, *attachment)) {
            skip("mesh \"" + key + "\"");
            return nullptr;
        }
    } else {
        // Bounding boxes, paths, points, clipping, linked meshes: kept by name, never drawn.
        attachment->type = Attachment::Type::Other;
    }
    (void)slot;
    // An attachment of type Other needs no region, and without an atlas there is nothing to
    // search. A region that isn't found is counted as skipped, yet the attachment stays in the
    // skin, so look-ups by name still find it.
    if (attachment->type != Attachment::Type::Other && atlas_) {
        attachment->region = atlas_->findRegion(attachment->path);
        if (attachment->region) {
            attachment->texture = atlas_->getTexture(*attachment->region);
        } else {
            skip("region \"" + attachment->path + "\"");
        }
    }
    return attachment;
}

bool Reader::readMesh(const Json& json, Attachment& attachment) {
    std::vector<float> vertices, triangles;
    // The vertex count comes from the texture coordinates, two per vertex, because the length of
    // "vertices" depends on whether the mesh is weighted.
    if (!floats(member(json, "uvs"), attachment.uvs) || attachment.uvs.size() % 2 != 0) return false;
    if (!floats(member(json, "vertices"), vertices) || !floats(member(json, "triangles"), triangles)) return false;
    const size_t count = attachment.uvs.size() / 2;
    // The upper limit keeps every vertex index within uint16_t, the type the triangles are stored
    // in.
    if (count == 0 || count > 65535 || triangles.size() % 3 != 0) return false;
    for (float t : triangles) {
        // Indices were read as floats, so fractions have to be refused as well as values out of
        // range; the cast would otherwise cut 1.5 down to 1.
        if (t < 0 || t >= count || t != std::floor(t)) return false;
        attachment.triangles.push_back(static_cast<uint16_t>(t));
    }
    attachment.hullLength = static_cast<int>(number(json, "hull", 0));
    // The length alone tells the two layouts apart. Four vertices give 8 floats when plain, but at
    // least 20 when each has one or more bones, at five floats for a vertex with one bone.
    if (vertices.size() == count * 2) {
        attachment.type = Attachment::Type::Mesh;
        for (float& v : vertices) v *= scale_;
        attachment.vertices = std::move(vertices);
        return true;
    }
    // Weighted: per vertex a bone count, then (bone, x, y, weight) for each bone.
    attachment.type = Attachment::Type::SkinnedMesh;
    // Index i walks the packed array. With a scale of 0.5, the run 1, 0, 10, 20, 1 is one bone,
    // number 0: bones receives 1, 0 and weights receives 5, 10, 1. The count stays in front of its
    // indices, so a reader of the two lists must step through them together, with three weights
    // entries per bone.
    size_t i = 0;
    for (size_t vertex = 0; vertex < count; ++vertex) {
        if (i >= vertices.size()) return false;
        float bones = vertices[i++];
        // The count must be whole and between 0 and 64, and its groups of four must fit in what is
        // left. This has to come before the inner loop, which reads i to i + 3 without further
        // checks.
        if (bones < 0 || bones > 64 || bones != std::floor(bones) || i + bones * 4 > vertices.size()) return false;
        attachment.bones.push_back(static_cast<int>(bones));
        for (int k = 0; k < static_cast<int>(bones); ++k, i += 4) {
            float bone = vertices[i];
            if (bone < 0 || bone >= data_.bones.size() || bone != std::floor(bone)) return false;
            attachment.bones.push_back(static_cast<int>(bone));
            attachment.weights.push_back(vertices[i + 1] * scale_);
            attachment.weights.push_back(vertices[i + 2] * scale_);
            attachment.weights.push_back(vertices[i + 3]);
        }
    }
    // Leftover numbers mean that the counts and the data don't agree, so the mesh is refused.
    return i == vertices.size();
}

void Reader::readCurve(const Json& key, Curve& curve) {
    const Json* value = member(key, "curve");
    // Without a "curve", the Curve keeps the state its caller gave it. An unknown string or a too
    // short array leaves it alone as well.
    if (!value) return;
    if (value->is_string()) {
        if (value->get<std::string>() == "stepped") curve.kind = Curve::Kind::Stepped;
        return;
    }
    std::vector<float> c;
    if (floats(value, c) && c.size() >= 4) {
        curve = {Curve::Kind::Bezier, c[0], c[1], c[2], c[3]};
    } else if (value->is_number()) {
        // The four numbers written as "curve", "c2", "c3", "c4".
        curve = {Curve::Kind::Bezier, number(key, "curve", 0), number(key, "c2", 0), number(key, "c3", 1),
                 number(key, "c4", 1)};
    } else {
        return;
    }
    // With both x values between 0 and 1, the curve never runs backwards in time, so each moment
    // has one value. The y values stay free, which lets an easing overshoot.
    curve.cx1 = std::clamp(curve.cx1, 0.0f, 1.0f);
    curve.cx2 = std::clamp(curve.cx2, 0.0f, 1.0f);
}

// Keys of a bone timeline: the two named fields (or the one, for rotate), times kept in order.
void Reader::readKeys(const Json& keys, Timeline& timeline, const char* fieldX, const char* fieldY,
                      float fallback, float scale) {
    // Leaves the timeline empty, and readAnimation then drops it.
    if (!keys.is_array()) return;
    for (const Json& key : keys) {
        if (!key.is_object()) continue;
        float time = number(key, "time", 0);
        // A key earlier than the one before it is moved up to that time: 0, 0.5, 0.2 becomes 0,
        // 0.5, 0.5. The times never decrease, so the last one is also the largest.
        if (!timeline.times.empty()) time = std::max(time, timeline.times.back());
        timeline.times.push_back(std::max(time, 0.0f));
        Curve curve;
        readCurve(key, curve);
        timeline.curves.push_back(curve);
        if (fieldX == nullptr) {
            // Rotation keys are "angle" (3.x) or "value" (later files).
            timeline.values.push_back(number(key, "angle", number(key, "value", fallback)));
        } else {
            timeline.values.push_back(number(key, fieldX, fallback) * scale);
            timeline.values.push_back(number(key, fieldY, fallback) * scale);
        }
    }
}

void Reader::readAnimation(const std::string& name, const Json& json) {
    Animation animation;
    animation.name = name;
    auto add = [&](Timeline&& timeline) {
        if (timeline.times.empty()) return;
        if (keys_ + timeline.times.size() > kMaxKeys) {
            skip("animation \"" + name + "\": keys past " + std::to_string(kMaxKeys));
            return;
        }
        keys_ += timeline.times.size();
        animation.duration = std::max(animation.duration, timeline.times.back());
        animation.timelines.push_back(std::move(timeline));
    };
    if (const Json* bones = member(json, "bones"); bones && bones->is_object()) {
        for (const auto& [boneName, timelines] : bones->items()) {
            int bone = boneIndex(boneName);
            if (bone < 0 || !timelines.is_object()) {
                skip("animation \"" + name + "\" bone \"" + boneName + "\"");
                continue;
            }
            for (const auto& [kind, keys] : timelines.items()) {
                Timeline timeline;
                timeline.target = bone;
                if (kind == "rotate") {
                    timeline.type = Timeline::Type::Rotate;
                    readKeys(keys, timeline, nullptr, nullptr, 0, 1);
                } else if (kind == "translate") {
                    timeline.type = Timeline::Type::Translate;
                    readKeys(keys, timeline, "x", "y", 0, scale_);
                } else if (kind == "scale") {
                    timeline.type = Timeline::Type::Scale;
                    readKeys(keys, timeline, "x", "y", 1, 1);
                } else if (kind == "shear") {
                    timeline.type = Timeline::Type::Shear;
                    readKeys(keys, timeline, "x", "y", 0, 1);
                } else {
                    continue;
                }
                add(std::move(timeline));
            }
        }
    }
    if (const Json* slots = member(json, "slots"); slots && slots->is_object()) {
        for (const auto& [slotName, timelines] : slots->items()) {
            int slot = slotIndex(slotName);
            if (slot < 0 || !timelines.is_object()) {
                skip("animation \"" + name + "\" slot \"" + slotName + "\"");
                continue;
            }
            for (const auto& [kind, keys] : timelines.items()) {
                if (!keys.is_array()) continue;
                Timeline timeline;
                timeline.target = slot;
                const bool attachment = kind == "attachment";
                if (!attachment && kind != "color" && kind != "twoColor") continue;
                timeline.type = attachment ? Timeline::Type::Attachment : Timeline::Type::Color;
                for (const Json& key : keys) {
                    if (!key.is_object()) continue;
                    float time = std::max(number(key, "time", 0), 0.0f);
                    if (!timeline.times.empty()) time = std::max(time, timeline.times.back());
                    timeline.times.push_back(time);
                    Curve curve;
                    readCurve(key, curve);
                    timeline.curves.push_back(curve);
                    if (attachment) {
                        const Json* value = member(key, "name");
                        timeline.names.push_back(value && value->is_string()
                                                     ? std::optional<std::string>(value->get<std::string>())
                                                     : std::nullopt);
                    } else {
                        Color4F c = color(text(key, kind == "color" ? "color" : "light", "ffffffff"));
                        timeline.values.insert(timeline.values.end(), {c.r, c.g, c.b, c.a});
                    }
                }
                add(std::move(timeline));
            }
        }
    }
    // Timelines this runtime does not play still count towards the length of the animation.
    for (const char* other : {"events", "drawOrder", "draworder", "deform", "ffd", "ik", "transform", "path"}) {
        const Json* value = member(json, other);
        if (!value) continue;
        std::vector<const Json*> stack = {value};
        for (size_t guard = 0; !stack.empty() && guard < 100000; ++guard) {
            const Json* node = stack.back();
            stack.pop_back();
            if (node->is_object() && member(*node, "time")) animation.duration = std::max(animation.duration, number(*node, "time", 0));
            if (node->is_structured())
                for (const Json& child : *node) stack.push_back(&child);
        }
    }
    data_.animations.push_back(std::move(animation));
}

}  // namespace

bool SkeletonData::parseJson(const std::string& source, Atlas* atlasToUse, float scale, std::string* error,
                             std::string* warning) {
    std::string why;
    if (source.size() > kMaxBytes) {
        why = "too large";
    } else {
        Json root = Json::parse(source, nullptr, false);
        if (root.is_discarded()) {
            why = "not valid JSON";
        } else {
            Reader reader(*this, atlasToUse, scale);
            absurdNumbers = 0;
            try {
                if (reader.read(root, why)) {
                    atlas = atlasToUse;
                    if (warning && reader.skipped > 0)
                        *warning = std::to_string(reader.skipped) + " part(s) skipped, first: " + reader.firstSkipped;
                    return true;
                }
            } catch (const Json::exception& e) {
                why = e.what();
            }
        }
    }
    bones.clear(), slots.clear(), skins.clear(), animations.clear();
    defaultSkin = nullptr;
    if (error) *error = why;
    return false;
}

// Searches from the start, because the maps used while reading belong to the Reader and are gone
// by now. The result is an index into bones, or -1.
int SkeletonData::findBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::findSlot(const std::string& name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return static_cast<int>(i);
    return -1;
}

Skin* SkeletonData::findSkin(const std::string& name) const {
    for (const auto& skin : skins)
        if (skin->getName() == name) return skin.get();
    return nullptr;
}

// The pointer leads into the animations list and is no longer valid once that list is cleared.
const Animation* SkeletonData::findAnimation(const std::string& name) const {
    for (const Animation& animation : animations)
        if (animation.name == name) return &animation;
    return nullptr;
}

}  // namespace qe
