// A table on a scroll view: one row or column of cells asked from a data source as they come
// into view, with touch routing to the cell under the finger. Besides plain taps it can pass
// touches through to a cell (pulling the cell's content out across the scroll direction) and
// can have finger moves switched off.
#pragma once
#include <map>

#include "core/ScrollView.h"

namespace qe {

class TableView;

class TableViewCell : public Node {
public:
    static TableViewCell* create() { return createObject<TableViewCell>(); }
    // The index the cell shows; -1 when it shows none.
    long getIdx() const { return idx_; }
    void setIdx(long idx) { idx_ = idx; }
    void reset() { idx_ = -1; }

private:
    long idx_ = -1;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfCellsInTableView(TableView* table) = 0;
    virtual Size tableCellSizeForIndex(TableView* table, long idx) = 0;
    // A cell for `idx`; the table positions it and adds it to its container.
    virtual TableViewCell* tableCellAtIndex(TableView* table, long idx) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A tap (or, with pass-through, any touch) ended on the cell found when it began.
    virtual void tableCellTouched(TableView*, TableViewCell*) {}
    virtual void tableCellHighlight(TableView*, TableViewCell*) {}
    virtual void tableCellUnhighlight(TableView*, TableViewCell*) {}
    // Pass-through only: a touch began on the cell.
    virtual void tableCellTouchBegan(TableView*, TableViewCell*, Touch*) {}
    // Pass-through only: the touch was pulled out of the table, moved while out, and ended.
    virtual void scrollOnTouchBegin(TableView*, TableViewCell*, Touch*) {}
    virtual void scrollOnTouchMoved(TableView*, TableViewCell*, Touch*) {}
    virtual void scrollOnTouchEnd(TableView*, TableViewCell*, Touch*) {}
};

class TableView : public ScrollView {
public:
    enum class FillOrder { TopDown, BottomUp };

    static TableView* create(TableViewDataSource* source, const Size& viewSize) {
        return createObject<TableView>(source, viewSize);
    }
    bool init() override { return init(nullptr, Size(200, 200)); }
    bool init(TableViewDataSource* source, const Size& viewSize);

    TableViewDataSource* getDataSource() const { return source_; }
    void setDataSource(TableViewDataSource* source) { source_ = source; }
    TableViewDelegate* getDelegate() const { return delegate_; }
    // Also the scroll view's delegate.
    void setDelegate(TableViewDelegate* delegate);

    // Horizontal lays the cells out in a row; any other direction in a column.
    void setDirection(Direction direction) override;
    FillOrder getVerticalFillOrder() const { return fillOrder_; }
    void setVerticalFillOrder(FillOrder order);

    // Drops every cell, asks the data source for the count and sizes again, and rebuilds what
    // is in view. The offset is kept, within the new range.
    void reloadData();
    // The cell shown for `idx`, or null when it is not in view.
    TableViewCell* cellAtIndex(long idx) const;
    long numberOfCells() const { return static_cast<long>(sizes_.size()); }
    // Where cell `idx` sits in the container (its lower-left corner).
    Vec2 offsetFromIndex(long idx) const;

    // Pass-through: touches on a cell also go to the delegate's pass-through callbacks, and a
    // drag across the scroll direction pulls the touch out of the table instead of scrolling.
    bool isPassThrough() const { return passThrough_; }
    void setPassThrough(bool on) { passThrough_ = on; }
    // With moves disabled, finger moves neither scroll nor reach the cells; taps still do.
    bool isMoveEnabled() const { return moveEnabled_; }
    void setMoveEnabled(bool on) { moveEnabled_ = on; }
    // The current touch: pulled out or not, the cell found and the window point where it began.
    bool isPulledOut() const { return pulledOut_; }
    TableViewCell* getTouchedCell() const { return touchedCell_; }
    Vec2 getTouchBeganLocation() const { return beganLocation_; }
    // The current (or last) touch went further than a tap's distance from where it began, in
    // the table's space, whether or not the table could scroll.
    bool hasTravelled() const { return travelled_; }

    // Pull-out thresholds, in points (distances truncated to whole points).
    static constexpr int kPullAcross = 50;  // horizontal table: sideways travel must stay below
    static constexpr float kPullRise = 10;  // horizontal table: rise must exceed
    static constexpr int kPullSide = 50;    // vertical table: sideways beyond, vertical below

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;
    void cleanup() override;

protected:
    void onScroll() override;

private:
    bool isColumn() const { return getDirection() != Direction::Horizontal; }
    void layoutContainer();
    void updateCells();
    void removeCell(long idx);
    // The index under a point of the container, or -1.
    long indexAt(Vec2 inContainer) const;
    bool pullsOut(Vec2 location) const;
    void finishTouch(Touch* touch, bool tapped);

    TableViewDataSource* source_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    FillOrder fillOrder_ = FillOrder::BottomUp;
    std::vector<Size> sizes_;
    std::vector<float> starts_;  // along the scroll axis, from the first cell; one more than cells
    std::map<long, TableViewCell*> cells_;  // shown cells, owned by the container
    bool laidOut_ = false;
    bool updating_ = false;

    bool passThrough_ = false;
    bool moveEnabled_ = true;
    bool pulledOut_ = false;
    bool highlighted_ = false;
    bool travelled_ = false;
    RefPtr<TableViewCell> touchedCell_;
    Vec2 beganLocation_;
};

}  // namespace qe
