// The layout loader: checks every property's type while building the tree, so that a bad file
// gives one log line with the path to the bad value and an empty node instead of half a tree.
#include "layout/LayoutLoader.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "image/Texture.h"
#include "layout/Armature.h"
#include "layout/SpriteSheet.h"
#include "layout/UIScrollView.h"
#include "scene/ParticleSystem.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

namespace qe {
namespace {

using Json = nlohmann::json;

constexpr int kMaxDepth = 64;  // deeper trees are broken files (and would exhaust the stack)
constexpr int kMaxNodes = 10000;  // a screen of far fewer; more is a broken file costing minutes a frame
// Design space is 768 x 1024; a number far beyond it is a broken file, and would overflow in floats.
constexpr double kMaxMagnitude = 1e6;
const std::string kNumberRange = "from -1000000 to 1000000";

struct LayoutError {
    // Already carries the path, as in: root.children[2]: must be an object.
    std::string message;
};

// One JSON object being read, with its path for messages and the keys already used.
class Props {
public:
    // Keeps a reference to the JSON object, so the parsed document must outlive this reader.
    Props(const Json& object, std::string path) : json_(object), path_(std::move(path)) {
        if (!json_.is_object()) fail("must be an object");
    }

    // Does not return, which is why callers go on to use a value right after a failed check
    // without an else.
    [[noreturn]] void fail(const std::string& why) const { throw LayoutError{path_ + ": " + why}; }
    [[noreturn]] void fail(const char* key, const std::string& why) const {
        throw LayoutError{path_ + ": \"" + key + "\" " + why};
    }
    const std::string& path() const { return path_; }

    // Notes the key even when it is absent. Null means absent; a JSON null gives a real pointer
    // and then fails the caller's type check.
    const Json* get(const char* key) {
        // Only the pointer is stored, so keys have to be string literals or live as long as this
        // object.
        used_.push_back(key);
        auto it = json_.find(key);
        return it == json_.end() ? nullptr : &*it;
    }
    // Does not mark the key as used: a key that is only tested here is still reported by
    // rejectUnknown.
    bool has(const char* key) const { return json_.contains(key); }

    double number(const char* key, double fallback) {
        const Json* v = get(key);
        if (!v) return fallback;
        if (!v->is_number() || !inRange(v->get<double>())) fail(key, "must be a number " + kNumberRange);
        return v->get<double>();
    }
    int integer(const char* key, int fallback, int low = std::numeric_limits<int>::min(),
                int high = std::numeric_limits<int>::max()) {
        const Json* v = get(key);
        if (!v) return fallback;
        double d = v->is_number() ? v->get<double>() : NAN;
        if (!std::isfinite(d) || d != std::floor(d) || d < low || d > high) {
            fail(key, "must be an integer from " + std::to_string(low) + " to " + std::to_string(high));
            return fallback;
        }
        return static_cast<int>(d);
    }
    bool boolean(const char* key, bool fallback) {
        const Json* v = get(key);
        if (!v) return fallback;
        if (!v->is_boolean()) fail(key, "must be true or false");
        return v->get<bool>();
    }
    std::string text(const char* key, const std::string& fallback = "") {
        const Json* v = get(key);
        if (!v) return fallback;
        if (!v->is_string()) fail(key, "must be a string");
        return v->get<std::string>();
    }
    // [a, b] of numbers.
    bool pair(const char* key, float& a, float& b) {
        const Json* v = get(key);
        if (!v) return false;
        if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number() ||
            !inRange((*v)[0].get<double>()) || !inRange((*v)[1].get<double>()))
            fail(key, "must be [number, number], each " + kNumberRange);
        a = (*v)[0].get<float>();
        b = (*v)[1].get<float>();
        return true;
    }
    bool color(const char* key, Color3B& out) {
        const Json* v = get(key);
        if (!v) return false;
        bool ok = v->is_array() && v->size() == 3;
        uint8_t c[3] = {};
        for (size_t i = 0; ok && i < 3; ++i) {
            const Json& e = (*v)[i];
            ok = e.is_number_integer() && e.get<long long>() >= 0 && e.get<long long>() <= 255;
            if (ok) c[i] = static_cast<uint8_t>(e.get<long long>());
        }
        if (!ok) fail(key, "must be [red, green, blue], each an integer from 0 to 255");
        out = Color3B(c[0], c[1], c[2]);
        return true;
    }
    // Keys nobody asked for are mistakes (a misspelt property would otherwise pass unseen).
    void rejectUnknown() const {
        for (const auto& [key, value] : json_.items()) {
            if (key == "comment") continue;
            bool known = false;
            for (const char* u : used_) known = known || key == u;
            if (!known) fail("unknown property \"" + key + "\"");
        }
    }

private:
    static bool inRange(double d) { return std::isfinite(d) && std::fabs(d) <= kMaxMagnitude; }

