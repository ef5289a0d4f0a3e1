// The makeup table's flow: greeting, tray arrival, farewell, the face capture and the way out.
#include <gtest/gtest.h>

#include "game/makeup/MakeupRoom.h"

using namespace qe;
using makeup_test::Room;

TEST(MakeupProbe, Screens) {
    Room r(false);
    r.stage.advance(1);
    r.stage.screenshot("/tmp/makeup_greeting.png");
    for (int i = 0; i < 3; ++i) { r.stage.tap(Vec2(384, 500)); r.stage.advance(0.8); }
    r.stage.advance(5);
    r.stage.screenshot("/tmp/makeup_free.png");
}
