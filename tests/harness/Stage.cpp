/*
 * Drives the engine for one test through process-wide singletons. Construction resets director,
 * log and audio, so a second live stage would pull the director from under the first. Gestures
 * interleave touches with frames, letting the engine run between them.
 */
#include "harness/Stage.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "base/Log.h"
#include "scene/NodePath.h"

namespace qe::test {

Stage::Stage(Size window, Scene* scene) {
    Director::destroyInstance();
    Log::setEcho(getenv("QE_TEST_LOG") != nullptr);
    Log::clear();
    AudioEngine::setInstance(nullptr);  // a fresh recorder
    Director* director = Director::getInstance();
    director->setWindowSize(window);
    director->setAnimationInterval(1.0 / 60);
    director->runWithScene(scene ? scene : Scene::create());
    frames(1);
}

Stage::~Stage() { Director::destroyInstance(); }

RecordingAudioEngine& Stage::audio() const {
    // Called for its side effect: the constructor cleared the instance, and current() is
    // dereferenced next.
    AudioEngine::getInstance();
    return *RecordingAudioEngine::current();
}

void Stage::tap(Vec2 p) {
    down(p);
    frames(1);
    up(p);
}

void Stage::drag(Vec2 from, Vec2 to, double seconds) {
    down(from);
    // 0.5 s gives 30 steps; zero or negative still gives one.
    int steps = std::max(1, static_cast<int>(std::llround(seconds * 60)));
    for (int i = 1; i <= steps; ++i) {
        frames(1);
        // Starting at i = 1 makes the last t exactly 1.
        float t = static_cast<float>(i) / steps;
        move(from + (to - from) * t);
    }
    up(to);
}

std::string scratchFolder(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::error_code ec;
    // Process ids get reused, so an old folder may exist.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir.string();
}

Node* Stage::find(const std::string& path) const { return find(scene(), path); }

Node* Stage::find(Node* root, const std::string& path) { return findNodeByPath(root, path); }

}  // namespace qe::test
