// ButtonMediator: the base of every room - turns touches on the tool trays into taps (the item
// jumps), holds and upward pulls (the item is dragged) and sideways swipes (the pages scroll),
// and runs the tray pages with their dots.
#pragma once
#include <string>

#include "mediators/DropMediator.h"

class BarDialog;

class ButtonMediator : public DropMediator {
public:
    static ButtonMediator* create() { return qe::createObject<ButtonMediator>(); }
    ~ButtonMediator() override;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(qe::Touch* touch, qe::Event* event) override;
    void onTouchMoved(qe::Touch* touch, qe::Event* event) override;
    void onTouchEnded(qe::Touch* touch, qe::Event* event) override;
    void onTouchCancelled(qe::Touch* touch, qe::Event* event) override;

    // What the room's touches are for (`childTouchMode`): its trays, or a bubble that owns the
    // screen, or the DIY room's stirring.
    enum ChildTouch : int { kTrayTouch = 0, kGreetingTouch = 2, kClosingTouch = 3, kStirTouch = 4 };

    // How a tray item is taken up: held this long without moving, or pulled this far up while
    // staying this close sideways. Rooms with their own trays pass their own.
    struct PickUpGesture {
        float holdSeconds = 0.3f;
        float pullUp = 40;
        float pullSideways = 50;
    };

    // Room hooks; the base does nothing, claims nothing and allows every drag.
    virtual void onRun() {}
    virtual void onBeginTouch(qe::Sprite*, qe::Touch*, int) {}
    virtual void onMoveTouch(qe::Touch*, qe::Sprite*, int) {}
    virtual void onEndTouch(qe::Touch*, qe::Sprite*, int) {}
    virtual void onTouchListBegan(qe::Sprite*, qe::Touch*, int) {}
    virtual void onListClick(qe::Sprite*, int) {}
    virtual bool onTouchBeganChlid(qe::Touch*) { return false; }
    virtual void onTouchMovedChlid(qe::Touch*) {}
    virtual void onTouchEndedChlid(qe::Touch*) {}
    virtual bool onVirtualAutoDrop() { return true; }
    virtual bool onVirtualDrop() { return true; }
    virtual void onVirtualEnd(qe::Touch*, const std::string&) {}
    virtual void onVirtualPage() {}
    // A speech bubble of the room is over: 0 its opening, 1 its closing. The base hands the
    // screen back to the trays.
    virtual void dialogOver(int) { childTouchMode = kTrayTouch; }
    // The speaker's mouth while a bubble talks (with a step) and at rest.
    virtual void changeMouth(float) {}
    virtual void changeMouth() {}
    virtual bool getIsDropHeight() { return isDropHeight; }
    virtual void setIsDropHeight(bool value) { isDropHeight = value; }
    virtual int getPageMaxNum() { return pageMaxNum; }
    virtual void setPageMaxNum(int pages) { pageMaxNum = pages; }
    // What the shell asks of the room it hosts (menu bar, speech bubbles, yes/no box). The base is
    // a room with nothing of its own: it keeps nothing and does nothing.
    // The menu bar opened the room's closing bubble and added it to the room: the room keeps it
    // (its `_dialog`); the bubble stays owned by the room's children.
    virtual void closingDialogueOpened(BarDialog*) {}
    // The next button's first press in a room whose story moves on without a bubble (the DIY
    // room's initAnimation(1)); false when the room has nothing to do.
    virtual bool nextFirstPress() { return false; }
    // The player folded the menu column (the dress-up room flies its buttons in again).
    virtual void menuFolded() {}
    // The makeup room's second "next": capture the finished face.
    virtual void captureFace() {}
    // The flower room: the flower is finished, so "next" opens the closing bubble.
    virtual bool isFlowerDone() { return false; }
    // The yes/no box answered "yes" over this room (the spa clears its mask, the DIY room goes
    // on with another batch).
    virtual void answeredYes() {}
    // A speech bubble moved to its next line (the flower fairy restarts "shuohua").
    virtual void speakerNextLine() {}

    // Runs when a tray touch starts, before the item under the finger is looked for: the makeup
    // room moves its clip panel from here.
    virtual void onTrayTouchStart(qe::Touch*) {}

    // The click target becomes the drag source: after the hold (`held`) or on an upward pull.
    // Rooms that drag a picture of their own replace it.
    virtual void pickUp(qe::Touch* touch, bool held);

    // The menu bar sees a touch before the room: true when it took it. Otherwise an open column
    // folds (the room hears menuFolded) and the touch goes on.
    bool menuFirst(qe::Touch* touch);

    void touchEnd(qe::Touch* touch);
    void decodeTouch();
    void decodeTouchTimer(float dt);
    qe::Node* decodeYingZi(qe::Node* item, bool visible);
    void onEndYingzi(qe::Node* node);
    void onClickToJump(qe::Node* item);
    void onClickToJumpCallBack();
    qe::Node* decodeClickToJump();
    void onInitPage();
    void decodePage(bool toRight);
    void decodePageFlag();

    static constexpr float kPageWidth = 768;
    static constexpr int kPageMoveTag = 21;

    // Public: rooms, dialogs and the menu bar set these directly (childTouchMode above all).
    bool pageChanged = false;
    bool touchActive = false;
    bool moved = false;
    bool initPageOnEnter = true;
    qe::RefPtr<qe::Touch> currentTouch;  // kept: the hold timer fires after the begin returned
    qe::Event* currentEvent = nullptr;   // only remembered, never read after the begin
    qe::Layer* pageDots = nullptr;
    int childTouchMode = kTrayTouch;
    int currentPage = 0;  // 0 or -k for page k
    qe::Vec2 touchStart, lastTouch, touchNow;
    bool isDropHeight = true;
    int pageMaxNum = 1;

protected:
    // The finger went far enough up from the touch's start, and stayed close enough sideways, to
    // pull the item off its tray.
    bool pulledUp(qe::Vec2 at) const;

    PickUpGesture gesture;

private:
    qe::Node* pageNode() const;
    bool grabFromTrays(qe::Vec2 point);
    bool grabFromPages(qe::Node* page, qe::Vec2 point);
    bool grabPageItem(qe::Node* item);
    void scrollTray(qe::Touch* touch);
    void restoreShadowOnRelease(qe::Node* item);
    // A jump that only restores the node's own shadow and leaves the click target alone.
    void jumpAlong(qe::Node* item);
};
