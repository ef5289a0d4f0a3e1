// ListMediator: cells built around the tray's icons, touches forwarded to them, scripted
// scrolls, and the icons' references given back when the tray leaves the stage.
#include "lists/ListMediator.h"

#include <algorithm>

#include "base/Log.h"
#include "lists/ListIconMediator.h"
#include "utils/GameOther.h"

using namespace qe;

// Both callbacks are cut before the icons are released, so the table cannot ask for a cell halfway
// through.
ListMediator::~ListMediator() {
    // A table kept alive elsewhere must not call back into a list that is gone.
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
    releaseItems();  // a tray that never reached the stage
}

// Gives back one reference per icon, the one GameListIconMediator::initSprite took. A repeated
// call finds an empty list and does nothing, so the destructor may follow onExit.
void ListMediator::releaseItems() {
    std::vector<ListIconMediator*> given;
    given.swap(items);  // cleared first: a release may reach back here
    for (ListIconMediator* icon : given)
        if (icon) icon->release();
}

// Takes over the icons without retaining them: each non-null pointer must bring one reference of
// its own, which releaseItems later gives back. Null entries are allowed and get an empty size and
// no cell.
void ListMediator::setListView(const std::vector<ListIconMediator*>& icons, bool isVertical, const Size& size,
                               bool passThrough, bool) {
    if (tableView) {
        // A second call replaces the tray.
        tableView->setDataSource(nullptr);
        // The old table is detached before it is removed, and the old icons are released before
        // `items` is overwritten; otherwise their references would be lost.
        tableView->setDelegate(nullptr);
        tableView->removeFromParentAndCleanup(true);
        tableView = nullptr;
        releaseItems();
    }
    items = icons;
    vertical = isVertical;
    // Has to precede reloadData, because getIconSize takes the cross side of every cell from this
    // size.
    setContentSize(size);
    TableView* table = TableView::create(this, size);
    if (!table) {
        log("ListMediator: cannot create a table of %.0f x %.0f", size.width, size.height);
        // tableView is null at this point, which the scripted scrolls test for. The icons stay in
        // `items` and are released as usual.
        return;
    }
    table->setDirection(vertical ? ScrollView::Direction::Vertical : ScrollView::Direction::Horizontal);
    table->setPosition(0, 0);
    table->setDelegate(this);
    table->setVerticalFillOrder(TableView::FillOrder::TopDown);
    addChild(table);
    table->setPassThrough(passThrough);
    table->setMoveEnabled(true);
    tableView = table;
    // Comes last, once the direction, fill order and delegate are set and tableView is assigned,
    // since loading the cells calls back into this class.
    table->reloadData();
}

// ---- data source -------------------------------------------------------------------------

long ListMediator::numberOfCellsInTableView(TableView*) { return static_cast<long>(items.size()); }

Size ListMediator::tableCellSizeForIndex(TableView*, long idx) { return getIconSize(idx); }

// The cell spans the tray across the scroll direction and follows the icon along it, but never
// goes below kMinCellLength. In a vertical tray 200 wide, an icon of 120 x 160 gets a cell of 200
// x 160 if the minimum is no larger than 160.
Size ListMediator::getIconSize(long idx) {
    const Size& tray = getContentSize();
    if (idx < 0 || idx >= static_cast<long>(items.size()) || !items[idx]) return Size();
    const Size& icon = items[idx]->getContentSize();
    if (vertical) return Size(tray.width, std::max(icon.height, kMinCellLength));
    return Size(std::max(icon.width, kMinCellLength), tray.height);
}

// A cell that the table already shows is returned as it is. This matters because an icon can have
// just one parent, and building a second cell would pull it out of the first.
TableViewCell* ListMediator::tableCellAtIndex(TableView* table, long idx) {
    if (TableViewCell* shown = table->cellAtIndex(idx)) return shown;
    if (idx < 0 || idx >= static_cast<long>(items.size()) || !items[idx]) return nullptr;
    // Cells are not recycled: the icon, kept alive by the list, moves into the new cell.
    TableViewCell* cell = TableViewCell::create();
    Size size = getIconSize(idx);
    cell->setContentSize(size);
    ListIconMediator* icon = items[idx];
    // After a reload the icon may still sit in its former cell, and it has to leave that one
    // before it can be added here.
    if (icon->getParent()) icon->removeFromParentAndCleanup(false);  // its actions keep running
    // addFileName gives icons a middle anchor, so this centres them: a 200 x 160 cell puts the
    // icon at (100, 80).
    icon->setPosition(size.width / 2, size.height / 2);
    cell->addChild(icon);
    changeSeleteStyle();
    return cell;
}

// ---- delegate ----------------------------------------------------------------------------

