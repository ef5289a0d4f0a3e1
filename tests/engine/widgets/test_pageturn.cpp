// Page turn on a grid node: exact duration, the curl's progress, and what the grid draws.
#include <gtest/gtest.h>

#include "action/PageTurn.h"
#include "base/Log.h"
#include "harness/Stage.h"
#include "scene/NodeGrid.h"
#include "scene/Scene.h"

using namespace qe;

namespace {

// A page: a grid node over (0, 0)-(160, 120) holding a red colour layer of that size.
NodeGrid* addPage(test::Stage& stage) {
    NodeGrid* page = NodeGrid::create(Rect(0, 0, 160, 120));
    page->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 160, 120));
    stage.scene()->addChild(page);
    return page;
}

int liftedCorners(const NodeGrid* grid) {
    int lifted = 0;
    for (int j = 0; j <= grid->getGridRows(); ++j)
        for (int i = 0; i <= grid->getGridCols(); ++i) lifted += grid->getVertex(i, j).z > 0;
    return lifted;
}

}  // namespace

TEST(PageTurn, RunsExactlyItsDuration) {
    test::Stage stage(Size(160, 120));
    NodeGrid* page = addPage(stage);
    page->runAction(PageTurn3D::create(3.0f, Size(16, 16)));
    stage.frames(179);
    EXPECT_EQ(page->getNumberOfRunningActions(), 1u);
    stage.frames(1);
    EXPECT_EQ(page->getNumberOfRunningActions(), 0u);
}

TEST(PageTurn, TheCornerLiftsFirstAndThePageEndsTurnedAway) {
    test::Stage stage(Size(160, 120));
    NodeGrid* page = addPage(stage);
    page->runAction(PageTurn3D::create(2.0f, Size(16, 12)));
    stage.frames(1);
    ASSERT_TRUE(page->isGridActive());
    EXPECT_EQ(page->getGridCols(), 16);
    EXPECT_EQ(page->getGridRows(), 12);

    stage.advance(0.5);  // a quarter of the way: the lower-right corner is up, the left edge flat
    EXPECT_GT(page->getVertex(16, 0).z, 0);
    EXPECT_EQ(page->getVertex(0, 12).z, 0);
    EXPECT_EQ(page->getVertex(0, 0).x, 0);
    int quarter = liftedCorners(page);
    EXPECT_GT(quarter, 0);

    stage.advance(0.5);
    EXPECT_GT(liftedCorners(page), quarter);
    // Half way the page shows both its face (red) and, darker, its back.
    const Framebuffer& fb = stage.render();
    bool face = false, back = false;
    for (int y = 0; y < 120; y += 2)
        for (int x = 0; x < 160; x += 2) {
            Color4B c = fb.colorAt(x, y);
            face |= c == Color4B(255, 0, 0, 255);
            back |= c.r > 100 && c.r < 255 && c.g == 0;
        }
    EXPECT_TRUE(face);
    EXPECT_TRUE(back);

    stage.advance(1.0);
    EXPECT_EQ(page->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(liftedCorners(page), 17 * 13);
    // Turned away: nothing of the page is left over its own rectangle.
    const Framebuffer& end = stage.render();
    for (int y = 0; y < 120; y += 4)
        for (int x = 0; x < 160; x += 4) EXPECT_EQ(end.colorAt(x, y), Color4B(0, 0, 0, 255)) << x << "," << y;

    page->stopGrid();
    EXPECT_EQ(stage.render().colorAt(80, 60), Color4B(255, 0, 0, 255));
}

TEST(PageTurn, BadGridsAndTargets) {
    test::Stage stage;
    EXPECT_EQ(PageTurn3D::create(1.0f, Size(0, 16)), nullptr);
    EXPECT_TRUE(Log::contains("PageTurn3D: grid 0 x 16 is empty"));

    Node* plain = Node::create();
    stage.scene()->addChild(plain);
    plain->runAction(PageTurn3D::create(0.5f, Size(4, 4)));
    EXPECT_TRUE(Log::contains("PageTurn3D: the target is not a grid node"));
    stage.frames(29);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 1u);
    stage.frames(1);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}
