#include "harness/Stage.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "base/Log.h"

namespace qe::test {

Stage::Stage(Size window, Scene* scene) {
    Director::destroyInstance();
    Log::setEcho(getenv("QE_TEST_LOG") != nullptr);
    Director* director = Director::getInstance();
    director->setWindowSize(window);
    director->setAnimationInterval(1.0 / 60);
    director->runWithScene(scene ? scene : Scene::create());
    frames(1);
}

Stage::~Stage() { Director::destroyInstance(); }

void Stage::tap(Vec2 p) {
    down(p);
    frames(1);
    up(p);
}

void Stage::drag(Vec2 from, Vec2 to, double seconds) {
    down(from);
    int steps = std::max(1, static_cast<int>(std::llround(seconds * 60)));
    for (int i = 1; i <= steps; ++i) {
        frames(1);
        float t = static_cast<float>(i) / steps;
        move(from + (to - from) * t);
    }
    up(to);
}

Node* Stage::find(const std::string& path) const { return find(scene(), path); }

Node* Stage::find(Node* root, const std::string& path) {
    if (!root) return nullptr;
    std::vector<std::string> parts;
    std::stringstream in(path);
    for (std::string part; std::getline(in, part, '/');)
        if (!part.empty()) parts.push_back(part);
    // Each step searches the subtree below the current node, depth first, pre-order.
    std::function<Node*(Node*, const std::string&)> search = [&](Node* n, const std::string& key) -> Node* {
        for (Node* child : n->getChildren()) {
            bool hit = key[0] == '#' ? std::to_string(child->getTag()) == key.substr(1) : child->getName() == key;
            if (hit) return child;
            if (Node* deeper = search(child, key)) return deeper;
        }
        return nullptr;
    };
    Node* current = root;
    for (const std::string& part : parts) {
        current = search(current, part);
        if (!current) return nullptr;
    }
    return current;
}

}  // namespace qe::test
