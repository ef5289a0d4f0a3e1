// BubbleSession: opening, tapping through, ending once and sliding away a room's speech bubble.
#include "mediators/BubbleSession.h"

#include "action/Actions.h"
#include "audio/AudioEngine.h"
#include "mediators/ButtonMediator.h"
#include "mediators/GameSoundManager.h"
#include "shell/BarDialog.h"
#include "shell/MenuLayer.h"
#include "shell/StartScene.h"
#include "utils/GameOther.h"

using namespace qe;

bool BubbleSession::open(BarDialog* next, int mode, int z) {
    if (!next) return false;
    if (bubble && bubble != next) bubble->removeFromParent();
    bubble = next;
    room->addChild(next, z);
    room->childTouchMode = mode;
    hideArrow();
    return true;
}

void BubbleSession::adopt(BarDialog* next) { bubble = next; }

bool BubbleSession::onLastLine() const {
    return bubble && bubble->getNum() == BarDialog::lineCount(bubble->kind, bubble->part);
}

void BubbleSession::tap() {
    int mode = room->childTouchMode;
    if (!bubble || (mode != ButtonMediator::kGreetingTouch && mode != ButtonMediator::kClosingTouch)) return;
    // A tap once the last line has started ends the bubble, as its own timer would.
    if (onLastLine())
        room->dialogOver(mode == ButtonMediator::kClosingTouch ? 1 : 0);
    else
        bubble->updateDialog(0);
}

BarDialog* BubbleSession::end() {
    BarDialog* ended = bubble;
    if (!ended) return nullptr;
    bubble = nullptr;
    ended->updateStop(0);
    ended->ready = false;  // whatever line timer is still pending shows nothing more
    return ended;
}

void BubbleSession::leave(BarDialog* ended, float drop, std::function<void()> then) {
    if (!ended) return;
    ended->runAction(Sequence::create(MoveBy::create(0.4f, Vec2(0, -drop)), CallFunc::create([then] {
                                          if (then) then();
                                      }),
                                      RemoveSelf::create()));
}

void BubbleSession::showArrow() {
    Sprite* arrow = MenuLayer::rightMenuSprite;
    if (!arrow) return;
    arrow->setVisible(true);
    arrow->setScale(0);
    arrow->runAction(EaseBackOut::create(ScaleTo::create(0.4f, GameOther::getWindowSmallScale())));
}

void BubbleSession::hideArrow() {
    if (MenuLayer::rightMenuSprite) MenuLayer::rightMenuSprite->setVisible(false);
}

void BubbleSession::musicBack() {
    if (StartScene::isSound) AudioEngine::getInstance()->setBackgroundMusicVolume(1.0f);
    GameSoundManager::getInstance()->stopAllEffect();
}
