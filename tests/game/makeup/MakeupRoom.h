// The makeup table in a real hub, for tests: the room as the map builds it, touches on its tray
// items by name, and the paint engine's ticks.
#pragma once
#include <string>

#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "host/RecordingHost.h"
#include "image/Texture.h"
#include "paint/DrawImageManager.h"
#include "rooms/MakeUpMediator.h"
#include "shell/ADManager.h"
#include "shell/GameScene.h"
#include "state/GameData.h"
#include "state/SpineNode.h"
#include "utils/GameOther.h"

namespace makeup_test {

using namespace qe;

struct Room {
    // `greeted`: the greeting has been heard in this run, so the tray rolls in at once.
    explicit Room(bool greeted = true, Size window = Size(768, 1024)) : stage(window) {
        FileUtils::setSearchRoot(QT_PACK_DIR);
        host = &Host::install<RecordingHost>();
        host->answerVoid("showAdmobInterstitialAdJNI");
        ADManager::registerCallbacks();
        GameOther::duihua.fill(0);
        GameOther::duihua[GameOther::kMakeupGreeting] = greeted ? 1 : 0;
        Director::getInstance()->replaceScene(GameScene::createScene(houseMakeUp, false));
        stage.frames(1);
        if (greeted) stage.advance(3.1);  // the pages roll back to the first
    }

    MakeUpMediator* room() const { return MakeUpMediator::makeupMediatorInstance; }
    Node* player() const { return room()->getPlayerNode(); }
    Node* face() const { return player()->getChildByName("face_kongbai"); }
    Sprite* layer(const std::string& name) const { return dynamic_cast<Sprite*>(face()->getChildByName(name)); }
    Node* page(int k) const { return MakeUpMediator::_node->getChildByName("page" + std::to_string(k)); }
    Node* item(int k, const std::string& name) const { return page(k)->getChildByName(name); }

    // Shows tray page k (1-based) as a settled swipe would.
    void showPage(int k) {
        MakeUpMediator::_node->setPositionX(-(k - 1) * ButtonMediator::kPageWidth);
        room()->currentPage = -(k - 1);
    }
    Vec2 at(Node* node) const {
        const Size& s = node->getContentSize();
        return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    Vec2 at(int k, const std::string& name) const { return at(item(k, name)); }

    // Holds a tray item until it is picked up, drags it along `path` (world points, one move a
    // frame) and lets go.
    void paint(Vec2 from, const std::vector<Vec2>& path) {
        stage.down(from);
        stage.advance(0.35);
        for (Vec2 p : path) {
            stage.move(p);
            stage.frames(1);
        }
        stage.up(path.empty() ? from : path.back());
        stage.advance(0.5);  // the paint tick drains the stroke
    }
    // The finger position that puts the brush's tip at `tip` (the tip formula run backwards).
    Vec2 fingerFor(Vec2 tip, float factor = 0.85f, bool shortTip = false) const {
        Sprite* icon = room()->getDropIcon();
        float h = icon ? icon->getContentSize().height : 150;
        Vec2 s = icon ? GameOther::getNodeToParentScale(icon) : Vec2(1, 1);
        if (shortTip) return Vec2(tip.x + h * 0.25f * s.x, tip.y - h * 0.5f * s.y);
        return Vec2(tip.x + h * factor * 0.5f * s.x, tip.y - h * factor * 0.8660254f * s.y);
    }

    int hostCalls(const std::string& method) const {
        int n = 0;
        for (const HostCall& c : host->calls()) n += c.method == method;
        return n;
    }
    int house() const { return GameScene::_houseIndex; }
    // Lets a pending room switch finish.
    void settle() { stage.frames(20); }

    test::Stage stage;
    RecordingHost* host = nullptr;
};

// The alpha of a sprite's texture at a point of its own space (y up).
inline int alphaAt(Sprite* sprite, int x, int y) {
    Texture* t = sprite ? sprite->getTexture() : nullptr;
    if (!t || x < 0 || y < 0 || x >= t->getPixelsWide() || y >= t->getPixelsHigh()) return 0;
    return static_cast<int>(t->pixels()[(t->getPixelsHigh() - 1 - y) * t->getPixelsWide() + x] >> 24);
}

// How many pixels of the sprite's texture are not clear.
inline int paintedPixels(Sprite* sprite) {
    Texture* t = sprite ? sprite->getTexture() : nullptr;
    if (!t) return 0;
    int n = 0;
    for (int i = 0; i < t->getPixelsWide() * t->getPixelsHigh(); ++i) n += (t->pixels()[i] >> 24) != 0;
    return n;
}

// The seven paint layers of the face.
inline const char* const kLayers[] = {"yanxian_kongbai_makeup", "eyebrows_kongbai", "eyelash_kongbai",
                                      "eyeshadow_kongbai", "blush_kongbai", "mouth_kongbai", "mianzhuang_kongbai"};

}  // namespace makeup_test
