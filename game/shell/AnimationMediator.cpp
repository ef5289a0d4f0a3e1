// AnimationMediator: the pages and their skeletons, the two-line cycle of a page, the page turns
// and the touches that skip a line or the whole story.
#include "shell/AnimationMediator.h"

#include <cstdio>

#include "action/Actions.h"
#include "action/PageTurn.h"
#include "base/Log.h"
#include "core/Director.h"
#include "mediators/GameReaderManager.h"
#include "mediators/GameSoundManager.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "skeleton/SkeletonNode.h"
#include "utils/GameOther.h"

using namespace qe;

AnimationMediator* AnimationMediator::animationMediatorInstance = nullptr;

namespace {

// These keys name the three timers of the line cycle. The two hide keys also serve as state:
// onTouchBegan asks which one is pending to learn whether the first or the second line of the page
// is on show.
const char* const kShowKey = "updateShowDialog";
const char* const kHide2Key = "updateHideDialog2";
const char* const kHideKey = "updateHideDialog";

std::string numbered(const char* format, int n) {
    char text[48];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The page layout inside its grid node.
Node* layoutOf(Node* grid) { return grid && !grid->getChildren().empty() ? grid->getChildren().front() : nullptr; }

}  // namespace

// The pointer is cleared only while it still names this object, so a newer instance that has taken
// the slot keeps it.
AnimationMediator::~AnimationMediator() {
    if (animationMediatorInstance == this) animationMediatorInstance = nullptr;
}

void AnimationMediator::onEnter() {
    lineShown = false;
    onRun();
    ButtonMediator::onEnter();
}

void AnimationMediator::onExit() {
    if (animationMediatorInstance == this) animationMediatorInstance = nullptr;
    ButtonMediator::onExit();
}

void AnimationMediator::onRun() {
    animationMediatorInstance = this;
    // A later entry stops here with just the instance pointer set again; the pages, the bar and
    // the opening timer are not made twice.
    if (textBar) return;  // built on the first entry
    if (GameScene::gameScene && GameScene::gameScene->menuLayer) GameScene::gameScene->menuLayer->setButtonShow(false);

    Size win = Director::getInstance()->getWinSize();
    addChild(LayerColor::create(Color4B(255, 255, 255, 255), win.width, win.height));

    for (int n = 3; n >= 1; --n) {
        Node* page = GameReaderManager::getNodeReaderFile(numbered("chahua%d.csb", n).c_str(), "center", 0);
        NodeGrid* grid = NodeGrid::create(Rect(0, 0, win.width, win.height));
        grid->setName(numbered("page%d", n));
        grid->addChild(page);
        pages.push_back(grid);
        addChild(grid);
        if (n == 3) {
            initAnimation("chahua3", page->getChildByName("qitadonghua_chahua3"), 0);
        } else if (n == 2) {
            Node* holder = page->getChildByName("qitadonghua_chahua2");
            initAnimation("chahua2_chuanglian", holder, 0);
            initAnimation("chahua2_renwu", holder, 0);
        }
    }

    textBar = GameReaderManager::getNodeReaderFile("chahua_duihua.csb", "bottom", 0);
    addChild(textBar, 2);
    // The bar waits kBarDrop below its laid-out place. showDialog raises it by that amount and
    // hideDialog lowers it again, so the two moves must stay equal and alternate, or the bar
    // drifts.
    textBar->setPositionY(textBar->getPositionY() - kBarDrop);

    scheduleOnce([this](float dt) { updateShowDialog(dt); }, 1.5f, kShowKey);

    float s = GameOther::getWindowSmallScale();
    skipButton = Sprite::create("skip.png");
    skipButton->setName("skip");
    skipButton->setScale(s);
    skipButton->setPosition(657.5f * GameOther::getWindwoWidthScale(), 866.5f * GameOther::getWindwoHeightScale());
    addChild(skipButton, 10);
}

// Puts a skeleton under its holder and starts it. The "chahua2_chuanglian" one just loops. Any
// other is named "donghua", which is how nextPageStep finds it later, and plays its "donghua"
// animation once on track 1; when that track ends, "daiji" loops on track 2. A missing holder or
// skeleton leaves the page without it and the story goes on.
void AnimationMediator::initAnimation(const std::string& name, Node* parent, int globalZ) {
    if (!parent) {
        qe::log("AnimationMediator: no holder for the skeleton \"%s\"", name.c_str());
        return;
    }
    SkeletonNode* skeleton = SkeletonNode::create(name + ".json", name + ".atlas", 1);
    if (!skeleton) return;
    if (Node* around = parent->getParent()) {
        const Size& size = around->getContentSize();
        skeleton->setPosition(size.width / 2, size.height / 2);
    }
    parent->addChild(skeleton);
    if (name.find("chahua2_chuanglian") != std::string::npos) {
        skeleton->setAnimation(0, "animation", true);
    } else {
        skeleton->setName("donghua");
        skeleton->setAnimation(1, "donghua", false);
        skeleton->setEndListener([skeleton](int track) {
            if (track == 1) skeleton->addAnimation(2, "daiji", true);
        });
    }
    // Zero keeps the skeleton in the normal drawing order of its parent.
    if (globalZ != 0) skeleton->setGlobalZOrder(static_cast<float>(globalZ));
}

// Gives null when the bar, its "dialog" child or the line itself is missing, so callers must be
// ready for that.
Node* AnimationMediator::lineNode(int number) const {
    Node* dialog = textBar ? textBar->getChildByName("dialog") : nullptr;
    return dialog ? dialog->getChildByName(numbered("duihua%d_chahua", number)) : nullptr;
}

// ---- the two-line cycle of a page --------------------------------------------------------

void AnimationMediator::updateShowDialog(float) { showDialog(); }
void AnimationMediator::updateHideDialog2(float) { hideDialog2(); }
void AnimationMediator::updateHideDialog(float) { hideDialog(); }

// A line has faded in: it counts as shown, speaks, and goes after its time unless tapped away.
void AnimationMediator::lineOnScreen(int number, bool firstOfPage) {
    // From here until a hide step clears it, a tap may cut the line short. It is set after the
    // fade-in, so taps during the fade do nothing.
    lineShown = true;
    GameSoundManager::getInstance()->playEffect(numbered("chahua%d.mp3", number).c_str());
    if (firstOfPage)
        scheduleOnce([this](float dt) { updateHideDialog2(dt); }, kLineSeconds, kHide2Key);
    else
        scheduleOnce([this](float dt) { updateHideDialog(dt); }, kLineSeconds, kHideKey);
}

// Starts the cycle of a page: the bar rises for 0.6 s, the first line fades in, and lineOnScreen
// sets the timer that leads to hideDialog2, showDialog2 and at last hideDialog.
void AnimationMediator::showDialog() {
    unschedule(kShowKey);
    textBar->runAction(Sequence::create(MoveBy::create(0.6f, Vec2(0, kBarDrop)), CallFunc::create([this] {
        int number = lineNumber();
        GameOther::toolsFadeIn(lineNode(number), kFadeSeconds, [this, number] { lineOnScreen(number, true); });
        // With no picture for the line, its voice and timer still start, so the story keeps
        // moving.
        if (!lineNode(number)) lineOnScreen(number, true);
    })));
}

void AnimationMediator::hideDialog2() {
    // Reached from the timer or from a tap. Dropping the timer first keeps a tapped line from
    // being advanced a second time when its 4.5 s run out.
    unschedule(kHide2Key);
    lineShown = false;
    Node* line = lineNode(lineNumber());
    auto next = [this] {
        // Raised only once the old line has faded, because lineNumber follows it at once.
        ++lineIndex;
        showDialog2();
    };
    if (line)
        GameOther::toolsFadeOut(line, kFadeSeconds, next);
    else
        next();
}

void AnimationMediator::showDialog2() {
    int number = lineNumber();
    Node* line = lineNode(number);
    if (line)
        GameOther::toolsFadeIn(line, kFadeSeconds, [this, number] { lineOnScreen(number, false); });
    else
        lineOnScreen(number, false);
}

void AnimationMediator::hideDialog() {
    unschedule(kHideKey);
    lineShown = false;
    // Looked up before the bar moves: changeNext raises pageIndex, after which lineNumber would
    // name a line of the next page.
    Node* line = lineNode(lineNumber());
    textBar->runAction(Sequence::create(MoveBy::create(0.6f, Vec2(0, -kBarDrop)), CallFunc::create([this, line] {
        GameOther::toolsFadeOut(line, kFadeSeconds, nullptr);
        changeNext();
    })));
}

// ---- page turns ----------------------------------------------------------------------------

void AnimationMediator::changeNext() {
    // On the third page there is nothing left to turn, so the story ends at the house selection.
    if (pageIndex >= 2) {
        GameScene::setLoading(GameScene::gameScene, houseSelect, 0);
        return;
    }
    // The pages are stored 3, 2, 1, so pageIndex 0 takes element 2, which is page 1.
    NodeGrid* top = pages[static_cast<size_t>(2 - pageIndex)].get();
    ++pageIndex;
    // The curl takes 3 s, but the next page comes alive after 1 s, while it is still being
    // uncovered. Its bar starts to rise 1 s later and its first line begins to fade in at about
    // 2.6 s. The turned page then removes itself from the scene.
    top->runAction(Sequence::create(
        Spawn::create(PageTurn3D::create(3.0f, Size(16, 16)),
                      Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { nextPageStep(); }))),
        RemoveSelf::create()));
}

