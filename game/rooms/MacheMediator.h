// MacheMediator: the carriage workshop - the carriage in its stored parts, a tray of the parts
// won and not on it, a tapped part flying onto the carriage and fading in, the finish button.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "mediators/BubbleSession.h"
#include "mediators/ButtonMediator.h"

class BarDialog;
class ListMediator;
class SpineNode;

class MacheMediator : public ButtonMediator {
public:
    static MacheMediator* create() { return qe::createObject<MacheMediator>(); }
    ~MacheMediator() override;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(qe::Touch* touch, qe::Event* event) override;
    void onTouchEnded(qe::Touch* touch, qe::Event* event) override;
    void onTouchCancelled(qe::Touch* touch, qe::Event* event) override;

    void onRun() override;
    void onListClick(qe::Sprite* picture, int index) override;
    bool onTouchBeganChlid(qe::Touch* touch) override;
    void dialogOver(int flag) override;
    void closingDialogueOpened(BarDialog* bubble) override { _dialog.adopt(bubble); }

    void initAnimation();
    void initMache();
    void createMacheCell();
    void dressUp(qe::Sprite* picture, const std::string& slotName, int item, bool withSound);
    void addPeishi(qe::Sprite* picture, int index);
    void toolsFuncMache(qe::Sprite* picture, int index, qe::Vec2 position);
    void updateGrayToWhite(float dt);

    static constexpr int kTypes = 5;
    static constexpr int kItemsPerType = 3;
    // The tray's cell code of a part: type × 10 + item.
    static int cellCode(int type, int item) { return type * 10 + item; }

    static MacheMediator* macheMediatorInstance;

    SpineNode* _mache = nullptr;
    std::array<int, kTypes> _currentItems{};
    ListMediator* _list = nullptr;
    qe::Node* _buttonPanel = nullptr;
    int _cellCodeApplied = 0;
    std::vector<int> _fadingTypes;
    bool _touchGate = true;
    bool _finished = false;
    BubbleSession _dialog{this};  // its only bubble, the closing one

private:
    // Finds the part the finger is on (the finish button) after the menu bar has had the touch.
    bool touchFinishButton(qe::Touch* touch);
    void finishButton();
    void hopWonParts(const std::vector<size_t>& positions);
    void setTypeAlpha(int type, float alpha);
};
