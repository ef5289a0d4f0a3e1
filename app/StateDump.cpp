#include "StateDump.h"

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <typeinfo>

#include "audio/RecordingAudio.h"
#include "base/Log.h"
#include "core/Director.h"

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

json dumpTree(qe::Node* node) {
    const qe::Color3B& c = node->getColor();
    const qe::Size& size = node->getContentSize();
    qe::Vec2 world = node->convertToWorldSpace(node->getAnchorPointInPoints());
    json children = json::array();
    for (qe::Node* child : node->getChildren()) children.push_back(dumpTree(child));
    return {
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
        {"children", std::move(children)},
    };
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