// Expects pageIndex to be raised already: 1 picks page 2 and 2 picks page 3.
void AnimationMediator::nextPageStep() {
    Node* page = layoutOf(pages[static_cast<size_t>(2 - pageIndex)].get());
    Node* holder = page ? page->getChildByName(pageIndex == 1 ? "qitadonghua_chahua2" : "qitadonghua_chahua3") : nullptr;
    // The animation first started when the page was built, hidden under the pages above, so it is
    // played again from the beginning now that it can be seen.
    if (auto* skeleton = dynamic_cast<SkeletonNode*>(holder ? holder->getChildByName("donghua") : nullptr))
        skeleton->setAnimation(1, "donghua", false);
    scheduleOnce([this](float dt) { updateShowDialog(dt); }, 1.0f, kShowKey);
}

// ---- touches -------------------------------------------------------------------------------

bool AnimationMediator::onTouchBegan(Touch* touch, Event* event) {
    currentTouch = touch;
    currentEvent = event;
    Vec2 at = touch->getLocation();
    // A button still easing back was pressed a moment ago: the story is already leaving.
    if (skipButton && GameOther::getIsClickNode(skipButton, at) && skipButton->getNumberOfRunningActions() == 0) {
        GameSoundManager::getInstance()->playEffect("buttonup.mp3");
        float s = GameOther::getWindowSmallScale();
        skipButton->setScale(0.9f * s);
        // The switch waits for the button to ease back.
        skipButton->runAction(Sequence::create(EaseBackOut::create(ScaleTo::create(0.4f, s)), CallFunc::create([this] {
            GameScene::setLoading(GameScene::gameScene, houseSelect, 0);
            childTouchMode = kTrayTouch;
        })));
        return true;
    }
    if (!lineShown) return false;
    if (isScheduled(kHideKey)) {
        hideDialog();
        GameSoundManager::getInstance()->stopAllEffect();
    } else if (isScheduled(kHide2Key)) {
        hideDialog2();
        GameSoundManager::getInstance()->stopAllEffect();
    }
    return false;
}
