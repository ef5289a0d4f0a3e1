#include "shell/MenuRooms.h"

#include "base/Log.h"

// Rooms that are not part of the game yet answer "nothing to do" here; a log line says so, so a
// missing piece is visible in a scenario's log rather than silent.
namespace menuRooms {

bool openClosingDialogue(int house) {
    qe::log("MenuLayer: no closing dialogue for room %d", house);
    return false;
}

void menuFolded(int) {}

bool openPhotoFrame() {
    qe::log("MenuLayer: no photo frame in this build");
    return false;
}

void captureMakeupFace() {}

bool flowerDone() { return false; }

}  // namespace menuRooms
