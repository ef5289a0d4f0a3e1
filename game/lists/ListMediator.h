// ListMediator: a scrolling tray of ready-made icons, one per cell of a table view, that hands
// the table's touches to the icon concerned and runs the scripted scrolls shown with a tray.
#pragma once
#include <vector>

#include "core/TableView.h"
#include "scene/Scene.h"

class ListIconMediator;

class ListMediator : public qe::Layer, public qe::TableViewDataSource, public qe::TableViewDelegate {
public:
    static ListMediator* create() { return qe::createObject<ListMediator>(); }
    ~ListMediator() override;

    // Takes over one reference to each icon (the caller gave it already); builds the table.
    // `spare` is not used.
    void setListView(const std::vector<ListIconMediator*>& items, bool vertical, const qe::Size& size,
                     bool passThrough, bool spare);

    long numberOfCellsInTableView(qe::TableView* table) override;
    qe::Size tableCellSizeForIndex(qe::TableView* table, long idx) override;
    qe::TableViewCell* tableCellAtIndex(qe::TableView* table, long idx) override;

    void tableCellTouchBegan(qe::TableView* table, qe::TableViewCell* cell, qe::Touch* touch) override;
    void tableCellTouched(qe::TableView* table, qe::TableViewCell* cell) override;
    void scrollOnTouchBegin(qe::TableView* table, qe::TableViewCell* cell, qe::Touch* touch) override;
    void scrollOnTouchMoved(qe::TableView* table, qe::TableViewCell* cell, qe::Touch* touch) override;
    void scrollOnTouchEnd(qe::TableView* table, qe::TableViewCell* cell, qe::Touch* touch) override;
    void scrollViewDidScroll(qe::ScrollView*) override {}
    void scrollViewDidZoom(qe::ScrollView*) override {}
    void tableCellUnhighlight(qe::TableView*, qe::TableViewCell*) override {}

    // Cell i: the icon's size along the scroll axis (at least 100), the tray's across it.
    qe::Size getIconSize(long idx);

    // Scripted scrolls; each reloads the table first.
    void runEndSlideStart();
    void runStartSlideEnd();
    void runSlideSprite(const qe::Vec2& offset);
    void runSlideEnd(const qe::Vec2& offset);
    qe::Vec2 getListMinContentOffset();
    qe::Vec2 getListMaxContentOffset();

    // Called after every touch event on a cell and when a cell is built.
    virtual void changeSeleteStyle() {}

    virtual qe::Node* getCallBackNode() { return callBackNode; }
    virtual void setCallBackNode(qe::Node* node) { callBackNode = node; }

    qe::TableView* getTableView() const { return tableView; }
    bool isVertical() const { return vertical; }
    const std::vector<ListIconMediator*>& getItems() const { return items; }

    // Leaving the stage gives every icon's reference back.
    void onExit() override;

    static constexpr float kMinCellLength = 100;
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kSlideSpriteDelay = 0.6f;

private:
    ListIconMediator* itemFor(const qe::TableViewCell* cell) const;
    void releaseItems();

    bool vertical = false;
    qe::TableView* tableView = nullptr;  // a child of this layer
    std::vector<ListIconMediator*> items;
    qe::Node* callBackNode = nullptr;
};
