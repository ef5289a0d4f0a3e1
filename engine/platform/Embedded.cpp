#include "platform/Embedded.h"

namespace qe {

std::optional<int> EmbeddedFrontend::followedFinger() const {
    const auto& held = clock_.policy().heldTouches();
    if (held.empty()) return std::nullopt;
    return held.begin()->first;
}

// Only the first finger down reaches the policy; the policy drops what a finger it does not
// hold does, and refuses a finger while the game is away.
void EmbeddedFrontend::touchBegan(int id, Vec2 p) {
    if (followedFinger()) return;  // a second finger while one is followed is ignored
    clock_.touchDown(p, id);
}

void EmbeddedFrontend::touchMoved(int id, Vec2 p) { clock_.touchMove(p, id); }
void EmbeddedFrontend::touchEnded(int id, Vec2 p) { clock_.touchUp(p, id); }
void EmbeddedFrontend::touchCancelled(int id, Vec2 p) { clock_.touchCancel(p, id); }

}  // namespace qe
