/*
 * Splits a path at its slashes and walks down the node tree, each step searching below the node
 * found by the one before.
 */
#include "scene/NodePath.h"

#include <sstream>
#include <vector>

namespace qe {
namespace {

bool matches(const Node* node, const std::string& step) {
    // The tag is compared as text, so "#0170" does not match tag 170, and a lone "#" matches
    // nothing.
    if (step[0] == '#') return step.size() > 1 && std::to_string(node->getTag()) == step.substr(1);
    return node->getName() == step;
}

Node* searchBelow(Node* node, const std::string& step) {
    for (Node* child : node->getChildren()) {
        if (matches(child, step)) return child;
        if (Node* deeper = searchBelow(child, step)) return deeper;
    }
    return nullptr;
}

}  // namespace

Node* findNodeByPath(Node* root, const std::string& path) {
    if (!root) return nullptr;
    std::vector<std::string> steps;
    std::stringstream in(path);
    for (std::string step; std::getline(in, step, '/');)
        if (!step.empty()) steps.push_back(step);
    if (steps.empty()) return nullptr;
    Node* current = root;
    for (const std::string& step : steps) {
        // The first match is final: if a later step fails below it, no other node of that name is
        // tried.
        current = searchBelow(current, step);
        if (!current) return nullptr;
    }
    return current;
}

}  // namespace qe
