// GameListIconMediator: a tray icon that knows its index and the room that owns the tray, and
// reports taps (and, in a pass-through tray, pick-up and drag-out) to that room.
#pragma once
#include "lists/ListIconMediator.h"

class ButtonMediator;

class GameListIconMediator : public ListIconMediator {
public:
    static GameListIconMediator* create() { return qe::createObject<GameListIconMediator>(); }
    // An icon for `item` with one extra reference: the one the tray releases when it leaves
    // the stage.
    static GameListIconMediator* initSprite(int num, qe::Sprite* item, const std::string& bgName,
                                            const std::string& labelName, const qe::Size& size);
    ~GameListIconMediator() override;

    virtual int getnum() { return num; }
    virtual void setnum(int value) { num = value; }
    virtual bool getisvertical() { return isvertical; }
    virtual void setisvertical(bool value) { isvertical = value; }
    virtual ButtonMediator* getparentNode() { return parentNode; }
    virtual void setparentNode(ButtonMediator* owner) { parentNode = owner; }

    using ListIconMediator::onTouchBegan;
    void onBeginTouch(qe::Touch* touch) override;
    void onMoveTouch(qe::Touch* touch) override;
    void onEndTouch(qe::Touch* touch) override;
    void onTouchBegan(qe::Touch* touch) override;
    void onClick(bool passThrough, bool scrolled) override;

    // Puts a picked-up picture back: its frame from before the pick-up and `visible`.
    void setSpriteRecoverTexture(qe::Sprite* sprite, bool visible);

    // User-data marks on a picture and the tag of an action stopped when it is put back.
    static constexpr int kPickedUp = 1119;
    static constexpr int kAtRest = 1120;
    static constexpr int kPickedActionTag = 1121;

protected:
    int num = 0;
    bool isvertical = false;
    ButtonMediator* parentNode = nullptr;  // the room; it outlives its tray
};
