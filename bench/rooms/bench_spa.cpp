// The spa's busy moments: the spray held over a painted face mask - its water particles
// following the nozzle, a rinse stroke painted every tick, the tan fading - with the hair
// mask's burst and the fireworks still running; and its finish, the last page's gem brushed
// over the face and let go, its steam burst and the mask fading, again and again.
#include <cmath>

#include "RoomFrames.h"
#include "mediators/DropMediator.h"
#include "rooms/MaskMediator.h"
#include "shell/GameScene.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

Scene* spa() {
    GameOther::duihua.fill(0);
    GameOther::duihua[2] = 1;  // no greeting: the tray is in
    return GameScene::createScene(houseMask, false);
}

Vec2 worldOf(Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

void showPage(int k) {
    MaskMediator::_node->stopAllActions();
    MaskMediator::_node->setPositionX(-768.0f * static_cast<float>(k - 1));
    MaskMediator::makeupMediatorInstance->currentPage = -(k - 1);
}

void BM_SpaSprayFrame(benchmark::State& state) {
    static Vec2 centre;
    static int step = 0;
    RoomBusy busy;
    busy.setUp = [](HeadlessFrontend& clock) {
        MaskMediator* room = MaskMediator::makeupMediatorInstance;
        Node* face = room->getPlayerNode();
        // A face mask first, so that the spray has something to rinse.
        showPage(1);
        Node* brush = MaskMediator::_node->getChildByName("page1")->getChildByName("brush1_mask");
        Vec2 at = worldOf(brush);
        clock.touchDown(at);
        clock.advance(0.35);
        centre = worldOf(face->getChildByName("lianbuzawu")->getChildByName("mianmo_kongbai"));
        for (int i = 0; i < 40; ++i) {
            clock.touchMove(centre + Vec2(std::cos(i * 0.4f) * 90 + 80, std::sin(i * 0.4f) * 110 - 80));
            clock.frames(1);
        }
        clock.touchUp(centre);
        clock.advance(0.5);
        showPage(2);
        Node* spray = MaskMediator::_node->getChildByName("page2")->getChildByName("shower");
        clock.touchDown(worldOf(spray));
        clock.advance(0.35);
        DropMediator::yanhuaParticleEffect(room, Vec2(384, 600), false);
    };
    busy.eachFrame = [](HeadlessFrontend& clock) {
        float a = static_cast<float>(step++) * 0.15f;
        clock.touchMove(centre + Vec2(std::cos(a) * 100 + 70, std::sin(a) * 120 - 120));
    };
    roomFrames(state, spa, busy);
}

int gemFrame = 0;

// A round every 2.5 s: the gem picked up, brushed across the face for half a second, let go.
void gemRound(HeadlessFrontend& clock) {
    static Vec2 tool, face;
    const int step = gemFrame++ % 150;
    if (step == 0) {
        Node* gem = MaskMediator::_node->getChildByName("page4")->getChildByName("baoshi4_mask");
        tool = worldOf(gem);
        face = worldOf(MaskMediator::makeupMediatorInstance->getPlayerNode()->getChildByName("lianbuzawu")->getChildByName(
            "mianmo_kongbai"));
        clock.touchDown(tool);
    } else if (step >= 21 && step < 51) {
        // The finger below and right of the tip, as in the spray's strokes.
        float t = static_cast<float>(step - 21) / 29;
        clock.touchMove(face + Vec2(60 - 120 * t, -80 + 30 * std::sin(t * 6.3f)));
    } else if (step == 51) {
        clock.touchUp(face + Vec2(-60, -80));
    }
}

void BM_SpaFinishFrame(benchmark::State& state) {
    RoomBusy busy;
    busy.setUp = [](HeadlessFrontend& clock) {
        showPage(4);
        gemFrame = 0;
        for (int i = 0; i < 60; ++i) {  // one round first: the burst is under way when timing starts
            gemRound(clock);
            clock.frames(1);
        }
    };
    busy.eachFrame = gemRound;
    roomFrames(state, spa, busy);
}

}  // namespace

ROOM_BENCHMARK(BM_SpaSprayFrame);
ROOM_BENCHMARK(BM_SpaFinishFrame);
