// FlowerMediator: the flower room - the fairy conjures the outline of one of three flowers, the
// child drags its pieces from the tool bar onto it, the finished flower can be spun and wins a
// part for the carriage.
#pragma once
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "mediators/BubbleSession.h"
#include "mediators/ButtonMediator.h"
#include "scene/RenderTexture.h"

namespace qe::ui {
class ScrollView;
}
class SpineNode;

class FlowerMediator : public ButtonMediator {
public:
    static FlowerMediator* create() { return qe::createObject<FlowerMediator>(); }
    FlowerMediator();
    ~FlowerMediator() override;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(qe::Touch* touch, qe::Event* event) override;
    void onTouchMoved(qe::Touch* touch, qe::Event* event) override;
    void onTouchEnded(qe::Touch* touch, qe::Event* event) override;
    void onTouchCancelled(qe::Touch* touch, qe::Event* event) override;
    void letGo(qe::Touch* touch, qe::Event* event, bool cancelled);
    void onVirtualDropBegin(qe::Touch* touch) override;
    void onVirtualDropMove(qe::Touch* touch) override;
    void onVirtualDropEnd(qe::Touch* touch) override;
    void onRun() override;
    bool onTouchBeganChlid(qe::Touch* touch) override;
    void dialogOver(int over) override;

    // What the shell asks: the menu's closing bubble, whether "next" may open it, the fairy's line.
    void closingDialogueOpened(BarDialog* bubble) override;
    bool isFlowerDone() override { return _flowerDone; }
    void speakerNextLine() override;

    void initAnimation();
    void createHuaduoCell();
    void moveHuaduoCell(int i);
    void addDropIcon(qe::Node* source, int i, const qe::Vec2& touch);
    // The held or pulled icon becomes the drag source; the bar holds still under it until it is
    // let go.
    void pickUp(qe::Touch* touch, bool held) override;
    void decodeGameEffect(qe::Touch* touch);
    void toolsFuncHuaduo(qe::Touch* touch);
    void rotationHua(qe::Touch* touch);
    void finish();
    void shouLizi();
    void showItem();
    void updateLizi(float dt);

    // The three flowers: name ("baihe", "yingsu", "sangrancha") and piece count (9, 8, 10).
    static const char* kindName(int kind);
    static int pieceCount(int kind);
    // The next carriage part still locked, as [category, item], in the order curtain, body,
    // roof, frame, wheel; none when every part is unlocked.
    static std::optional<std::pair<int, int>> nextCarriageItem();

    static FlowerMediator* flowerMediatorInstance;

    // Public for the menu bar, the speech bubbles and tests, as the fields of the other rooms.
    qe::Node* _toolbar = nullptr;
    qe::Node* _buttonPanel = nullptr;
    SpineNode* _fairy = nullptr;
    BubbleSession _dialog{this};
    bool _touchEnabled = false;
    int _flowerKind = 0;
    int _pieceIndex = 0;
    int _placedPieces = 0;
    qe::Node* _pieceBox = nullptr;
    qe::RenderTexture* _hitMask = nullptr;  // the mask of the piece tested last
    bool _spinMode = false;
    bool _spinTouch = false;
    bool _spinMoved = false;
    qe::Vec2 _lastSpinPoint;
    std::vector<qe::Vec2> _spinTrail;
    bool _flowerDone = false;
    bool _toCarriage = false;
    // The part this visit's flower won (set when the flower is finished), shown by showItem.
    std::optional<std::pair<int, int>> _reward;

private:
    qe::Node* kindNode() const;
    qe::Node* kindChild(const char* name) const;
    qe::Sprite* pieceNode(int index) const;
    qe::Node* finishedFlower() const;
    qe::Sprite* tappedIcon(qe::Vec2 point) const;
    qe::RenderTexture* hitMaskFor(qe::Sprite* piece);
    void conjure();
    void flyIn(std::function<void()> then);
    void onFairyComplete(int track);
    void openBubble(BarDialog* bubble, int mode);
    bool pressButton(qe::Vec2 point);
    float spinStep(qe::Vec2 from, qe::Vec2 to) const;
    void fling();
    void startHintHand(float seconds, bool withTrail);
    void holdBarStill();
    qe::Size stageSize() const;
    float barDrop() const;
    qe::Node* stage() const;

    qe::ui::ScrollView* _tableView = nullptr;
    // One mask per piece picture size: the pixel test reads the mask with the picture's width.
    std::map<std::pair<int, int>, qe::RefPtr<qe::RenderTexture>> _hitMasks;
    // The bar's scroll position while a piece is carried: the bar stays where the piece left it.
    std::optional<qe::Vec2> _barHeldAt;
    bool _built = false;
};
