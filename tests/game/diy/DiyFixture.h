// A hub on the DIY workshop, played through real touches: tools are picked up by a hold and
// dragged until the room takes them; the rod is rubbed one move at a time.
#pragma once
#include <cmath>
#include <string>

#include "audio/AudioEngine.h"
#include "audio/RecordingAudio.h"
#include "base/FileUtils.h"
#include "base/Random.h"
#include "harness/Stage.h"
#include "host/RecordingHost.h"
#include "rooms/DIYMediator.h"
#include "shell/Dailog.h"
#include "shell/GameScene.h"
#include "utils/GameOther.h"

struct Workshop {
    // `greeted`: the greeting was shown earlier in the run, so the room slides straight in.
    explicit Workshop(bool greeted = true, qe::Size window = qe::Size(768, 1024), bool fromSpa = false)
        : stage(window) {
        qe::FileUtils::setSearchRoot(QT_PACK_DIR);
        qe::RecordingHost& host = qe::Host::install<qe::RecordingHost>();
        for (const char* m : {"showAdmobJNI", "hideAdmobJNI", "showChartBoostJNI", "showAdmobInterstitialAdJNI"})
            host.answerVoid(m);
        GameOther::duihua.fill(0);
        GameOther::duihua[GameOther::kDiyGreeting] = greeted ? 1 : 0;
        GameOther::mianmos.fill(0);
        GameOther::isFormSpa = fromSpa;
        qe::Random::seed(7);
        qe::Director::getInstance()->replaceScene(GameScene::createScene(houseDIY, false));
        stage.frames(1);
        if (greeted) stage.advance(4.6);  // table, rack and bowl in, "next" shown
    }

    DIYMediator* room() const { return DIYMediator::diyMediatorInstance; }
    qe::Node* node(const std::string& path) const { return qe::test::Stage::find(room()->_center, path); }
    static qe::Vec2 at(qe::Node* n) { return n->convertToWorldSpaceAR(qe::Vec2()); }
    qe::Vec2 at(const std::string& path) const { return at(node(path)); }
    // The bowl itself (while it pours, a copy named "bowl" sits in "bowlVec").
    qe::Node* bowl() const { return room()->_center->getChildByName("bowl"); }
    qe::Node* petals() const { return node("bowl/wanliwupin/huabanda"); }
    qe::Node* bits() const { return node("bowl/wanliwupin/huabansuipian_bowl"); }
    qe::Node* bowlRod() const { return node("bowl/wanliwupin/bolibang_diy"); }

    // Holds the finger on `source` until it is picked up, then moves it, one move a frame, until
    // `probe` (the drag icon, or its child of that name) lies over `target`; lets the room's
    // absorb finish and lifts the finger.
    void dragOnto(qe::Node* source, qe::Node* target, const std::string& probe = {}) {
        qe::Vec2 finger = at(source);
        stage.down(finger);
        stage.advance(0.35);
        stage.move(finger);  // the icon stops its pick-up flight and sits under the finger
        stage.frames(1);
        qe::Sprite* icon = room()->getDropIcon();
        if (icon && room()->getDragActive()) {
            qe::Node* p = probe.empty() ? icon : icon->getChildByName(probe);
            qe::Vec2 delta = at(target) - at(p ? p : icon);
            for (int i = 1; i <= 10 && room()->getDropIcon() && room()->getDragActive(); ++i) {
                stage.move(finger + delta * (i / 10.0f));
                stage.frames(1);
            }
            finger = finger + delta;
        }
        stage.advance(0.3);
        stage.up(finger);
        stage.frames(1);
    }
    void dropPetal(int plate) { dragOnto(node("jiazi/pan" + std::to_string(plate) + "_diy"), node("bowl/_bowl_1_diy")); }
    void putRodIn() { dragOnto(node("bolibang/bolibang_diy"), node("bowl/_bowl_1_diy")); }
    void pourFlask() { dragOnto(node("zhuixingshaoping/shaoping_diy"), node("bowl/_bowl_1_diy")); }
    void pourBowl() { dragOnto(bowl(), node("mianmoping/_mianmoping_diy"), "_bowl_2_diy"); }

    // A finger on the rod in the bowl, rubbing sideways `moves` times (the finger stays down).
    void rub(int moves) {
        qe::Vec2 start = at(bowlRod());
        stage.down(start);
        for (int i = 0; i < moves; ++i) {
            stage.move(start + qe::Vec2(i % 2 ? -30.0f : 30.0f, 0));
            stage.frames(1);
        }
    }
    void lift() {
        stage.up(at(bowlRod()));
        stage.frames(1);
    }

    // A batch up to the crushed petals (the flask slid in), then the pour, then the paste.
    void crush(std::initializer_list<int> plates) {
        for (int plate : plates) dropPetal(plate);
        stage.advance(1.2);  // the rod's tray slides in
        putRodIn();
        rub(123);
        lift();
        stage.advance(2.2);  // the rod flies back, the flask slides in
    }
    void pour() {
        pourFlask();
        stage.advance(6.5);  // poured, the flask is back
    }
    void stir() {
        putRodIn();
        rub(117);
        lift();
        stage.advance(2.2);  // the rod flies back, the jar slides in
    }
    void makePaste(std::initializer_list<int> plates) {
        crush(plates);
        pour();
        stir();
    }
    void fillJar() {
        pourBowl();
        stage.advance(5.0);  // paste into the jar, the bowl comes back, the box drops in
    }

    int count(qe::AudioCall::Kind kind, const std::string& file) const {
        int n = 0;
        for (const auto& call : qe::RecordingAudioEngine::current()->calls()) n += call.kind == kind && call.file == file;
        return n;
    }
    bool looping(const std::string& file) const {
        for (const auto& [id, effect] : qe::RecordingAudioEngine::current()->effects())
            if (effect.loop && effect.file == file) return true;
        return false;
    }
    Dailog* askBox() const {
        qe::Node* scene = GameScene::gameScene ? GameScene::gameScene->getParent() : nullptr;
        if (!scene) return nullptr;
        for (qe::Node* child : scene->getChildren())
            if (auto* box = dynamic_cast<Dailog*>(child)) return box;
        return nullptr;
    }

    qe::test::Stage stage;
};

inline bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
