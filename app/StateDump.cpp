/*
 * Turns the running game into one JSON document. buildDump collects the sections: the caller's
 * callbacks give scene, host calls and state, the recursive dumpTree walks the director's running
 * scene, and the recording audio engine adds its calls when one is current. A last pass over the
 * finished document repairs its text, because the JSON library throws when it serializes a string
 * that is not UTF-8. writeDump then serializes the result into a file. Everything is read from
 * live engine objects without a lock.
 */
#include "StateDump.h"

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <typeinfo>

#include "audio/RecordingAudio.h"
#include "base/Log.h"
#include "core/Director.h"
#include "paint/DrawManager.h"
#include "scene/ParticleSystem.h"
#include "scene/RenderTexture.h"
#include "scene/Sprite.h"
#include "skeleton/SkeletonNode.h"

namespace quiltera {

using nlohmann::json;

std::string nodeType(const qe::Node* node) {
    // The demangled name is allocated with malloc, so the unique_ptr must release it with free,
    // not delete. When demangling fails, the raw type name is used instead.
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status),
                                                std::free);
    std::string type = status == 0 && name ? name.get() : typeid(*node).name();
    // "qe::Sprite" has its last "::" at 2, so the text from 4 on, "Sprite", is kept.
    if (auto colon = type.rfind("::"); colon != std::string::npos) type = type.substr(colon + 2);
    return type;
}

namespace {

// What a room is judged by, beyond the basics every node has.
void addKindDetails(qe::Node* node, json& out) {
    // These tests are separate ifs, not an else chain: a node whose class derives from more than
    // one of these kinds gets the details of each.
    if (auto* sprite = dynamic_cast<qe::Sprite*>(node))
        out["picture"] = sprite->getTexture() ? sprite->getTexture()->getPath() : "";
    if (auto* skeleton = dynamic_cast<qe::SkeletonNode*>(node)) {
        json details = {{"skin", skeleton->getSkin() ? json(skeleton->getSkin()->getName()) : json(nullptr)}};
        json slots = json::array();
        // Without a pose, or below without an animation state, the array stays empty but its key
        // is still written, so a reader can count on "slots" and "tracks".
        if (qe::Skeleton* pose = skeleton->getSkeleton())
            for (const qe::Slot& slot : pose->getSlots()) {
                const qe::Attachment* a = slot.getAttachment();
                slots.push_back({{"name", slot.getName()},
                                 {"attachment", a ? json(a->name) : json(nullptr)},
                                 {"color", {slot.color.r, slot.color.g, slot.color.b, slot.color.a}}});
            }
        details["slots"] = std::move(slots);
        json tracks = json::array();
        // Idle tracks are skipped, so an entry's place in the array is not its track number; that
        // is why the number is stored with it.
        if (qe::AnimationState* state = skeleton->getState())
            for (int t = 0; t < qe::AnimationState::kMaxTracks; ++t)
                if (const qe::Animation* animation = state->getCurrent(t))
                    tracks.push_back({{"track", t}, {"animation", animation->name}, {"time", state->getTrackTime(t)}});
        details["tracks"] = std::move(tracks);
        out["skeleton"] = std::move(details);
    }
    if (auto* particles = dynamic_cast<qe::ParticleSystem*>(node)) out["active"] = particles->isActive();
    if (auto* texture = dynamic_cast<qe::RenderTexture*>(node))
        out["textureSize"] = {texture->getFramebuffer().width(), texture->getFramebuffer().height()};
    if (auto* paint = dynamic_cast<DrawManager*>(node)) {
        static const char* const modes[] = {"copy", "cover", "clear", "ranse"};
        // The number is checked against the table before it indexes it; a mode past the four names
        // is written as "unknown".
        int mode = paint->getDrawType();
        out["paint"] = {{"mode", mode >= 0 && mode < 4 ? modes[mode] : "unknown"},
                        {"queue", paint->getStampQueue().size()},
                        {"target", paint->getTargetSprite() != nullptr}};
    }
}

// The length of the valid UTF-8 sequence at `at`, or 0 (overlong forms, surrogates and code
// points past U+10FFFF are not valid).
size_t sequenceLength(const std::string& text, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong forms, F5 and above would pass U+10FFFF, and 80 to BF
    // are continuation bytes; as lead bytes they all give 0.
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // Reading a second byte is in range here: one-byte text has returned and the length was
    // checked against the end. These four leads allow only part of the usual 80 to BF range.
    unsigned char second = byte(at + 1);
    if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
    if (lead == 0xED && second > 0x9F) return 0;  // surrogate
    if (lead == 0xF0 && second < 0x90) return 0;  // overlong
    if (lead == 0xF4 && second > 0x8F) return 0;  // past U+10FFFF
    return length;
}

// Strings are repaired in place, but the keys of a JSON object cannot be changed, so an object is
// rebuilt under cleaned keys. Two keys that become equal by cleaning collapse into one, and the
// later value wins.
void makeStringsValid(json& value) {
    if (value.is_string()) {
        std::string& text = value.get_ref<std::string&>();
        text = validUtf8(text);
    } else if (value.is_array()) {
        for (json& item : value) makeStringsValid(item);
    } else if (value.is_object()) {
        json cleaned = json::object();
        for (auto& [key, item] : value.items()) {
            makeStringsValid(item);
            cleaned[validUtf8(key)] = std::move(item);
        }
        value = std::move(cleaned);
    }
}

// One recorded audio call as JSON; a file name that is not UTF-8 makes the recorder's own
// writer throw, so such a call is rebuilt with its name cleaned.
json audioCall(const qe::AudioCall& call) {
    try {
        return json::parse(call.toJson());
    } catch (const json::exception&) {
        // The recorder's entry stays as it was; only a copy gets the cleaned name. This second
        // parse has exceptions turned off, so text it cannot read gives a discarded value instead
        // of a throw.
        qe::AudioCall cleaned = call;
        cleaned.file = validUtf8(call.file);
        return json::parse(cleaned.toJson(), nullptr, false);
    }
}

}  // namespace

