// AnimationMediator: the intro cut-scene - three picture-book pages with two narrated lines
// each, a text bar, page curls between the pages, a skip button, then the world map.
#pragma once
#include <string>
#include <vector>

#include "mediators/ButtonMediator.h"
#include "scene/NodeGrid.h"

class AnimationMediator : public ButtonMediator {
public:
    static AnimationMediator* create() { return qe::createObject<AnimationMediator>(); }
    ~AnimationMediator() override;

    void onEnter() override;
    void onExit() override;
    void onRun() override;
    bool onTouchBegan(qe::Touch* touch, qe::Event* event) override;
    void onTouchMoved(qe::Touch*, qe::Event*) override {}
    void onTouchEnded(qe::Touch*, qe::Event*) override {}
    void onTouchCancelled(qe::Touch*, qe::Event*) override {}

    void changeNext();
    void showDialog();
    void hideDialog2();
    void showDialog2();
    void hideDialog();
    void updateShowDialog(float dt);
    void updateHideDialog2(float dt);
    void updateHideDialog(float dt);
    void initAnimation(const std::string& name, qe::Node* parent, int globalZ);

    // The line on show, 1..6 across the three pages.
    int lineNumber() const { return pageIndex + lineIndex + 1; }
    qe::Node* lineNode(int number) const;

    static constexpr float kLineSeconds = 4.5f;
    static constexpr float kFadeSeconds = 0.6f;
    static constexpr float kBarDrop = 500;

    // Page 3, page 2, page 1 (page 1 draws on top); held, so a turned page that removed itself
    // is still safe to look at.
    std::vector<qe::RefPtr<qe::NodeGrid>> pages;
    int pageIndex = 0;
    int lineIndex = 0;
    bool lineShown = false;
    qe::Node* textBar = nullptr;
    qe::Sprite* skipButton = nullptr;

    static AnimationMediator* animationMediatorInstance;

private:
    void nextPageStep();
    void lineOnScreen(int number, bool firstOfPage);
};
