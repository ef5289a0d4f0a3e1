// Page turn on a grid node: exact duration, the curl's progress, and what the grid draws.
#include <gtest/gtest.h>

#include "action/PageTurn.h"
#include "base/Log.h"
#include "harness/Stage.h"
#include "scene/NodeGrid.h"
#include "scene/RenderTexture.h"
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

// The page is drawn into its picture again only when what it draws changed: a turn moves the
// mesh every frame, and a stale picture would show the page as it was when the turn began.
TEST(PageTurn, PageDrawnAgainOnlyWhenItChanged) {
    struct Case {
        const char* name;
        void (*change)(LayerColor* layer, RenderTexture* picture);
        bool redrawn;
        Color4B onLayer, onPicture;  // at (20, 20) and (20, 60), rows top first
    };
    const Color4B red(255, 0, 0, 255), blue(0, 0, 255, 255), green(0, 255, 0, 255), yellow(255, 255, 0, 255);
    const Case cases[] = {
        {"nothing", [](LayerColor*, RenderTexture*) {}, false, red, blue},
        {"layer's colour", [](LayerColor* l, RenderTexture*) { l->setColor(Color3B(0, 255, 0)); }, true, green, blue},
        {"picture redrawn in place", [](LayerColor*, RenderTexture* p) { p->clear(Color4B(255, 255, 0, 255)); }, true,
         red, yellow},
        {"picture moved", [](LayerColor*, RenderTexture* p) { p->setPosition(Vec2(60, 0)); }, true, red, red},
        {"picture hidden", [](LayerColor*, RenderTexture* p) { p->setVisible(false); }, true, red, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Stage stage(Size(160, 120));
        NodeGrid* page = addPage(stage);
        auto* layer = static_cast<LayerColor*>(page->getChildren().front());
        RenderTexture* picture = RenderTexture::create(40, 40);
        picture->clear(blue);
        picture->setPosition(Vec2(0, 40));
        page->addChild(picture);
        page->runAction(PageTurn3D::create(2.0f, Size(16, 12)));
        stage.frames(1);
        stage.render();
        ASSERT_EQ(page->captures(), 1u);
        stage.advance(0.4);
        stage.render();
        EXPECT_EQ(page->captures(), 1u);  // the mesh moved, the page did not

        c.change(layer, picture);
        stage.frames(1);
        const Framebuffer& fb = stage.render();
        EXPECT_EQ(page->captures(), c.redrawn ? 2u : 1u);
        EXPECT_EQ(fb.colorAt(20, 20), c.onLayer);
        EXPECT_EQ(fb.colorAt(20, 60), c.onPicture);
        ASSERT_GT(page->getVertex(16, 0).z, 0);  // still turning
    }
}

TEST(PageTurn, NewGridDrawsThePageAgain) {
    test::Stage stage(Size(160, 120));
    NodeGrid* page = addPage(stage);
    page->startGrid(4, 4);
    stage.render();
    stage.render();
    EXPECT_EQ(page->captures(), 1u);
    page->startGrid(8, 8);
    stage.render();
    EXPECT_EQ(page->captures(), 2u);
    page->stopGrid();
    stage.render();
    page->startGrid(4, 4);
    stage.render();
    EXPECT_EQ(page->captures(), 3u);
}