    const Json& json_;
    std::string path_;
    std::vector<const char*> used_;
};

class Builder {
public:
    Node* build(const Json& description, const std::string& path, int depth);

private:
    Node* createOfKind(Props& props, const std::string& kind);
    void applyCommon(Node* node, Props& props);
    void addChildren(Node* node, Props& props, int depth);
    void addBones(ui::Armature* armature, Props& props, int depth);
    void applyScrollView(ui::ScrollView* view, Props& props);

    int nodes_ = 0;
};

Node* Builder::build(const Json& description, const std::string& path, int depth) {
    Props props(description, path);
    if (depth > kMaxDepth) props.fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
    if (++nodes_ > kMaxNodes) props.fail("more than " + std::to_string(kMaxNodes) + " nodes in one file");
    std::string kind = props.text("kind", "node");
    Node* node = createOfKind(props, kind);
    applyCommon(node, props);
    if (auto* view = dynamic_cast<ui::ScrollView*>(node)) applyScrollView(view, props);
    if (auto* armature = dynamic_cast<ui::Armature*>(node)) addBones(armature, props, depth);
    addChildren(node, props, depth);
    props.rejectUnknown();
    return node;
}

// Reads the keys that belong to one kind only, so a "file" on a plain node stays unread and is
// reported as unknown.
Node* Builder::createOfKind(Props& props, const std::string& kind) {
    if (kind == "node") return Node::create();
    if (kind == "layer") {
        // Window-sized unless the file gives a size.
        return LayerColor::create(Color4B(255, 255, 255, 255), Runtime::windowSize.width, Runtime::windowSize.height);
    }
    if (kind == "sprite") {
        std::string file = props.text("file");
        std::string sheet = props.text("sheet");
        // All three are read before any is judged. With "file" given, "frame" is accepted but has
        // no effect.
        std::string frame = props.text("frame");
        if (!file.empty() && !sheet.empty()) props.fail("a sprite takes \"file\" or \"sheet\", not both");
        if (!file.empty()) return Sprite::create(file);
        if (sheet.empty() || frame.empty()) props.fail("a sprite needs \"file\", or \"sheet\" and \"frame\"");
        // A frame that cannot be had is like a missing picture: logged, an empty sprite.
        SpriteFrame* sf = SpriteSheet::frame(sheet, frame);
        return sf ? Sprite::createWithSpriteFrame(sf) : Sprite::create();
    }
    if (kind == "scrollview") return ui::ScrollView::create();
    if (kind == "armature") return ui::Armature::create();
    if (kind == "particle") {
        std::string file = props.text("file");
        if (file.empty()) props.fail("a particle node needs \"file\"");
        ParticleSystem* system = ParticleSystem::create(file);
        system->setAutoRemoveOnFinish(props.boolean("autoRemove", false));
        std::string type = props.text("positionType", "free");
        if (type == "grouped")
            system->setPositionType(ParticleSystem::PositionType::Grouped);
        else if (type != "free")
            props.fail("positionType", "must be \"free\" or \"grouped\"");
        return system;
    }
    // fail() does not return, so no node has to be returned here.
    props.fail("kind", "is unknown: \"" + kind + "\"");
}

// Serves nodes and bones alike. Absent size, anchor, position, color and opacity leave the node's
// own values alone; the other plain properties are set to the defaults given here.
void Builder::applyCommon(Node* node, Props& props) {
    float a = 0, b = 0;
    node->setName(props.text("name"));
    node->setTag(props.integer("tag", -1));
    if (props.pair("size", a, b)) {
        if (a < 0 || b < 0) props.fail("size", "must not be negative");
        node->setContentSize(Size(a, b));
    }
    if (props.pair("anchor", a, b)) node->setAnchorPoint(Vec2(a, b));
    if (props.pair("position", a, b)) node->setPosition(Vec2(a, b));
    // "scale" is the fallback for both axes: scale 2 with scaleX 3 gives 3 across and 2 up.
    float scale = static_cast<float>(props.number("scale", 1));
    node->setScale(static_cast<float>(props.number("scaleX", scale)), static_cast<float>(props.number("scaleY", scale)));
    node->setRotation(static_cast<float>(props.number("rotation", 0)));
    node->setSkewX(static_cast<float>(props.number("skewX", 0)));
    node->setSkewY(static_cast<float>(props.number("skewY", 0)));
    node->setVisible(props.boolean("visible", true));
    // The limits 0 to 255 make the cast to uint8_t exact.
    node->setOpacity(static_cast<uint8_t>(props.integer("opacity", node->getOpacity(), 0, 255)));
    Color3B color;
    if (props.color("color", color)) node->setColor(color);
    node->setLocalZOrder(props.integer("z", 0));
    node->setGlobalZOrder(static_cast<float>(props.number("globalZ", 0)));
    node->setUserInt(props.integer("userInt", 0));
    node->setUserString(props.text("userString"));
    // The flips are read only when one is present, so another kind of node gets this message
    // instead of "unknown property". If just one is given, the other is set to false.
    if (props.has("flipX") || props.has("flipY")) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (!sprite) props.fail("flips apply to sprites only");
        sprite->setFlippedX(props.boolean("flipX", false));
        sprite->setFlippedY(props.boolean("flipY", false));
    }
}

