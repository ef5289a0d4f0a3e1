// ShowMediator: the finale - the carriage drives in, the princess fades in wearing what was
// chosen elsewhere (with the made-up face on her head), the prince beside her; both can be
// dragged, a tap mirrors her, one button sends the prince off and back, another steps through
// the snow and sparkle effects.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "mediators/ButtonMediator.h"
#include "scene/ParticleSystem.h"
#include "state/SpineNode.h"

class ShowMediator : public ButtonMediator {
public:
    static ShowMediator* create() { return qe::createObject<ShowMediator>(); }
    ~ShowMediator() override;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(qe::Touch* touch, qe::Event* event) override;
    void onTouchMoved(qe::Touch* touch, qe::Event* event) override;
    void onTouchEnded(qe::Touch* touch, qe::Event* event) override;
    void onTouchCancelled(qe::Touch* touch, qe::Event* event) override;

    void onRun() override;
    void initAnimation();
    void initAnimationMan();
    void initAnimationMache();
    void addFace();
    void addJewel();
    void initMache();
    void dressUp(qe::Sprite* picture, const std::string& slotName, int index, bool withSound);
    void dressUpMache(qe::Sprite* picture, const std::string& slotName, int index, bool withSound);
    void updateFaceToSkeleton(float dt);
    void touchEnd(qe::Touch* touch);

    float getGirlFaceRoa() const { return GirlFaceRoa; }
    void setGirlFaceRoa(float value) { GirlFaceRoa = value; }

    static ShowMediator* showMediatorInstance;

    static constexpr int kEffects = 6;
    static constexpr float kTapDistance = 20;

    // Kept as handles: the skeletons live in GameMain's content node, which the hub may take
    // down before this layer.
    qe::RefPtr<SpineNode> girlNode, hairNode, boyNode, macheNode;
    // Our own sprite on the captured face's picture: GameData keeps the render texture.
    qe::RefPtr<qe::Sprite> face;
    qe::Node* buttonPanel = nullptr;
    std::array<qe::RefPtr<qe::ParticleSystem>, kEffects> effects;
    int effectCount = 0;
    bool princePresent = true;
    bool touchGate = true;
    qe::Vec2 girlOffset, boyOffset;

private:
    float GirlFaceRoa = 0;

    qe::Size stageSize() const;
    SpineNode* makeSkeleton(const std::string& name, float scale);
    void macheArrived();
    // The hair layer's head-turn sum: "toubu" twice, "bone" and "bone2"; a missing bone counts 0.
    float headTurn() const;
    qe::Node* button(const char* name) const;
    // Both buttons bounce first and act when the bounce ends.
    void pressButton(qe::Node* button, std::function<void()> then);
    void princeButton();
    void effectsButton();
};