std::string validUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t length = sequenceLength(text, at);
        // Only one byte is skipped after a failure, so a valid character right behind a bad byte
        // survives: 61 FF 62 becomes "a", U+FFFD, "b". A sequence cut off at the end, such as E2
        // 82, gives two replacement characters.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

// The node must not be null; buildDump checks the root. "position" is the node's own, while
// "world" is its anchor point carried through its parents' transforms.
json dumpTree(qe::Node* node) {
    const qe::Color3B& c = node->getColor();
    const qe::Size& size = node->getContentSize();
    qe::Vec2 world = node->convertToWorldSpace(node->getAnchorPointInPoints());
    json children = json::array();
    for (qe::Node* child : node->getChildren()) children.push_back(dumpTree(child));
    json out = {
        {"name", node->getName()},
        {"tag", node->getTag()},
        {"type", nodeType(node)},
        {"visible", node->isVisible()},
        {"opacity", node->getOpacity()},
        {"color", {c.r, c.g, c.b}},
        {"position", {node->getPositionX(), node->getPositionY()}},
        {"world", {world.x, world.y}},
        {"size", {size.width, size.height}},
        {"scale", {node->getScaleX(), node->getScaleY()}},
        {"rotation", node->getRotation()},
        {"z", node->getLocalZOrder()},
        {"globalZ", node->getGlobalZOrder()},
    };
    addKindDetails(node, out);
    out["children"] = std::move(children);
    return out;
}

json buildDump(const DumpSources& sources) {
    json dump;
    dump["scene"] = sources.scene ? sources.scene() : json{{"kind", "none"}};
    qe::Scene* running = qe::Director::getInstance()->getRunningScene();
    dump["tree"] = running ? dumpTree(running) : json(nullptr);
    json audio = json::array();
    if (auto* recorder = qe::RecordingAudioEngine::current())
        for (const auto& call : recorder->calls()) audio.push_back(audioCall(call));
    dump["audio"] = std::move(audio);
    dump["audioState"] = json(nullptr);
    // The playing state is parsed apart from the calls, so a failure here costs only this section,
    // and the dump says why.
    if (auto* recorder = qe::RecordingAudioEngine::current()) {
        try {
            dump["audioState"] = json::parse(recorder->stateJson());
        } catch (const json::exception&) {
            dump["audioState"] = "unreadable: a playing file's name is not UTF-8";
        }
    }
    dump["host"] = sources.host ? sources.host() : json::array();
    dump["log"] = qe::Log::lines();
    dump["state"] = sources.state ? sources.state() : json::object();
    dump["time"] = qe::Director::getInstance()->getTotalTime();
    dump["frames"] = qe::Director::getInstance()->getTotalFrames();
    // This has to come after the last section is added, as the callbacks and the log can bring in
    // raw bytes too.
    makeStringsValid(dump);
    return dump;
}

// The file is opened first, so a path that cannot be opened returns false before the tree is
// walked.
bool writeDump(const std::string& path, const DumpSources& sources) {
    std::ofstream out(path);
    if (!out) return false;
    out << buildDump(sources).dump(1) << '\n';
    return static_cast<bool>(out);
}

}  // namespace quiltera
