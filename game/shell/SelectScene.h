// SelectScene: the world map - a long street in a scroll view that drifts until the first touch,
// six spinning places that lead to the rooms, and the player's carriage parked on it.
#pragma once
#include "layout/UIScrollView.h"
#include "mediators/ButtonMediator.h"
#include "state/SpineNode.h"

class SelectScene : public ButtonMediator {
public:
    static SelectScene* create() { return qe::createObject<SelectScene>(); }
    ~SelectScene() override;

    void onEnter() override;
    void onExit() override;
    void onRun() override;
    bool onTouchBegan(qe::Touch* touch, qe::Event* event) override;
    void onTouchMoved(qe::Touch* touch, qe::Event* event) override;
    void onTouchEnded(qe::Touch* touch, qe::Event* event) override;
    void onTouchCancelled(qe::Touch* touch, qe::Event* event) override;

    void touchEnd(qe::Touch* touch);
    void updateEffect(float dt);
    void updateMove(float dt);
    void carMoveLogic(float dt);
    void dressUp(qe::Sprite* sprite, const char* part, int index, bool withSound);
    void initMache();

    // The room a place leads to (place 0..5), -1 for none.
    static int placeRoom(int place);

    static constexpr int kFirstPlaceTag = 170;
    static constexpr float kTapDistance = 30;
    static constexpr float kLeftLimit = -5720, kRightLimit = 400;

    bool canTouch = true;
    qe::ui::ScrollView* scrollView = nullptr;
    qe::Node* mapPage = nullptr;
    bool autoScroll = true;
    SpineNode* carriage = nullptr;

    static SelectScene* selectSceneInstance;

private:
    qe::Node* place(int index) const;
    // A touch the menu bar took is the menu's: its lift chooses no place.
    bool menuTookTouch_ = false;
};
