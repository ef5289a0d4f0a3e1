// MakeUpMediator: the makeup table - the princess's face close up, brushes that paint its layers,
// item boxes that slide in lists of eyes, hair, earrings and necklaces, and the face captured on
// the way out.
#pragma once
#include <string>

#include "mediators/BubbleSession.h"
#include "mediators/ButtonMediator.h"
#include "mediators/ListPanel.h"
#include "paint/DrawManager.h"

class BarDialog;
class SpineNode;

class MakeUpMediator : public ButtonMediator {
public:
    static MakeUpMediator* create() { return qe::createObject<MakeUpMediator>(); }
    ~MakeUpMediator() override;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(qe::Touch* touch, qe::Event* event) override;
    void onVirtualDropBegin(qe::Touch* touch) override;
    void onVirtualDropMove(qe::Touch* touch) override;
    void onVirtualDropEnd(qe::Touch* touch) override;
    void onRun() override;
    void onListClick(qe::Sprite* icon, int index) override;
    bool onTouchBeganChlid(qe::Touch* touch) override;
    void onVirtualEnd(qe::Touch* touch, const std::string& name) override;
    void onVirtualPage() override;

    void initAnimation();
    void addJewel();
    void initListContent(int type);
    void jiaziMoveIn();
    void jiaziMoveOut(qe::Touch* touch);
    bool decodeJiaziMove(qe::Touch* touch);
    bool moveJudge(qe::Touch* touch);
    void dressUp(qe::Sprite* sprite, const char* slot, int value, int layer, bool sound);
    void addPeishi(const std::string& picture, qe::Sprite* listSprite, const std::string& target, int index);
    void chooseBrow(int group);
    void touchEndFunc(qe::Touch* touch, const std::string& name, int index);
    void dialogOver(int closing) override;
    void decodePrintScreenFace();
    void refresh();
    void changeMouth() override;
    void changeMouth(float dt) override;

    // Painting.
    void decodeGameEffect(qe::Touch* touch);
    void toolsFuncYanxian(qe::Touch* touch);
    void toolsFuncYanmei(qe::Touch* touch);
    void toolsFuncJiemao(qe::Touch* touch);
    void toolsFuncYanying(qe::Touch* touch);
    void toolsFuncSaihong(qe::Touch* touch);
    void toolsFuncChuncai(qe::Touch* touch);
    void toolsFuncMianzhuang(qe::Touch* touch);
    void initMianmo(const char* layerName, const char* blankPicture, const char* colourPicture, DRAWTYPE type,
                    int radius, bool isAuto, const char* loopSound, qe::Touch* touch);
    void clearSaihong();
    void clearEye();
    void clearMeimao();
    void cleaMouth();

    // What the shell asks of the room.
    void closingDialogueOpened(BarDialog* bubble) override;
    void captureFace() override { decodePrintScreenFace(); }
    // The tray touch starts: the clip panel may slide out.
    void onTrayTouchStart(qe::Touch* touch) override { decodeJiaziMove(touch); }

    static MakeUpMediator* makeupMediatorInstance;
    static qe::Node* _node;

    qe::Node* _uiBottom = nullptr;
    ListPanel _list;  // its panel "right_center" and list area "quyu_zhuomian2"
    SpineNode* _upperSkeleton = nullptr;
    SpineNode* _lowerSkeleton = nullptr;
    BubbleSession _dialog{this};
    int _browGroup = 0;
    int _lastMouth = 0;

private:
    qe::Node* face() const;
    qe::Sprite* faceLayer(const char* name) const;
    // The brush being dragged: its row of the brush table, or -1.
    int brushRow() const;
    void paintAtTip(qe::Touch* touch, float factor, bool shortTip);
    void clearLayer(const char* layerName, const char* blankPicture);
    void trayArrived();
    float trayDrop() const;

    bool _faceCaptured = false;
};
