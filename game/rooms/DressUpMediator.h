// DressUpMediator: the wardrobe - the princess in two skeleton layers with the made-up face on her
// head, five category buttons on the left and a sliding item list on the right; an item tap
// re-skins her, stores the choice and fades the changed parts from grey back to white.
#pragma once
#include <string>
#include <vector>

#include "base/Ref.h"
#include "mediators/BubbleSession.h"
#include "mediators/ButtonMediator.h"
#include "mediators/ListPanel.h"
#include "state/SpineNode.h"

class BarDialog;
class ListMediator;
namespace qe {
class Slot;
}

// The list categories; no button produces 3.
enum dressupListType { listHair = 0, listDress = 1, listJewel = 2, listHandheld = 4, listShoes = 5 };

class DressUpMediator : public ButtonMediator {
public:
    static DressUpMediator* create() { return qe::createObject<DressUpMediator>(); }
    ~DressUpMediator() override;

    static DressUpMediator* dressupMediatorInstance;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(qe::Touch* touch, qe::Event* event) override;
    void onTouchMoved(qe::Touch* touch, qe::Event* event) override;
    void onTouchEnded(qe::Touch* touch, qe::Event* event) override;
    void onTouchCancelled(qe::Touch* touch, qe::Event* event) override;
    void onRun() override;
    void onBeginTouch(qe::Sprite* icon, qe::Touch* touch, int index) override;
    void onMoveTouch(qe::Touch* touch, qe::Sprite* icon, int index) override;
    void onEndTouch(qe::Touch* touch, qe::Sprite* icon, int index) override;
    void onTouchListBegan(qe::Sprite* icon, qe::Touch* touch, int index) override;
    void onListClick(qe::Sprite* icon, int index) override;
    bool onTouchBeganChlid(qe::Touch* touch) override;
    void dialogOver(int closing) override;
    void closingDialogueOpened(BarDialog* bubble) override;
    void menuFolded() override { funcButtonShow(); }

    virtual float getGirlFaceRoa() { return _girlFaceRoa; }
    virtual void setGirlFaceRoa(float value) { _girlFaceRoa = value; }

    void initAnimation();
    void addFace();
    void updateFaceToSkeleton(float dt);
    void addJewel();
    void dressUp(qe::Sprite* icon, const char* name, int value, bool sound);
    void funcButtonShow();
    void funcButtonHide();
    void refreshButton();
    void touchDownButton(qe::Sprite* button);
    bool buttonTouch(qe::Vec2& point, bool fromPanel);
    void initListContent(int category);
    void jiaziMoveIn();
    bool jiaziMoveOut(qe::Touch* touch);
    bool judgeListMove();
    void updateGrayToWhite(float dt);

    // The list on show (tag 100 under the list area), or null.
    ListMediator* currentList() const;
    qe::Sprite* getFace() const { return _face.get(); }

    static constexpr float kGray = 166.0f / 255.0f;
    static constexpr float kWhiteStep = 4.0f / 255.0f;

    // Public for the tests and the scenario dumps, like the base's fields.
    qe::Node* _buttonPanel = nullptr;
    ListPanel _list;  // its panel "right_center" and list area "quyu_zhuomian_dressup"
    qe::RefPtr<SpineNode> _lowerSkeleton;  // kept: they live under the stage node, not this layer
    qe::RefPtr<SpineNode> _upperSkeleton;
    BubbleSession _dialog{this};
    bool _touchEnabled = true;
    bool _canPlayAction = true;
    std::vector<int> _highlightQueue;
    int _highlightIndex = 0;
    float _girlFaceRoa = 0;

private:
    qe::Node* weidianji() const;
    qe::Node* dianji() const;
    // The slots the highlight tints for a category's list (the item at _highlightIndex).
    std::vector<std::string> slotsOf(int list) const;
    // A slot of the upper skeleton, else of the lower; null when neither has it.
    qe::Slot* findSlot(const std::string& name) const;
    // The head's turn as the bones' local turns add up (the face follows it).
    float headTurn() const;
    void greet();
    void stopListeners();

    qe::RefPtr<qe::Sprite> _face;  // shows GameData's captured face; the render stays GameData's
};
