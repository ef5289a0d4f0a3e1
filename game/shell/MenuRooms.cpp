#include "shell/MenuRooms.h"

#include "base/Log.h"
#include "mediators/ButtonMediator.h"
#include "rooms/PrintScreen.h"
#include "shell/BarDialog.h"
#include "shell/GameScene.h"

// A room with nothing to open answers "nothing to do" here; a log line says so, so a missing
// piece is visible in a scenario's log rather than silent.
namespace menuRooms {

namespace {
constexpr int kRoomTag = 1111;  // the hub's tag for its room mediator
constexpr int kPhotoFrameZ = 100;  // over the hub layer and everything a room adds to the scene
}

ButtonMediator* currentRoom() {
    if (!GameScene::gameScene) return nullptr;
    return dynamic_cast<ButtonMediator*>(GameScene::gameScene->getChildByTag(kRoomTag));
}

bool openClosingDialogue(int house) {
    // The bubble kind of each room; the carriage room's next button opens its part 1.
    int kind = -1, part = 2;
    switch (house) {
        case houseMask: kind = 1; break;
        case houseMakeUp: kind = 2; break;
        case houseDressUp: kind = 3; break;
        case houseFlower: kind = 4; break;
        case houseMache: kind = 5; part = 1; break;
        default: break;
    }
    ButtonMediator* room = currentRoom();
    if (house == houseDIY) return room && room->nextFirstPress();
    BarDialog* bubble = kind >= 0 && room ? BarDialog::create(kind, part) : nullptr;
    if (!bubble) {
        qe::log("MenuLayer: no closing dialogue for room %d", house);
        return false;
    }
    room->addChild(bubble);
    room->childTouchMode = ButtonMediator::kClosingTouch;
    room->closingDialogueOpened(bubble);
    return true;
}

void menuFolded(int) {
    if (ButtonMediator* room = currentRoom()) room->menuFolded();
}

bool openPhotoFrame() {
    qe::Node* scene = GameScene::gameScene ? GameScene::gameScene->getParent() : nullptr;
    if (!scene) return false;
    scene->addChild(PrintScreen::create(), kPhotoFrameZ);
    return true;
}

void captureMakeupFace() {
    if (ButtonMediator* room = currentRoom()) room->captureFace();
}

bool flowerDone() {
    ButtonMediator* room = currentRoom();
    return room && room->isFlowerDone();
}

}  // namespace menuRooms
