// ListPanel: the sliding list panel's moves, its list swap and the peek of a new list.
#include "mediators/ListPanel.h"

#include "action/Actions.h"
#include "lists/ListMediator.h"

using namespace qe;

void ListPanel::attach(Node* panelNode, Node* listArea) {
    panel = panelNode;
    area = listArea;
    shown = false;
    peeking = false;
    if (!panel) return;
    panel->setPositionX(panel->getPositionX() + shift());
    panel->setVisible(false);
}

float ListPanel::shift() const { return panel ? panel->getContentSize().width / 2 * panel->getScaleX() : 0; }

ListMediator* ListPanel::list() const {
    return area ? dynamic_cast<ListMediator*>(area->getChildByTag(kListTag)) : nullptr;
}

bool ListPanel::isSliding() const {
    if (peeking || (panel && panel->getNumberOfRunningActions() > 0)) return true;
    ListMediator* current = list();
    TableView* table = current ? current->getTableView() : nullptr;
    if (!table) return false;
    return table->isSliding() || (table->getContainer() && table->getContainer()->getNumberOfRunningActions() > 0);
}

void ListPanel::show(ListMediator* next, bool peek) {
    if (!area || !next) return;
    if (peek) {
        if (TableView* table = next->getTableView()) table->setMoveEnabled(false);
        peeking = true;
        next->runSlideEnd(next->getListMinContentOffset());
        // Run by the list itself: a list replaced or slid away meanwhile takes its peek with it.
        next->runAction(Sequence::create(DelayTime::create(kPeekDelay), CallFunc::create([this, next] {
                                             if (!peeking) return;
                                             peeking = false;
                                             next->runEndSlideStart();
                                         }),
                                         DelayTime::create(ListMediator::kSlideSeconds), CallFunc::create([next] {
                                             if (TableView* table = next->getTableView()) table->setMoveEnabled(true);
                                         })));
    }
    area->removeChildByTag(kListTag);
    area->addChild(next, 0, kListTag);
    slideIn();
}

void ListPanel::slideIn() {
    if (!panel || shown || panel->getActionByTag(kMoveTag)) return;
    panel->setVisible(true);
    shown = true;
    Action* in = MoveBy::create(kSlideSeconds, Vec2(-shift(), 0));
    in->setTag(kMoveTag);
    panel->runAction(in);
}

void ListPanel::slideOut(std::function<void()> done) {
    if (!panel || panel->getActionByTag(kMoveTag)) return;
    shown = false;
    Action* out = Sequence::create(MoveBy::create(kSlideSeconds, Vec2(shift(), 0)), CallFunc::create([this, done] {
                                       if (area) area->removeChildByTag(kListTag);
                                       peeking = false;  // a peek goes with its list
                                       panel->setVisible(false);
                                       if (done) done();
                                   }));
    out->setTag(kMoveTag);
    panel->runAction(out);
}