// Each switch is set even when its key is absent, so a plain scroll view is horizontal, with
// bounce, inertia, touch and swallowing on and the scroll bar off.
void Builder::applyScrollView(ui::ScrollView* view, Props& props) {
    std::string direction = props.text("direction", "horizontal");
    if (direction == "horizontal")
        view->setDirection(ui::ScrollView::Direction::Horizontal);
    else if (direction == "vertical")
        view->setDirection(ui::ScrollView::Direction::Vertical);
    else if (direction == "both")
        view->setDirection(ui::ScrollView::Direction::Both);
    else if (direction == "none")
        view->setDirection(ui::ScrollView::Direction::None);
    else
        props.fail("direction", "must be \"horizontal\", \"vertical\", \"both\" or \"none\"");
    view->setBounceEnabled(props.boolean("bounce", true));
    view->setInertiaScrollEnabled(props.boolean("inertia", true));
    view->setScrollBarEnabled(props.boolean("scrollBar", false));
    view->setSwallowTouches(props.boolean("swallow", true));
    view->setTouchEnabled(props.boolean("touchEnabled", true));
    float a = 0, b = 0;
    // Without this key the view keeps the inner size it already has.
    if (props.pair("innerSize", a, b)) {
        if (a < 0 || b < 0) props.fail("innerSize", "must not be negative");
        view->setInnerContainerSize(Size(a, b));
    }
    if (props.pair("innerPosition", a, b)) view->setInnerContainerPosition(Vec2(a, b));
}

void Builder::addChildren(Node* node, Props& props, int depth) {
    const Json* children = props.get("children");
    if (!children) return;
    if (!children->is_array()) props.fail("children", "must be an array of nodes");
    for (size_t i = 0; i < children->size(); ++i) {
        // The child's whole subtree is built before it is attached. Paths grow with each level, as
        // in root.children[0].children[2].
        Node* child = build((*children)[i], props.path() + ".children[" + std::to_string(i) + "]", depth + 1);
        // addChild would overwrite the tag and z read from the file with its defaults.
        node->addChild(child, child->getLocalZOrder(), child->getTag());
    }
}

void Builder::addBones(ui::Armature* armature, Props& props, int depth) {
    const Json* bones = props.get("bones");
    if (!bones) return;
    if (!bones->is_array()) props.fail("bones", "must be an array of bones");
    for (size_t i = 0; i < bones->size(); ++i) {
        Props bp((*bones)[i], props.path() + ".bones[" + std::to_string(i) + "]");
        if (++nodes_ > kMaxNodes) bp.fail("more than " + std::to_string(kMaxNodes) + " nodes in one file");
        std::string name = bp.text("name");
        if (name.empty()) bp.fail("a bone needs a \"name\"");
        ui::Bone* bone = ui::Bone::create(name);
        std::string parent = bp.text("parent");
        applyCommon(bone, bp);
        bone->setName(name);
        if (const Json* display = bp.get("display"))
            bone->setDisplay(build(*display, bp.path() + ".display", depth + 1));
        addChildren(bone, bp, depth);
        bp.rejectUnknown();
        if (armature->getBone(name)) bp.fail("a bone \"" + name + "\" comes earlier");
        if (!parent.empty() && !armature->getBone(parent))
            bp.fail("parent", "names no earlier bone: \"" + parent + "\"");
        armature->addBone(bone, parent);
    }
}

}  // namespace

