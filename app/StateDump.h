// The state dump of a scenario's `dump` line: scene, node tree, audio and host calls, log, game state.
#pragma once
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "scene/Node.h"

namespace quiltera {

// One node and its subtree: name, tag, type, visible, opacity, color, position, world, size,
// scale, rotation, z, children.
nlohmann::json dumpTree(qe::Node* node);
// The class name of a node, without namespaces ("Sprite", "GameScene").
std::string nodeType(const qe::Node* node);

struct DumpSources {
    std::function<nlohmann::json()> scene;   // {"kind": ..., and what the kind adds}
    std::function<nlohmann::json()> host;    // the host calls, in order
    std::function<nlohmann::json()> state;   // the game's stored choices and shared flags
};

// Every string in the dump (keys too) is valid UTF-8: names and log lines echo file and asset
// names byte for byte, and each byte that is no part of a valid sequence becomes U+FFFD.
nlohmann::json buildDump(const DumpSources& sources);
std::string validUtf8(const std::string& text);
bool writeDump(const std::string& path, const DumpSources& sources);

}  // namespace quiltera
