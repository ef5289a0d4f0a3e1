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
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status),
                                                std::free);
    std::string type = status == 0 && name ? name.get() : typeid(*node).name();
    if (auto colon = type.rfind("::"); colon != std::string::npos) type = type.substr(colon + 2);
    return type;
}

namespace {

// What a room is judged by, beyond the basics every node has.
void addKindDetails(qe::Node* node, json& out) {
    if (auto* sprite = dynamic_cast<qe::Sprite*>(node))
        out["picture"] = sprite->getTexture() ? sprite->getTexture()->getPath() : "";
    if (auto* skeleton = dynamic_cast<qe::SkeletonNode*>(node)) {
        json details = {{"skin", skeleton->getSkin() ? json(skeleton->getSkin()->getName()) : json(nullptr)}};
        json slots = json::array();
        if (qe::Skeleton* pose = skeleton->getSkeleton())
            for (const qe::Slot& slot : pose->getSlots()) {
                const qe::Attachment* a = slot.getAttachment();
                slots.push_back({{"name", slot.getName()},
                                 {"attachment", a ? json(a->name) : json(nullptr)},
                                 {"color", {slot.color.r, slot.color.g, slot.color.b, slot.color.a}}});
            }
        details["slots"] = std::move(slots);
        json tracks = json::array();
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
        int mode = paint->getDrawType();
        out["paint"] = {{"mode", mode >= 0 && mode < 4 ? modes[mode] : "unknown"},
                        {"queue", paint->getStampQueue().size()},
                        {"target", paint->getTargetSprite() != nullptr}};
    }
}

}  // namespace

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
        for (const auto& call : recorder->calls()) audio.push_back(json::parse(call.toJson()));
    dump["audio"] = std::move(audio);
    dump["audioState"] = qe::RecordingAudioEngine::current()
                             ? json::parse(qe::RecordingAudioEngine::current()->stateJson())
                             : json(nullptr);
    dump["host"] = sources.host ? sources.host() : json::array();
    dump["log"] = qe::Log::lines();
    dump["state"] = sources.state ? sources.state() : json::object();
    dump["time"] = qe::Director::getInstance()->getTotalTime();
    dump["frames"] = qe::Director::getInstance()->getTotalFrames();
    return dump;
}

bool writeDump(const std::string& path, const DumpSources& sources) {
    std::ofstream out(path);
    if (!out) return false;
    out << buildDump(sources).dump(1) << '\n';
    return static_cast<bool>(out);
}

}  // namespace quiltera
