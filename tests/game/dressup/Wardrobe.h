// The wardrobe on the hub, played through real touches: finds its buttons, items and slots.
#pragma once
#include <string>

#include "audio/RecordingAudio.h"
#include "base/FileUtils.h"
#include "base/Random.h"
#include "harness/Stage.h"
#include "host/RecordingHost.h"
#include "lists/ListIconMediator.h"
#include "lists/ListMediator.h"
#include "rooms/DressUpMediator.h"
#include "shell/ADManager.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "state/GameData.h"
#include "state/SpineNode.h"
#include "utils/GameOther.h"

namespace wardrobe {

using namespace qe;

// Menu bar centres on a 768 x 1024 window.
const Vec2 kOpen(53, 971), kSound(53, 875), kNext(710, 971);

inline Vec2 centre(Node* node) {
    Size s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

struct Wardrobe {
    // `greeted`: the greeting was heard earlier in the run, so the room opens ready to play.
    explicit Wardrobe(bool greeted = true, Size window = Size(768, 1024)) : stage(window) {
        FileUtils::setSearchRoot(QT_PACK_DIR);
        Host::install<RecordingHost>();
        ADManager::registerCallbacks();
        GameOther::duihua.fill(0);
        GameOther::duihua[GameOther::kDressUpGreeting] = greeted ? 1 : 0;
        Random::seed(7);
        Director::getInstance()->replaceScene(GameScene::createScene(houseDressUp, false));
        stage.frames(1);
    }
    DressUpMediator* room() const { return DressUpMediator::dressupMediatorInstance; }
    Node* button(int k) const { return test::Stage::find(room()->_buttonPanel, "weidianji/button" + std::to_string(k) + "_dressup"); }
    Node* pressed(int k) const { return test::Stage::find(room()->_buttonPanel, "dianji/_button" + std::to_string(k) + "_dressup"); }
    Node* panelChild(const std::string& name) const { return room()->_list.panel->getChildByName(name); }
    // Waits for the buttons to have flown in (the fifth takes 3 s).
    void settleButtons() { stage.advance(3.1); }
    // Taps category button k (1..5) and waits for the list to finish its scroll-across.
    void openCategory(int k) {
        stage.tap(centre(button(k)));
        stage.advance(0.6);
    }
    ListMediator* list() const { return room()->currentList(); }
    // Scrolls the list until item i is wholly in view, then taps it.
    void tapItem(long i) {
        TableView* table = list()->getTableView();
        Vec2 lo = table->minContainerOffset(), hi = table->maxContainerOffset();
        for (int step = 0; step <= 200; ++step) {
            table->setContentOffset(Vec2(lo.x, hi.y + (lo.y - hi.y) * step / 200.0f));
            TableViewCell* cell = table->cellAtIndex(i);
            if (!cell) continue;
            Vec2 bottom = cell->convertToWorldSpace(Vec2());
            Vec2 top = cell->convertToWorldSpace(Vec2(0, cell->getContentSize().height));
            Vec2 viewBottom = table->convertToWorldSpace(Vec2());
            Vec2 viewTop = table->convertToWorldSpace(Vec2(0, table->getViewSize().height));
            if (bottom.y >= viewBottom.y && top.y <= viewTop.y) {
                stage.tap(centre(cell));
                return;
            }
        }
        ADD_FAILURE() << "item " << i << " never came into view";
    }
    SpineNode* upper() const { return room()->_upperSkeleton.get(); }
    SpineNode* lower() const { return room()->_lowerSkeleton.get(); }
    // The skin whose attachment a slot shows ("" when none of pifu1..13).
    std::string skinOf(const std::string& slot) const {
        for (SpineNode* skeleton : {upper(), lower()}) {
            Slot* s = skeleton->findSlot(slot);
            if (!s) continue;
            for (int k = 1; k <= 13; ++k) {
                std::string skin = "pifu" + std::to_string(k);
                if (s->getAttachment() && s->getAttachment() == skeleton->getSkinAttachment(skin, slot, slot)) return skin;
            }
            return "";
        }
        return "no slot";
    }
    float red(const std::string& slot) const {
        Slot* s = upper()->findSlot(slot);
        if (!s) s = lower()->findSlot(slot);
        return s ? s->color.r : -1;
    }
    int effects(const std::string& file) const {
        int n = 0;
        for (const auto& c : RecordingAudioEngine::current()->calls())
            n += c.kind == AudioCall::Kind::PlayEffect && c.file == file;
        return n;
    }
    MenuLayer* menu() const { return GameScene::gameScene->menuLayer; }
    test::Stage stage;
};

}  // namespace wardrobe
