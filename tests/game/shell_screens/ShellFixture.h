// Shared set-up for the shell tests: a stage on the built pack, a fresh recorder, a recording
// host that knows the ad calls, and look-ups into what the audio engine was asked.
#pragma once
#include <string>
#include <vector>

#include "audio/RecordingAudio.h"
#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "host/RecordingHost.h"
#include "mediators/ButtonMediator.h"
#include "shell/AnimationMediator.h"
#include "shell/GameScene.h"
#include "shell/SelectScene.h"
#include "shell/StartScene.h"
#include "utils/GameOther.h"

struct ShellStage {
    explicit ShellStage(qe::Size window = qe::Size(768, 1024)) : stage(window) {
        qe::FileUtils::setSearchRoot(QT_PACK_DIR);
        qe::AudioEngine::destroyInstance();
        qe::RecordingHost& h = qe::Host::install<qe::RecordingHost>();
        for (const char* m : {"showAdmobJNI", "hideAdmobJNI", "showChartBoostJNI", "showAdmobInterstitialAdJNI", "showMessage"})
            h.answerVoid(m);
    }
    ~ShellStage() { GameScene::roomFactory = nullptr; }
    // From now on the activity rooms are plain ButtonMediators that do nothing by themselves (no
    // greeting, no answer of their own), so a test sees the shell alone.
    static void plainRooms() {
        GameScene::roomFactory = [](int house) -> ButtonMediator* {
            if (house == houseAnimation) return AnimationMediator::create();
            if (house == houseSelect) return SelectScene::create();
            return ButtonMediator::create();
        };
    }
    // Runs the hub on `house` and lets it build.
    void hub(int house) {
        qe::Director::getInstance()->replaceScene(GameScene::createScene(house, false));
        stage.frames(1);
    }
    static qe::RecordingAudioEngine& audio() { return *qe::RecordingAudioEngine::current(); }
    // Effect files started so far, in order.
    static std::vector<std::string> effects() {
        std::vector<std::string> out;
        for (const auto& c : audio().calls())
            if (c.kind == qe::AudioCall::Kind::PlayEffect) out.push_back(c.file);
        return out;
    }
    static int count(qe::AudioCall::Kind kind, const std::string& file = {}) {
        int n = 0;
        for (const auto& c : audio().calls()) n += c.kind == kind && (file.empty() || c.file == file);
        return n;
    }
    // The world position of a node's anchor, where a finger would tap it.
    static qe::Vec2 at(qe::Node* node) { return node->convertToWorldSpaceAR(qe::Vec2()); }

    qe::test::Stage stage;
};
