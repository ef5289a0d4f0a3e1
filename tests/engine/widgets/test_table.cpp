// Table view: touch routing (taps, pass-through pull-out, moves switched off), building cells
// as they come into view, and the offset conventions of rows and columns.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/TableView.h"
#include "harness/Stage.h"

using namespace qe;

namespace {

// A tray as a game would write one: it keeps its own items and moves item i into whatever
// cell is built for index i; every delegate call is written to `events`.
struct Tray : TableViewDataSource, TableViewDelegate {
    // These references keep an item alive when the cell that held it is dropped, so the same
    // object can go into a later cell.
    std::vector<RefPtr<Node>> items;
    // Counts the cells really made for each index; handing back a cell that is already shown does
    // not count.
    std::map<long, int> builds;
    std::vector<std::string> events;
    Size cell;

    Tray(int count, Size cellSize) : cell(cellSize) {
        for (int i = 0; i < count; ++i) {
            RefPtr<Node> item = Node::create();
            item->setTag(i);
            items.push_back(item);
        }
    }
    long numberOfCellsInTableView(TableView*) override { return static_cast<long>(items.size()); }
    Size tableCellSizeForIndex(TableView*, long) override { return cell; }
    // Returns the shown cell if the table has one for this index. Otherwise it makes a new cell
    // and moves the item into it, so an item sits in one cell at a time.
    TableViewCell* tableCellAtIndex(TableView* table, long idx) override {
        if (TableViewCell* shown = table->cellAtIndex(idx)) return shown;
        ++builds[idx];
        TableViewCell* c = TableViewCell::create();
        c->setContentSize(cell);
        Node* item = items[idx];
        // The item may still hang in an earlier cell, and a node can have only one parent, so it
        // must be detached before addChild. Passing false detaches it without cleanup, as it is
        // about to be used again.
        if (item->getParent()) item->removeFromParentAndCleanup(false);
        c->addChild(item);
        return c;
    }
    void tableCellTouched(TableView* table, TableViewCell* c) override {
        // The suffix records whether the table counted the touch as moved at the moment of this
        // call, so the tests can tell a plain tap from the end of a scroll.
        events.push_back("touched " + std::to_string(c->getIdx()) + (table->isTouchMoved() ? " scrolled" : ""));
    }
    void tableCellTouchBegan(TableView*, TableViewCell* c, Touch*) override {
        events.push_back("began " + std::to_string(c->getIdx()));
    }
    void scrollOnTouchBegin(TableView* table, TableViewCell* c, Touch*) override {
        // The pulled-out flag must already be set when this callback runs. If it is not, the text
        // changes and the comparison of the event lists fails.
        events.push_back("out " + std::to_string(c->getIdx()) + (table->isPulledOut() ? "" : " (flag not set)"));
    }
    void scrollOnTouchMoved(TableView*, TableViewCell*, Touch*) override { events.push_back("out-move"); }
    void scrollOnTouchEnd(TableView*, TableViewCell*, Touch*) override { events.push_back("out-end"); }
};

// Ten cells of 100 in a view of 400, the view's lower-left corner at (100, 100) in the window.
TableView* addTable(test::Stage& stage, Tray& tray, bool vertical) {
    // The table asks the tray for its cells in reloadData, so direction and fill order are set
    // first and the cells are laid out once, in the right way.
    TableView* table = TableView::create(&tray, vertical ? Size(100, 400) : Size(400, 100));
    table->setDirection(vertical ? ScrollView::Direction::Vertical : ScrollView::Direction::Horizontal);
    table->setVerticalFillOrder(TableView::FillOrder::TopDown);
    table->setDelegate(&tray);
    table->setPosition(100, 100);
    stage.scene()->addChild(table);
    table->reloadData();
    return table;
}

// The window point at the centre of cell `idx` as the table shows it now.
Vec2 cellCentre(TableView* table, long idx) {
    // (50, 50) is the centre only of a 100 x 100 cell. For an index that is not shown the result
    // is a point outside the window.
    TableViewCell* c = table->cellAtIndex(idx);
    return c ? c->convertToWorldSpace(Vec2(50, 50)) : Vec2(-1, -1);
}

}  // namespace

