// One batch through real touches: petals, crushing, the pour, the paste, the jar.
#include <gtest/gtest.h>

#include "DiyFixture.h"
#include "shell/MenuLayer.h"

using namespace qe;

TEST(DiyBatch, PlaysThrough) {
    Workshop w;
    w.dropPetal(1);
    EXPECT_EQ(w.petals()->getChildrenCount(), 1u);
    w.dropPetal(2);
    w.stage.advance(1.2);
    EXPECT_TRUE(w.node("bolibang")->isVisible());
    w.putRodIn();
    EXPECT_EQ(w.room()->childTouchMode, 4);
    EXPECT_EQ(w.bits()->getChildrenCount(), 10u);
    w.rub(122);
    EXPECT_EQ(w.room()->_step, 0);
    w.rub(1);
    EXPECT_EQ(w.room()->_step, 1);
    w.lift();
    w.stage.advance(2.2);
    w.pourFlask();
    w.stage.advance(6.5);
    EXPECT_EQ(w.room()->_step, 2);
    w.putRodIn();
    w.rub(117);
    w.lift();
    EXPECT_EQ(w.room()->_step, 3);
    w.stage.advance(2.2);
    w.fillJar();
    EXPECT_EQ(w.room()->_step, 0);
    EXPECT_EQ(GameOther::mianmos[1], 1);
    EXPECT_NE(w.askBox(), nullptr);
}