Node* LayoutLoader::load(const std::string& file) {
    std::optional<std::string> text = FileUtils::readText(file);
    if (!text) {
        log("Layout \"%s\": %s", file.c_str(), FileUtils::exists(file) ? "cannot read the file" : "file not found");
        return Node::create();
    }
    return loadFromText(*text, file);
}

namespace {
struct Seen {
    std::unordered_set<std::string> pictures, sheets;
};

void collectPictures(const Json& value, std::vector<std::string>& out, Seen& seen) {
    auto add = [&](const std::string& picture) {
        if (!picture.empty() && seen.pictures.insert(picture).second) out.push_back(picture);
    };
    if (value.is_array()) {
        for (const Json& item : value) collectPictures(item, out, seen);
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.key() == "file" && it->is_string()) {
                const std::string& file = it->get_ref<const std::string&>();
                auto ends = [&](const char* tail) {
                    const size_t n = std::strlen(tail);
                    return file.size() >= n && file.compare(file.size() - n, n, tail) == 0;
                };
                if (ends(".png") || ends(".jpg") || ends(".jpeg")) add(file);
            } else if (it.key() == "sheet" && it->is_string()) {
                // Each sheet read once; no more of them than the builder would make nodes.
                const std::string& sheet = it->get_ref<const std::string&>();
                if (seen.sheets.size() < static_cast<size_t>(kMaxNodes) && seen.sheets.insert(sheet).second)
                    add(SpriteSheet::picture(sheet));
            } else {
                collectPictures(*it, out, seen);
            }
        }
    }
}

// Every picture file a layout names, wherever in it, and the pictures of the sprite sheets it
// names; each once, in the order they first come.
void picturesOf(const Json& value, std::vector<std::string>& out) {
    Seen seen;
    seen.pictures.insert(out.begin(), out.end());
    collectPictures(value, out, seen);
}
}  // namespace

std::vector<std::string> LayoutLoader::pictureFiles(const std::string& file) {
    std::vector<std::string> pictures;
    std::optional<std::string> text = FileUtils::readText(file);
    if (!text) {
        log("Layout \"%s\": %s (listing its pictures)", file.c_str(),
            FileUtils::exists(file) ? "cannot read the file" : "file not found");
        return pictures;
    }
    Json doc = Json::parse(*text, nullptr, false);
    const Json* root = nullptr;
    if (doc.is_object())
        if (auto it = doc.find("root"); it != doc.end() && it->is_object()) root = &*it;
    if (!root) {
        log("Layout \"%s\": %s (listing its pictures)", file.c_str(),
            doc.is_discarded() ? "not valid JSON" : "needs a \"root\" node");
        return pictures;
    }
    picturesOf(*root, pictures);
    return pictures;
}

Node* LayoutLoader::loadFromText(const std::string& text, const std::string& nameForLog) {
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        log("Layout \"%s\": not valid JSON", nameForLog.c_str());
        return Node::create();
    }
    try {
        Props top(doc, "file");
        top.integer("version", 1, 1, 1);
        const Json* root = top.get("root");
        if (!root) top.fail("needs a \"root\" node");
        top.rejectUnknown();
        // The pictures decoded together first, not one by one as the nodes are made.
        std::vector<std::string> pictures;
        picturesOf(*root, pictures);
        TextureCache::instance().preload(pictures);
        return Builder().build(*root, "root", 0);
    } catch (const LayoutError& error) {
        log("Layout \"%s\": %s", nameForLog.c_str(), error.message.c_str());
    } catch (const std::exception& error) {
        log("Layout \"%s\": %s", nameForLog.c_str(), error.what());
    }
    // Whatever was built before the error is autoreleased and goes with the frame.
    return Node::create();
}

}  // namespace qe