// In a row, a pull-out takes pass-through, a rise of more than 10 and less than 50 sideways: (40,
// 11) pulls out, while (0, 10) and (50, 11) do not. In a column it takes more than 50 sideways
// with little movement along the column: (51, 10) pulls out, (50, 10) and (60, 50) only scroll.
// The move that crosses the limit gives "out 1", a later one "out-move" and the lift "out-end",
// and "touched" still follows.
TEST(TableView, TouchRouting) {
    struct Case {
        const char* what;
        bool vertical, passThrough, moveEnabled;
        std::vector<Vec2> moves;  // finger positions relative to the begin, one a frame
        std::vector<std::string> expected;
        // Whether the offset after the lift differs from the one before the touch. A touch can
        // both scroll and pull out, if it scrolled before it crossed the limit.
        bool scrolls;
    };
    const Case cases[] = {
        {"tap", false, false, true, {}, {"touched 1"}, false},
        {"tap with pass-through", false, true, true, {}, {"began 1", "touched 1"}, false},
        {"sideways drag scrolls", false, false, true, {{-40, 0}, {-80, 0}}, {"touched 1 scrolled"}, true},
        {"rise of 11 over 40 sideways pulls out", false, true, true, {{40, 11}, {45, 30}},
         {"began 1", "out 1", "out-move", "out-end", "touched 1"}, false},
        {"straight rise pulls out once past 10", false, true, true, {{0, 5}, {0, 10}, {0, 11}, {0, 20}},
         {"began 1", "out 1", "out-move", "out-end", "touched 1"}, false},
        {"fall of 11 only scrolls", false, true, true, {{40, -11}}, {"began 1", "touched 1 scrolled"}, true},
        {"rise with 50 sideways only scrolls", false, true, true, {{50, 11}}, {"began 1", "touched 1 scrolled"}, true},
        {"rise without pass-through stays a tap", false, false, true, {{0, 30}}, {"touched 1"}, false},
        {"scrolled first, then pulled out", false, true, true, {{-20, 0}, {-20, 12}, {-20, 40}},
         {"began 1", "out 1", "out-move", "out-end", "touched 1 scrolled"}, true},
        {"column: 51 sideways pulls out", true, true, true, {{51, 10}, {90, 10}},
         {"began 1", "out 1", "out-move", "out-end", "touched 1"}, false},
        {"column: 50 sideways only scrolls", true, true, true, {{50, 10}}, {"began 1", "touched 1 scrolled"}, true},
        {"column: too far along the column", true, true, true, {{60, 50}}, {"began 1", "touched 1 scrolled"}, true},
        {"moves off: drag neither scrolls nor pulls out", false, true, false, {{0, 30}, {-80, 30}},
         {"began 1", "touched 1"}, false},
        {"moves off: sideways drag is still a tap", false, false, false, {{-80, 0}}, {"touched 1"}, false},
        {"column, moves off", true, true, false, {{80, 0}, {0, 80}}, {"began 1", "touched 1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Stage stage;
        Tray tray(10, Size(100, 100));
        TableView* table = addTable(stage, tray, c.vertical);
        table->setPassThrough(c.passThrough);
        table->setMoveEnabled(c.moveEnabled);
        // Both values are taken before the touch, because a scroll moves the cell and with it its
        // centre. In a row cell 1 is centred at (250, 150), in a column at (150, 350).
        Vec2 begin = cellCentre(table, 1), before = table->getContentOffset();
        stage.down(begin);
        stage.frames(1);
        for (Vec2 m : c.moves) {
            stage.move(begin + m);
            stage.frames(1);
        }
        // With pass-through "began 1" comes first, so a pull-out shows as the second event. The
        // size check keeps a list of one event from being read past its end.
        EXPECT_EQ(table->isPulledOut(), c.expected.size() > 1 && c.expected[1] == "out 1");
        // Lifts at the last finger position, or at the start for a tap, so the lift itself adds no
        // movement.
        stage.up(begin + (c.moves.empty() ? Vec2() : c.moves.back()));
        EXPECT_EQ(tray.events, c.expected);
        EXPECT_EQ(!(table->getContentOffset() == before), c.scrolls);
        // The flag belongs to one touch and must be cleared by the lift, or the next touch would
        // start out as pulled out.
        EXPECT_FALSE(table->isPulledOut());
    }
}

TEST(TableView, HighlightIsLostOnceTheTableScrolls) {
    test::Stage stage;
    // Only this tray logs the highlight calls, which keeps them out of the event lists of the
    // other tests.
    struct Lit : Tray {
        using Tray::Tray;
        void tableCellHighlight(TableView*, TableViewCell* c) override { events.push_back("lit " + std::to_string(c->getIdx())); }
        void tableCellUnhighlight(TableView*, TableViewCell* c) override { events.push_back("unlit " + std::to_string(c->getIdx())); }
    } tray(10, Size(100, 100));
    TableView* table = addTable(stage, tray, false);
    Vec2 begin = cellCentre(table, 2);
    stage.down(begin);
    stage.frames(1);
    stage.move(begin + Vec2(-3, 0));  // under the move threshold
    // A move of 3 neither scrolls nor takes the highlight away, so a slightly shaky tap stays lit.
    EXPECT_EQ(tray.events, (std::vector<std::string>{"lit 2"}));
    stage.move(begin + Vec2(-30, 0));
    stage.move(begin + Vec2(-60, 0));
    stage.up(begin + Vec2(-60, 0));
    // Two moves follow the loss of the highlight, yet "unlit 2" may appear only once. The touched
    // event still arrives, marked as scrolled.
    EXPECT_EQ(tray.events, (std::vector<std::string>{"lit 2", "unlit 2", "touched 2 scrolled"}));
}

// The view covers (100, 100) to (500, 200), so the first tap misses it by 10 on the left and the
// second by 1 at the top. The third would hit cell 1 if the table were visible.
TEST(TableView, TouchesOutsideTheViewOrOnAHiddenTableAreRefused) {
    test::Stage stage;
    Tray tray(10, Size(100, 100));
    TableView* table = addTable(stage, tray, false);
    stage.tap(Vec2(90, 150));   // left of the view
    stage.tap(Vec2(300, 201));  // above it
    table->setVisible(false);
    stage.tap(Vec2(250, 150));
    EXPECT_TRUE(tray.events.empty());
    table->setVisible(true);
    stage.tap(Vec2(250, 150));
    // Exactly one event: the refused taps left nothing behind that is delivered late or blocks
    // this one.
    EXPECT_EQ(tray.events, (std::vector<std::string>{"touched 1"}));
}

TEST(TableView, CellsAreBuiltAsTheyComeIntoViewAndKeptByIndex) {
    test::Stage stage;
    Tray tray(10, Size(100, 100));
    TableView* table = addTable(stage, tray, false);
    // A view of 400 shows cells 0..3; the fifth starts exactly at the view's edge.
    EXPECT_EQ(tray.builds, (std::map<long, int>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    for (long i = 0; i < 4; ++i) {
        ASSERT_NE(table->cellAtIndex(i), nullptr);
        EXPECT_EQ(table->cellAtIndex(i)->getIdx(), i);
        EXPECT_EQ(table->cellAtIndex(i)->getPosition(), Vec2(100.0f * i, 0));
    }
    // Kept only to compare addresses later: a cell that stays in view must remain the same object.
    TableViewCell* kept = table->cellAtIndex(2);

    // The view now shows 250 to 650 of the container. Cell 2 (200 to 300) and cell 6 (600 to 700)
    // are partly visible and count as shown.
    table->setContentOffset(Vec2(-250, 0));  // cells 2..6
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(table->cellAtIndex(1), nullptr);
    EXPECT_EQ(table->cellAtIndex(2), kept);
    // Cells 2 and 3 stayed in view and were not built again; only 4, 5 and 6 are new.
    EXPECT_EQ(tray.builds, (std::map<long, int>{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));

    // Back again: the same item object, in a new cell.
    table->setContentOffset(Vec2());
    // Cell 0 was dropped when it left the view, so coming back builds it a second time. Cell 6 is
    // out of view again and keeps its count of 1.
    EXPECT_EQ(tray.builds[0], 2);
    EXPECT_EQ(tray.builds[6], 1);
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(tray.items[0]->getParent(), table->cellAtIndex(0));

    // Scrolling by hand builds the same way: each shown cell holds its own item.
    stage.drag(Vec2(450, 150), Vec2(150, 150), 0.3);
    stage.advance(2);
    // The finger moves 300 to the left and a throw may follow, so the test sets only a bound and
    // then checks whichever cells are in view.
    EXPECT_LT(table->getContentOffset().x, -250);
    int shown = 0;
    for (long i = 0; i < 10; ++i)
        if (TableViewCell* c = table->cellAtIndex(i)) {
            ++shown;
            EXPECT_EQ(tray.items[i]->getParent(), c);
            // Each index comes into view at most once more during this drag, so a count above 2
            // would mean that cells are rebuilt while they are still shown.
            EXPECT_LE(tray.builds[i], 2);
        }
    // A view of 400 over cells of 100 meets at least four cells at any offset within the range.
    EXPECT_GE(shown, 4);
}

TEST(TableView, ReloadAsksAgainAndKeepsTheOffsetInRange) {
    test::Stage stage;
    Tray tray(10, Size(100, 100));
    TableView* table = addTable(stage, tray, false);
    // The smallest offset for ten cells: 400 - 1000 = -600.
    table->setContentOffset(Vec2(-600, 0));
    tray.items.resize(6);  // now 600 wide: the smallest offset is -200
    // Changing the items tells the table nothing; reloadData makes it ask again for count and
    // sizes. The old offset is now out of range and must be pulled in to 400 - 600 = -200.
    table->reloadData();
    EXPECT_EQ(table->getContentOffset(), Vec2(-200, 0));
    EXPECT_EQ(table->numberOfCells(), 6);
    EXPECT_NE(table->cellAtIndex(5), nullptr);
    EXPECT_EQ(table->cellAtIndex(6), nullptr);
    EXPECT_EQ(table->getContainerSize(), Size(600, 100));
}

TEST(TableView, OffsetConventions) {
    test::Stage stage;
    {
        SCOPED_TRACE("row: the largest offset shows the first cells");
        Tray tray(10, Size(100, 100));
        TableView* table = addTable(stage, tray, false);
        EXPECT_EQ(table->minContainerOffset(), Vec2(-600, 0));
        EXPECT_EQ(table->maxContainerOffset(), Vec2(0, 0));
        EXPECT_EQ(table->getContentOffset(), table->maxContainerOffset());
        EXPECT_NE(table->cellAtIndex(0), nullptr);
        table->setContentOffset(table->minContainerOffset());
        EXPECT_NE(table->cellAtIndex(9), nullptr);
        EXPECT_EQ(table->cellAtIndex(0), nullptr);
        // The three blocks share one stage, so this table leaves before the next one is put in the
        // same place.
        table->removeFromParent();
    }
    {
        SCOPED_TRACE("column filled from the top: the smallest offset shows the first cells");
        Tray tray(10, Size(100, 100));
        TableView* table = addTable(stage, tray, true);
        // The view is 400 high and the cells 1000, so the range runs from 400 - 1000 = -600 to 0,
        // as in the row. Cell 0 lies at the upper end of the container, though, so the table has
        // to start at the smallest offset to show it.
        EXPECT_EQ(table->minContainerOffset(), Vec2(0, -600));
        EXPECT_EQ(table->maxContainerOffset(), Vec2(0, 0));
        EXPECT_EQ(table->getContentOffset(), table->minContainerOffset());
        ASSERT_NE(table->cellAtIndex(0), nullptr);
        // Cell 0's top edge is the view's top edge.
        EXPECT_EQ(table->cellAtIndex(0)->convertToWorldSpace(Vec2(0, 100)), Vec2(100, 500));
        EXPECT_NE(table->cellAtIndex(3), nullptr);
        // Cell 4 ends exactly at the view's lower edge. Touching the edge does not count as being
        // in view.
        EXPECT_EQ(table->cellAtIndex(4), nullptr);
        table->setContentOffset(table->maxContainerOffset());
        EXPECT_NE(table->cellAtIndex(9), nullptr);
        // At offset 0 the container's corner lies on the view's corner, and the last cell sits
        // right there.
        EXPECT_EQ(table->cellAtIndex(9)->convertToWorldSpace(Vec2()), Vec2(100, 100));
        table->removeFromParent();
    }
    {
        SCOPED_TRACE("short column: held against the top");
        Tray tray(2, Size(100, 100));
        TableView* table = addTable(stage, tray, true);
        // The cells fill only 200 of 400, so both ends of the range become 400 - 200 = 200. That
        // lifts the container against the top and leaves no room to scroll.
        EXPECT_EQ(table->minContainerOffset(), Vec2(0, 200));
        EXPECT_EQ(table->maxContainerOffset(), Vec2(0, 200));
        EXPECT_EQ(table->cellAtIndex(0)->convertToWorldSpace(Vec2(0, 100)), Vec2(100, 500));
    }
}

TEST(TableView, CellSizesFromTheDataSource) {
    test::Stage stage;
    struct Varied : Tray {
        using Tray::Tray;
        // Gives the first cell a different height, so a layout that takes one size for all cells
        // would fail below.
        Size tableCellSizeForIndex(TableView*, long idx) override { return Size(100, idx == 0 ? 140 : 80); }
    } tray(5, Size(100, 100));
    TableView* table = addTable(stage, tray, true);
    EXPECT_EQ(table->getContainerSize(), Size(100, 140 + 4 * 80));
    // The offset is the cell's lower edge, counted from the bottom of the container: 460 - 140 =
    // 320 for cell 0, then 320 - 80 = 240 for cell 1, down to 0 for the last.
    EXPECT_EQ(table->offsetFromIndex(0), Vec2(0, 320));
    EXPECT_EQ(table->offsetFromIndex(1), Vec2(0, 240));
    EXPECT_EQ(table->offsetFromIndex(4), Vec2(0, 0));
    // A tap 10 below the view's top lands on the tall first cell, 150 below on the second.
    stage.tap(Vec2(150, 490));
    // On screen cell 0 spans y 360 to 500 and cell 1 spans 280 to 360, so 350 is just inside the
    // second cell.
    stage.tap(Vec2(150, 350));
    EXPECT_EQ(tray.events, (std::vector<std::string>{"touched 0", "touched 1"}));
}

TEST(TableView, TakesTouchesAgainAfterLeavingTheStageMidTouch) {
    test::Stage stage;
    Tray tray(10, Size(100, 100));
    // The test holds its own reference, because the table is taken out of the scene below and has
    // to survive until it is added again.
    RefPtr<TableView> table = addTable(stage, tray, false);
    stage.down(Vec2(250, 150));
    stage.frames(1);
    table->removeFromParentAndCleanup(false);
    // The lift comes while the table is off the stage, so the table must not report it as a tap.
    stage.up(Vec2(250, 150));
    stage.scene()->addChild(table);
    stage.tap(Vec2(250, 150));
    // One event, from the second tap only. If the table still believed in the first touch, it
    // could refuse this one.
    EXPECT_EQ(tray.events, (std::vector<std::string>{"touched 1"}));
}

TEST(TableView, ADelegateMayDropTheTableFromTheTouchThatEndsOnIt) {
    // A tray replaced from its own click: the table goes while its touch is still ending.
    struct Dropping : Tray {
        using Tray::Tray;
        void tableCellTouched(TableView* table, TableViewCell* c) override {
            // The event is recorded first, while table and cell are sure to exist; after the
            // removal neither may be used.
            Tray::tableCellTouched(table, c);
            // The test has only a plain pointer to the table, so leaving the scene gives up the
            // reference that the scene held.
            table->removeFromParentAndCleanup(true);
        }
    };
    struct Case {
        const char* what;
        Vec2 move;
        const char* expected;
    };
    const Case cases[] = {
        {"tap", Vec2(), "touched 1"},
        {"drag that scrolled", Vec2(-80, 0), "touched 1 scrolled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Stage stage;
        Dropping tray(10, Size(100, 100));
        TableView* table = addTable(stage, tray, false);
        // Worked out before the touch, since the table must not be used again once the lift has
        // dropped it.
        Vec2 begin = cellCentre(table, 1);
        stage.down(begin);
        stage.frames(1);
        stage.move(begin + c.move);
        stage.frames(1);
        stage.up(begin + c.move);
        // Two more frames give anything still pending for the dropped table, such as the end of a
        // scroll, a chance to run and show up.
        stage.frames(2);
        EXPECT_EQ(tray.events, (std::vector<std::string>{c.expected}));
        EXPECT_EQ(stage.scene()->getChildrenCount(), 0u);
    }
}
