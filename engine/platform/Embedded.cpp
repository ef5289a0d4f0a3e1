#include "platform/Embedded.h"

namespace qe {

void EmbeddedFrontend::touchBegan(int id, Vec2 p) {
    if (finger_ || paused()) return;  // a second finger while one is followed is ignored
    finger_ = id;
    last_ = p;
    clock_.touchDown(p, id);
}

void EmbeddedFrontend::touchMoved(int id, Vec2 p) {
    if (!follows(id)) return;
    last_ = p;
    clock_.touchMove(p, id);
}

void EmbeddedFrontend::touchEnded(int id, Vec2 p) {
    if (!follows(id)) return;
    finger_.reset();
    clock_.touchUp(p, id);
}

void EmbeddedFrontend::touchCancelled(int id, Vec2 p) {
    if (!follows(id)) return;
    finger_.reset();
    clock_.touchCancel(p, id);
}

void EmbeddedFrontend::pause() {
    if (paused()) return;
    if (finger_) touchCancelled(*finger_, last_);
    clock_.enterBackground();
}

void EmbeddedFrontend::resume() { clock_.enterForeground(); }

}  // namespace qe