ListIconMediator* ListMediator::itemFor(const TableViewCell* cell) const {
    // Touch callbacks may come without a cell, and a cell's index may lie beyond a list that has
    // since been emptied; both give null, which the callers test.
    if (!cell) return nullptr;
    long idx = cell->getIdx();
    if (idx < 0 || idx >= static_cast<long>(items.size())) return nullptr;
    return items[idx];
}

void ListMediator::tableCellTouchBegan(TableView* table, TableViewCell* cell, Touch* touch) {
    ListIconMediator* icon = itemFor(cell);
    if (!icon) return;
    // Only one picture can be held at a time across all trays.
    if (!(table->isPassThrough() && GameOther::listTouchingNode)) icon->onTouchBegan(touch);
    changeSeleteStyle();
}

void ListMediator::tableCellTouched(TableView* table, TableViewCell* cell) {
    RefPtr<ListMediator> keep(this);  // the room may replace its tray from the click
    ListIconMediator* icon = itemFor(cell);
    if (!icon) return;
    RefPtr<ListIconMediator> keepIcon(icon);
    // A finger that went further than a tap scrolled (or tried to): the icon is told so.
    icon->onClick(table->isPassThrough(), table->isTouchMoved() || table->hasTravelled());
    changeSeleteStyle();
}

void ListMediator::scrollOnTouchBegin(TableView*, TableViewCell* cell, Touch* touch) {
    if (ListIconMediator* icon = itemFor(cell)) icon->onBeginTouch(touch);
    changeSeleteStyle();
}

void ListMediator::scrollOnTouchMoved(TableView*, TableViewCell* cell, Touch* touch) {
    if (ListIconMediator* icon = itemFor(cell)) icon->onMoveTouch(touch);
    changeSeleteStyle();
}

void ListMediator::scrollOnTouchEnd(TableView*, TableViewCell* cell, Touch* touch) {
    // The room's onEndTouch hook can drop the whole tray, yet changeSeleteStyle still runs on this
    // object afterwards.
    RefPtr<ListMediator> keep(this);
    if (ListIconMediator* icon = itemFor(cell)) {
        RefPtr<ListIconMediator> keepIcon(icon);
        icon->onEndTouch(touch);
    }
    changeSeleteStyle();
}

// ---- scripted scrolls ---------------------------------------------------------------------

Vec2 ListMediator::getListMinContentOffset() { return tableView ? tableView->minContainerOffset() : Vec2(); }

Vec2 ListMediator::getListMaxContentOffset() { return tableView ? tableView->maxContainerOffset() : Vec2(); }

// Reloads first so that the offsets are read from the current cells, then jumps to the maximum
// offset without animation and slides to the minimum over kSlideSeconds. runStartSlideEnd is the
// same in the opposite direction.
void ListMediator::runEndSlideStart() {
    if (!tableView) return;
    tableView->reloadData();
    tableView->setContentOffset(getListMaxContentOffset());
    tableView->setContentOffsetInDuration(getListMinContentOffset(), kSlideSeconds);
}

void ListMediator::runStartSlideEnd() {
    if (!tableView) return;
    tableView->reloadData();
    tableView->setContentOffset(getListMinContentOffset());
    tableView->setContentOffsetInDuration(getListMaxContentOffset(), kSlideSeconds);
}

// Shows the tray at its minimum offset, waits kSlideSpriteDelay, then slides to `offset`, which is
// copied into the callback.
void ListMediator::runSlideSprite(const Vec2& offset) {
    if (!tableView) return;
    tableView->reloadData();
    tableView->setContentOffset(getListMinContentOffset());
    scheduleOnce(
        [this, offset](float) {
            // The member is read when the timer fires, so a tray replaced during the wait is the
            // one that slides, and a missing one is skipped.
            if (tableView) tableView->setContentOffsetInDuration(offset, kSlideSeconds);
        },
        kSlideSpriteDelay, "listSlideSprite");
}

// A horizontal tray ignores `offset` and rests at its minimum. A vertical one is set to `offset`
// and then sent to its maximum with a duration of 0.
void ListMediator::runSlideEnd(const Vec2& offset) {
    if (!tableView) return;
    tableView->reloadData();
    if (!vertical) {
        tableView->setContentOffset(getListMinContentOffset());
        return;
    }
    tableView->setContentOffset(offset);
    tableView->setContentOffsetInDuration(getListMaxContentOffset(), 0);
}

// ---- lifecycle ----------------------------------------------------------------------------

void ListMediator::onExit() {
    // The base runs first, so the children leave the stage while the list still holds its
    // references.
    Layer::onExit();
    // Leaves `items` empty, so the table is told of zero cells from here on. A tray that comes
    // back to the stage needs a new setListView call with its icons.
    releaseItems();
}
