// The test stage: a headless director at a window size, a virtual clock, real touches and keys
// through the engine's dispatcher, node look-up by path, screenshots.
#pragma once
#include <string>

#include "audio/RecordingAudio.h"
#include "base/Log.h"
#include "core/Director.h"
#include "platform/Headless.h"

namespace qe::test {

class Stage {
public:
    // Starts a fresh director with an empty running scene (or `scene`).
    explicit Stage(Size window = Size(768, 1024), Scene* scene = nullptr);
    ~Stage();

    Scene* scene() const { return Director::getInstance()->getRunningScene(); }
    HeadlessFrontend& frontend() { return frontend_; }

    // Advances virtual time in whole frames of 1/60 s.
    void advance(double seconds) { frontend_.advance(seconds); }
    void frames(int count) { frontend_.frames(count); }

    void down(Vec2 p) { frontend_.touchDown(p); }
    void move(Vec2 p) { frontend_.touchMove(p); }
    void up(Vec2 p) { frontend_.touchUp(p); }
    // The three ways a held finger ends: lifted, taken by the host, or lost with the game going
    // to the background (and coming back).
    enum class TouchEnd { Lift, HostCancel, Background };
    void end(TouchEnd how, Vec2 p) {
        if (how == TouchEnd::Lift) {
            up(p);
        } else if (how == TouchEnd::HostCancel) {
            frontend_.touchCancel(p);
        } else {
            frontend_.enterBackground();
            frontend_.enterForeground();
        }
    }
    // Down, one frame, up.
    void tap(Vec2 p);
    // Down at `from`, moves spread over `seconds` (one a frame), up at `to`.
    void drag(Vec2 from, Vec2 to, double seconds);
    void back() { frontend_.key(KeyCode::Back); }

    // "a/b/#12": names, '#' for a tag, searched depth-first from the running scene; null if none.
    Node* find(const std::string& path) const;
    static Node* find(Node* root, const std::string& path);

    // What the audio engine was asked (the recording back-end, installed fresh by the stage).
    RecordingAudioEngine& audio() const;
    // The log lines written since the stage started.
    std::vector<std::string> log() const { return Log::lines(); }

    bool screenshot(const std::string& path) { return frontend_.screenshot(path); }
    const Framebuffer& render() { return Director::getInstance()->render(); }

private:
    HeadlessFrontend frontend_;
};

// A fresh folder for one test process's files: tests run in parallel, each in its own process.
std::string scratchFolder(const std::string& name);

}  // namespace qe::test
