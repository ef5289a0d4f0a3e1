// MaskMediator: the spa - the princess's face close up, a tray of five tool pages, the mask
// list that links to the DIY room, and every treatment a tool gives while it is dragged.
#pragma once
#include <string>

#include "mediators/BubbleSession.h"
#include "mediators/ButtonMediator.h"
#include "mediators/ListPanel.h"
#include "scene/ParticleSystem.h"
#include "paint/DrawManager.h"

class BarDialog;
class ListMediator;

class MaskMediator : public ButtonMediator {
public:
    static MaskMediator* create() { return qe::createObject<MaskMediator>(); }
    ~MaskMediator() override;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(qe::Touch* touch, qe::Event* event) override;
    void onVirtualDropBegin(qe::Touch* touch) override;
    void onVirtualDropMove(qe::Touch* touch) override;
    void onVirtualDropEnd(qe::Touch* touch) override;
    void onRun() override;
    void onListClick(qe::Sprite* sprite, int index) override;
    bool onTouchBeganChlid(qe::Touch* touch) override;
    void onVirtualEnd(qe::Touch* touch, const std::string& name) override;
    void onVirtualPage() override;
    void dialogOver(int closing) override;
    // Both overloads are declared because a changeMouth in this class hides the base methods of
    // that name; with one left out, code holding a MaskMediator could not call it by name.
    void changeMouth(float dt) override;
    void changeMouth() override;
    void closingDialogueOpened(BarDialog* bubble) override;
    // A yes answer does one thing, clearMianmo2(), so a change there also changes what the answer
    // does.
    void answeredYes() override { clearMianmo2(); }

    // Flow and tray (the activity shell).
    void initParticleEffect();
    void initAnimation();
    void initListContent(int type);
    bool judgeListMove();
    void jiaziMoveIn();
    bool jiaziMoveOut(qe::Touch* touch);
    void changeMianmo(int k);
    void touchEndFunc(qe::Touch* touch, const std::string& name, int index);
    void refresh();
    void decodeGameEffect(qe::Touch* touch);

    // Treatments.
    void initMianmo(const char* spriteName, const char* initName, const char* paintName, DRAWTYPE type, int radius,
                    bool isAuto, const char* loopSound, qe::Touch* touch);
    // Takes the same arguments in the same order as initMianmo, so switching a call between the
    // two changes the name alone. The first three are plain strings side by side: swapped ones
    // still compile.
    void initMianmo2(const char* spriteName, const char* initName, const char* paintName, DRAWTYPE type, int radius,
                     bool isAuto, const char* loopSound, qe::Touch* touch);
    void toolsFuncMianmo(qe::Touch* touch);
    void toolsFuncMianmo1(qe::Touch* touch);
    void toolsFuncMianmopentou(qe::Touch* touch);
    void toolsFuncYanmo(qe::Touch* touch, bool isPouch);
    void toolsFuncQuebanFenpu(qe::Touch* touch);
    void toolsFuncFamo(qe::Touch* touch);
    void toolsFuncShuzi(qe::Touch* touch);
    void toolsFuncAcne(qe::Touch* touch, bool isNeedle);
    void toolsFuncBitie(qe::Touch* touch);
    void decodeQueBan(const qe::Vec2& point);
    void decodeZaMei(const qe::Vec2& point, qe::Node* icon);
    void clearMianMo();
    void clearMianmo2();

    // What tests and the benchmark read.
    bool isMaskChosen() const { return _isMaskChosen; }
    bool isMaskPainted() const { return _isMaskPainted; }
    bool isRoseShow() const { return _isRoseShow; }
    int getPetalCount() const { return _petalCount; }
    int getCombCount() const { return _combCount; }
    bool isListShown() const { return _list.shown; }
    bool isListClickEnabled() const { return _listClickEnabled; }
    BarDialog* getDialog() const { return _dialog; }
    qe::Node* getUiBottom() const { return _uiBottom; }
    qe::Node* getListPanel() const { return _list.panel; }
    ListMediator* getList() const;

    // A plain static pointer, shared by the whole program and holding no reference, so it does not
    // keep the room alive.
    static MaskMediator* makeupMediatorInstance;
    static qe::Node* _node;

    // The gem paints a canvas of its own, so its paint never shows on the face-mask sprite.
    static constexpr const char* kGemCanvas = "mianmo_kongbai_baoshi.png";

private:
    // None comes first and so has the value 0: a value-initialised Tool means no tool.
    enum class Tool {
        None, CleansingBrush, MaskBrush, Gem, Spray, EyePad, Patch, Tweezers, Freckle, HairMask, Comb, Needle,
        Swab, NoseStrip, Sponge, Petal,
    };
    Tool currentTool();
    qe::Node* zawuChild(const char* name) const;  // a child of the face's "lianbuzawu"
    qe::Node* pageChild(const char* page, const char* name) const;
    qe::Vec2 workingPoint(qe::Touch* touch, Tool tool, bool begin);
    void paintAt(qe::Node* sprite, const qe::Vec2& point);
    void finishFade(qe::Sprite* sprite, const char* canvas, const char* plist);
    void gemBegin(qe::Touch* touch);
    void gemEnd();
    void gemMove(qe::Touch* touch);
    void patchBegin();
    void patchEnd();
    void patchesOn();
    void petalEnd();
    void roseEnter();
    void roseRefill();
    void washPetals();
    void restoreFace();
    void returnFromDiy();
    void openGreeting();
    float trayDrop() const;

    qe::Node* _uiBottom = nullptr;
    ListPanel _list;
    BubbleSession _dialog{this};
    qe::RefPtr<qe::ParticleSystem> _finishParticle;
    int _maskIndex = 0;
    bool _isMaskChosen = false;
    bool _isMaskPainted = false;
    bool _isFinishEffect = false;
    bool _isRoseShow = false;
    int _petalCount = 9;
    int _combCount = 6;
    int _lastMouth = 1;
    bool _listClickEnabled = true;
};
