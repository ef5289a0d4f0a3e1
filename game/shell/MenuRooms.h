// What the menu bar asks of the rooms and popups, in one place: each room and popup joins here.
#pragma once

class ButtonMediator;

namespace menuRooms {

// The room the hub hosts now (its mediator, tag 1111), or null.
ButtonMediator* currentRoom();

// The next button's first press: opens the room's closing dialogue (the speech bubble, with
// the room's childTouchMode set to kClosingTouch, handed to the room), or in the DIY room starts its second
// batch. False when the room has nothing to open.
bool openClosingDialogue(int house);
// The column folded by the player (the dress-up room shows its own buttons again).
void menuFolded(int house);
// The photo button: opens the photo frame over the room. False when there is no frame to open.
bool openPhotoFrame();
// The makeup room's second "next": captures the finished face.
void captureMakeupFace();
// The flower room's flower is finished.
bool flowerDone();

}  // namespace menuRooms
