// A hub on the spa with real touches: pages shown by placing the tray, tools held 0.35 s and
// then moved so that their tip (the point the tool works with) lands where the test aims.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "host/RecordingHost.h"
#include "rooms/MaskMediator.h"
#include "shell/ADManager.h"
#include "shell/GameScene.h"
#include "utils/GameOther.h"

namespace spa {

using namespace qe;

inline void resetSpaFlags() {
    GameOther::duihua.fill(0);
    GameOther::isFormSpa = false;
    GameOther::mianmos.fill(0);
    GameOther::spaToufa = GameOther::spaMianmo = GameOther::spaYandai = GameOther::spaHaitou = GameOther::spaQueban =
        false;
    GameOther::spaFengci.fill(false);
    GameOther::spaFengci2.fill(false);
    GameOther::spaZamei.fill(false);
}

struct Spa {
    explicit Spa(bool greeted = true, Size window = Size(768, 1024), bool fromDiy = false) : stage(window) {
        FileUtils::setSearchRoot(QT_PACK_DIR);
        Host::install<RecordingHost>();
        ADManager::registerCallbacks();
        resetSpaFlags();
        if (greeted) GameOther::duihua[GameOther::kSpaGreeting] = 1;
        GameOther::isFormSpa = fromDiy;
        Director::getInstance()->replaceScene(GameScene::createScene(houseMask, false));
        stage.frames(1);
        if (greeted) stage.advance(3.1);  // the pages' opening roll
    }

    MaskMediator* room() const { return MaskMediator::makeupMediatorInstance; }
    Node* face() const { return GameMain::gameMainInstance->contentNode; }
    Node* zawu(const char* name) const { return face()->getChildByName("lianbuzawu")->getChildByName(name); }
    Node* tool(int page, const char* name) const {
        return MaskMediator::_node->getChildByName("page" + std::to_string(page))->getChildByName(name);
    }
    static Vec2 at(Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

    void showPage(int k) {
        Node* page = MaskMediator::_node;
        page->stopAllActions();
        page->setPositionX(-768.0f * static_cast<float>(k - 1));
        room()->currentPage = -(k - 1);
    }
    // Finger down on a tray tool of page k and held until it is lifted.
    void hold(int page, const char* name) {
        showPage(page);
        finger = at(tool(page, name));
        stage.down(finger);
        stage.advance(0.35);
    }
    // Moves the finger so that the tool's tip, `tip` away from the finger, lands on each target
    // in turn (one frame a move).
    void tipOver(const std::vector<Vec2>& targets, const std::function<Vec2(Sprite*)>& tip) {
        for (Vec2 t : targets) {
            Sprite* icon = room()->getDropIcon();
            if (!icon) return;
            finger = t - tip(icon);
            stage.move(finger);
            stage.frames(1);
        }
    }
    // `count` moves around `target`, alternating by a point so that each is a move.
    void rub(Vec2 target, int count, const std::function<Vec2(Sprite*)>& tip) {
        std::vector<Vec2> path;
        for (int i = 0; i < count; ++i) path.push_back(target + Vec2(static_cast<float>(i % 2), static_cast<float>(i % 2)));
        tipOver(path, tip);
    }
    void release(double settle = 0.4) {
        stage.up(finger);
        stage.advance(settle);
    }
    void settle() { stage.frames(14); }

    test::Stage stage;
    Vec2 finger;
};

// Each tool's working point at scale 1, as the spa's tool table places it (what the finger is
// offset by).
constexpr float kR2 = 0.70710677f, kR3 = 0.8660254f;
inline Vec2 diagonalTip(Sprite* i, float length, bool byWidth) {
    float side = byWidth ? i->getContentSize().width : i->getContentSize().height;
    return Vec2(-side * length * kR2, side * length * kR2);
}
inline Vec2 combTip(Sprite* i) { return diagonalTip(i, 0.7f, false); }
inline Vec2 needleTip(Sprite* i) { return diagonalTip(i, 0.95f, true); }
inline Vec2 swabTip(Sprite* i) { return diagonalTip(i, 0.95f, false); }
inline Vec2 tweezersTip(Sprite* i) { return diagonalTip(i, 0.8f, true); }
inline Vec2 maskBrushTip(Sprite* i) {
    float h = i->getContentSize().height;
    return Vec2(-h * 0.85f * 0.5f, h * 0.85f * kR3);
}
inline Vec2 freckleTip(Sprite* i) {
    float h = i->getContentSize().height;
    return Vec2(-h * 0.8f * 0.5f, h * 0.8f * kR3);
}
inline Vec2 sprayTip(Sprite* i) { return Vec2(-(i->getContentSize().width * 0.3f + 20), i->getContentSize().height * 0.6f); }
// Placed tools: the icon's centre sits at the finger less its grab offset.
inline Vec2 patchGrab(Sprite* i) { float w = i->getContentSize().width; return Vec2(-0.5f * w, 0.5f * w); }
inline Vec2 petalGrab(Sprite* i) { float h = i->getContentSize().height; return Vec2(-0.4f * h, 0.4f * h); }

}  // namespace spa
