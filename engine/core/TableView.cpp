// Table view: cell layout along the scroll axis, building cells as they come into view, and
// the touch routing (taps, highlight, pass-through pull-out, moves switched off).
#include "core/TableView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qe {

// Lays cells out along one axis as running sums of their sizes, so placing, hit testing and
// visibility all read one sorted array. reloadData fills that array and sets the offset; offset
// changes arrive in onScroll, where updateCells drops cells that left the view and asks the data
// source for those that entered. Touches go to the base class first on began and last on ended or
// cancelled, and in between a move either scrolls or is handed to the delegate as a pull-out.
bool TableView::init(TableViewDataSource* source, const Size& viewSize) {
    if (!ScrollView::init(viewSize, nullptr)) return false;
    // Stored only after the base init, so an onScroll raised during it finds no source and
    // updateCells returns before reading the still empty starts_.
    source_ = source;
    setDirection(Direction::Vertical);
    return true;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    delegate_ = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setDirection(Direction direction) {
    // Read before the base changes the direction. Vertical and Both are both columns, so switching
    // between them keeps laidOut_ and with it the current offset.
    bool wasColumn = isColumn();
    ScrollView::setDirection(direction);
    if (wasColumn != isColumn()) laidOut_ = false;  // the next reload shows the first cells again
}

void TableView::setVerticalFillOrder(FillOrder order) {
    if (order == fillOrder_) return;
    fillOrder_ = order;
    if (!sizes_.empty()) reloadData();
}

// ---- layout -----------------------------------------------------------------------------

void TableView::layoutContainer() {
    sizes_.clear();
    // Holds one entry more than there are cells: column heights 40, 60, 50 give 0, 40, 100, 150.
    // Cell i spans starts_[i] to starts_[i + 1], and the last entry is the total length.
    starts_.assign(1, 0.0f);
    long count = source_ ? std::max(0L, source_->numberOfCellsInTableView(this)) : 0;
    for (long i = 0; i < count; ++i) {
        Size s = source_->tableCellSizeForIndex(this, i);
        sizes_.push_back(s);
        starts_.push_back(starts_.back() + (isColumn() ? s.height : s.width));
    }
    const Size& view = getViewSize();
    float total = starts_.back();
    setContainerSize(isColumn() ? Size(view.width, total) : Size(total, view.height));
}

Vec2 TableView::offsetFromIndex(long idx) const {
    if (idx < 0 || idx >= numberOfCells()) return Vec2();
    if (!isColumn()) return Vec2(starts_[idx], 0);
    // Sums run down from the top but y grows upwards, so the lower edge is the total minus the
    // cell's end: with heights 40, 60, 50, cell 0 sits at 150 - 40 = 110 and cell 2 at 0.
    if (fillOrder_ == FillOrder::TopDown) return Vec2(0, starts_.back() - starts_[idx + 1]);
    return Vec2(0, starts_[idx]);
}

long TableView::indexAt(Vec2 p) const {
    if (sizes_.empty()) return -1;
    float total = starts_.back();
    float along = !isColumn() ? p.x : fillOrder_ == FillOrder::TopDown ? total - p.y : p.y;
    if (along < 0 || along > total) return -1;
    // The first start beyond the point is one past its cell: with starts 0, 40, 100, 150, a point
    // at 40 belongs to cell 1. A point at exactly 150 would give 3, which the min below brings
    // back to the last cell.
    auto it = std::upper_bound(starts_.begin(), starts_.end(), along);
    long idx = static_cast<long>(it - starts_.begin()) - 1;
    return std::min(idx, numberOfCells() - 1);
}

// The old cells must go before the new layout: updateCells skips indices already in cells_, so a
// survivor would keep its old position and content.
void TableView::reloadData() {
    while (!cells_.empty()) removeCell(cells_.begin()->first);
    layoutContainer();
    Vec2 offset;
    // For a top-down column 500 high in a view of 200, the minimum offset 200 - 500 = -300 brings
    // the container's top edge to the view's top.
    if (!laidOut_) {
        // First items in view: the left end of a row, the top or the bottom of a column.
        offset = isColumn() && fillOrder_ == FillOrder::TopDown ? minContainerOffset() : maxContainerOffset();
        laidOut_ = true;
    } else {
        offset = clampOffset(getContentOffset());
    }
    setContentOffset(offset);  // rebuilds the cells in view
}

TableViewCell* TableView::cellAtIndex(long idx) const {
    auto it = cells_.find(idx);
    return it == cells_.end() ? nullptr : it->second;
}

void TableView::onScroll() {
    updateCells();
    ScrollView::onScroll();
}

void TableView::removeCell(long idx) {
    auto it = cells_.find(idx);
    if (it == cells_.end()) return;
    TableViewCell* cell = it->second;
    // Erased before the cell is detached, because cells_ holds plain pointers and the container's
    // reference may be the last one.
    cells_.erase(it);
    // No clean-up: what the cell holds may be moved into a later cell and must keep running.
    if (cell->getParent() == getContainer()) cell->removeFromParentAndCleanup(false);
}

void TableView::updateCells() {
    // updating_ blocks re-entry: a data source that moves the offset while building a cell comes
    // back here through onScroll and would change cells_ in mid-pass.
    if (updating_ || !getContainer() || !source_) return;
    updating_ = true;
    long count = numberOfCells();
    // The part of the container inside the view, along the scroll axis.
    float zoom = getZoomScale() > 0 ? getZoomScale() : 1.0f;
    Vec2 offset = getContentOffset();
    const Size& view = getViewSize();
    float total = starts_.back();
    float lo, hi;
    if (!isColumn()) {
        // Dividing by the zoom turns view points into container points: offset -120, zoom 2 and
        // view width 200 give the range 60 to 160.
        lo = -offset.x / zoom;
        hi = lo + view.width / zoom;
    } else {
        float y0 = -offset.y / zoom, y1 = y0 + view.height / zoom;
        // Flipped to match starts_, which counts from the top: total 500, view 200 and offset -300
        // give y0 = 300 and y1 = 500, hence the range 0 to 200.
        lo = fillOrder_ == FillOrder::TopDown ? total - y1 : y0;
        hi = fillOrder_ == FillOrder::TopDown ? total - y0 : y1;
    }
    auto inView = [&](long i) { return starts_[i] < hi && starts_[i + 1] > lo; };

    // Collected first, since removeCell erases from the map being walked.
    std::vector<long> gone;
    for (const auto& [idx, cell] : cells_)
        if (idx >= count || !inView(idx)) gone.push_back(idx);
    // Leaving cells are detached before new ones are requested, so the data source can hand the
    // same node back for another index.
    for (long idx : gone) removeCell(idx);

    // When the content is pulled past its start, lo is negative and this gives -1; the loop then
    // starts at 0.
    long first = static_cast<long>(std::upper_bound(starts_.begin(), starts_.end(), lo) - starts_.begin()) - 1;
    for (long i = std::max(0L, first); i < count && starts_[i] < hi; ++i) {
        if (!inView(i) || cells_.count(i)) continue;
        TableViewCell* cell = source_->tableCellAtIndex(this, i);
        // The index stays out of cells_, so the source is asked again at the next update while it
        // is in view.
        if (!cell) continue;
        cell->setIdx(i);
        if (cell->getContentSize().empty()) cell->setContentSize(sizes_[i]);
        cell->setPosition(offsetFromIndex(i));
        if (cell->getParent() != getContainer()) {
            // Leaving the old parent could release the last reference before the container takes
            // its own.
            RefPtr<TableViewCell> keep(cell);
            if (cell->getParent()) cell->removeFromParentAndCleanup(false);
            getContainer()->addChild(cell);
        }
        cells_[i] = cell;
    }
    updating_ = false;
}

// ---- touches ----------------------------------------------------------------------------

bool TableView::pullsOut(Vec2 location) const {
    // Truncation shifts the limits: in a column, 50.9 points sideways count as 50 and do not yet
    // pull out, while 49.9 points vertically count as 49 and still allow it.
    int across = static_cast<int>(std::fabs(location.x - beganLocation_.x));
    if (!isColumn()) return across < kPullAcross && location.y - beganLocation_.y > kPullRise;
    int along = static_cast<int>(std::fabs(location.y - beganLocation_.y));
    return across > kPullSide && along < kPullSide;
}

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    if (!ScrollView::onTouchBegan(touch, event)) return false;
    RefPtr<TableView> keep(this);
    pulledOut_ = highlighted_ = travelled_ = false;
    beganLocation_ = touch->getLocation();
    long idx = indexAt(getContainer()->convertToNodeSpace(beganLocation_));
    touchedCell_ = idx >= 0 ? cellAtIndex(idx) : nullptr;
    if (touchedCell_ && delegate_) {
        highlighted_ = true;
        delegate_->tableCellHighlight(this, touchedCell_);
        if (passThrough_) delegate_->tableCellTouchBegan(this, touchedCell_, touch);
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    if (!isTrackedTouch(touch)) return;
    // Noted even with moves off: a swipe on a held-still table is not a tap either.
    if (!travelled_) {
        Vec2 d = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(beganLocation_);
        travelled_ = d.length() >= kMoveThreshold;
    }
    if (!moveEnabled_) return;
    RefPtr<TableView> keep(this);
    if (passThrough_ && touchedCell_ && !pulledOut_ && pullsOut(touch->getLocation())) {
        pulledOut_ = true;
        forgetThrow();
        if (delegate_) delegate_->scrollOnTouchBegin(this, touchedCell_, touch);
        return;
    }
    if (pulledOut_) {
        if (delegate_) delegate_->scrollOnTouchMoved(this, touchedCell_, touch);
        return;
    }
    ScrollView::onTouchMoved(touch, event);
    if (isTouchMoved() && highlighted_) {
        highlighted_ = false;
        if (delegate_ && touchedCell_) delegate_->tableCellUnhighlight(this, touchedCell_);
    }
}

// Callers hold the table alive: a click may drop it.
void TableView::finishTouch(Touch* touch, bool tapped) {
    // A callback below may take the table off the stage, which resets touchedCell_; this reference
    // keeps the cell alive for the remaining calls.
    RefPtr<TableViewCell> cell = touchedCell_;
    if (pulledOut_) {
        pulledOut_ = false;
        if (delegate_) delegate_->scrollOnTouchEnd(this, cell, touch);
    }
    if (cell && delegate_) {
        if (highlighted_) delegate_->tableCellUnhighlight(this, cell);
        if (tapped && isShownOnStage()) delegate_->tableCellTouched(this, cell);
    }
    highlighted_ = false;
    touchedCell_.reset();
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    if (!isTrackedTouch(touch)) return;
    RefPtr<TableView> keep(this);  // a click may drop the table; the scroll view still ends its touch
    finishTouch(touch, true);
    ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    if (!isTrackedTouch(touch)) return;
    RefPtr<TableView> keep(this);
    finishTouch(touch, false);
    ScrollView::onTouchCancelled(touch, event);
}

void TableView::onExit() {
    // The touch state is dropped silently: no unhighlight or scrollOnTouchEnd is sent from here.
    touchedCell_.reset();
    pulledOut_ = highlighted_ = false;
    ScrollView::onExit();
}

void TableView::cleanup() {
    touchedCell_.reset();
    pulledOut_ = highlighted_ = false;
    ScrollView::cleanup();
}

}  // namespace qe
