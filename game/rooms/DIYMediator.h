// DIYMediator: the workshop where a face mask is made from petals - petals into the bowl, the
// glass rod crushes them, the flask pours, a second stir makes the paste, the bowl fills the jar -
// and the princess's greeting and goodbye around it.
#pragma once
#include <functional>
#include <string>

#include "mediators/BubbleSession.h"
#include "mediators/ButtonMediator.h"
#include "scene/ProgressTimer.h"

class BarDialog;

class DIYMediator : public ButtonMediator {
public:
    static DIYMediator* create() { return qe::createObject<DIYMediator>(); }
    ~DIYMediator() override;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(qe::Touch* touch, qe::Event* event) override;
    void onTouchMoved(qe::Touch* touch, qe::Event* event) override;
    void onTouchEnded(qe::Touch* touch, qe::Event* event) override;
    void onTouchCancelled(qe::Touch* touch, qe::Event* event) override;
    void onVirtualDropBegin(qe::Touch* touch) override;
    void onVirtualDropMove(qe::Touch* touch) override;
    void onVirtualDropEnd(qe::Touch*) override {}
    void onRun() override;
    bool onTouchBeganChlid(qe::Touch* touch) override;
    void onVirtualEnd(qe::Touch*, const std::string&) override {}

    // What the shell asks of this room: the menu's first "next" and the ask box's "yes".
    bool nextFirstPress() override;
    void answeredYes() override;

    // 0: the princess walks in and greets; 1: she walks in and says goodbye.
    void initAnimation(int part);
    void toolsFuncHuaban(qe::Touch* touch, int kind);
    void toolsFuncBaolibang(qe::Touch* touch);
    void toolsFuncBaolibang2(qe::Touch* touch);
    void toolsFuncShaoping(qe::Touch* touch);
    void toolsFuncBowl(qe::Touch* touch);
    void changeMouth() override;
    void changeMouth(float dt) override;
    void dialogOver(int over) override;

    static DIYMediator* diyMediatorInstance;

    // The kind a plate or petal name carries (its fourth character), or 0 when it names none.
    static int petalKindOf(const std::string& name);
    // The rod in the bowl cannot leave this range of x (in its parent's space).
    static constexpr float kRodMinX = 328, kRodMaxX = 438;

    // The batch's steps in their order: petals crushed with the rod, the flask poured, the paste
    // stirred, the bowl emptied into the jar.
    enum Step : int { kPetalStep = 0, kFlaskStep = 1, kPasteStep = 2, kJarStep = 3 };

    qe::Node* _center = nullptr;
    Step _step = kPetalStep;
    int _petalDrops = 0;
    int _petalKind = 0;
    bool _stirring = false;
    qe::ProgressTimer* _progressBar = nullptr;
    bool _showHints = true;
    bool _goToSpa = false;
    int _lastMouth = 0;
    BubbleSession _dialog{this};

    // The last ask box; closed when the room leaves, so its answer never reaches another room.
    qe::RefPtr<qe::Node> _askBox;

private:
    // The layout's nodes, found once; a missing one is logged and stood in for by an empty node.
    struct Parts {
        qe::Node *girl, *mouth, *table, *rack, *bowl, *bowlZone, *bowlSpout, *contents;
        qe::Node *petals, *bits, *liquids, *pastes, *bowlRod, *turnHint;
        qe::Node *rodTray, *trayRod, *trayRodShadow;
        qe::Node *flaskTray, *flask, *flaskShadow, *tiltedFlask, *flaskStream;
        qe::Node *jar, *jarZone, *jarPastes, *jarStream, *bowlVec, *barHolder;
    };
    qe::Node* need(qe::Node* parent, const char* name);
    void findParts();
    bool isRoomTool(qe::Node* node) const;
    bool touching() const { return clickTargetNode || dropTargetNode; }
    float W() const;
    float H() const;

    // A node's place in _center's space, as it will be once its sliding tray is home.
    qe::Vec2 restingPlace(qe::Node* node, qe::Node* tray) const;
    qe::Vec2 onLayer(qe::Node* node) const;
    void slideFrom(qe::Node* node, qe::Vec2 offset, bool easeOut, std::function<void()> then = {});
    void slideAway(qe::Node* node, qe::Vec2 offset, std::function<void()> then = {});

    void openBubble(int part);
    void arrive(bool firstVisit);
    void arrivalDone(bool firstVisit);
    void petalArrived(qe::Node* petal);
    void rodHint();
    void startStirring(qe::Touch* touch);
    void stopStirringSound();
    void crushStep();
    void pasteStep();
    void crushingDone(qe::Node* lastPetal);
    void pasteDone(qe::Node* lastBit);
    void returnRod(std::function<void()> then);
    void makeProgressBar();
    void startPour();
    void pourDone();
    void flaskBack();
    void pourIntoJar(qe::Sprite* pouring);
    void jarFull(qe::Sprite* pouring);
    void bowlBack();
    void askToUseTheMask();
    void closeAskBox();
    qe::Node* pasteOfKind(qe::Node* holder, const char* pattern) const;

    Parts _parts{};
    // Layout places of what slides in and out while a batch is made.
    qe::Vec2 _flaskTrayHome, _jarHome;
};
