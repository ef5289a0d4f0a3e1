// Dailog: build, the drop-in, the one answer it takes and what each answer does.
#include "shell/Dailog.h"

#include "action/Actions.h"
#include "core/Director.h"
#include "mediators/ButtonMediator.h"
#include "shell/GameScene.h"
#include "shell/MenuRooms.h"
#include "shell/MenuLayer.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {
constexpr float kDrop = 1024;
}

bool Dailog::init(int kindIn) {
    Layer::init();
    kind = kindIn == 1 ? 1 : 0;
    Size win = Director::getInstance()->getWinSize();

    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 255), win.width * 2, win.height * 2);
    shade->setName("noclick");
    shade->setOpacity(0);
    shade->runAction(FadeTo::create(0.5f, 122));
    addChild(shade);

    holder = Node::create();
    addChild(holder);
    Sprite* question = Sprite::create(kind == 0 ? "xunwenkuang_duihua_mask.png" : "xunwenkuang_duihua_diy.png");
    question->setPosition(396, 629.5f);
    holder->addChild(question);
    noButton = Sprite::create("no_duihua_mask.png");
    noButton->setPosition(262.5f, 349.5f);
    holder->addChild(noButton);
    yesButton = Sprite::create("yes_duihua_mask.png");
    yesButton->setPosition(546, 349.5f);
    holder->addChild(yesButton);
    // Scaled by the small scale, the design's box is centred in the window: on a wide or tall
    // window the scaled design no longer spans it, and the box would sit left of or below centre.
    float s = GameOther::getWindowSmallScale();
    Vec2 place(win.width / (2 * s) - 384, win.height / (2 * s) - 512);
    holder->setPosition(place + Vec2(0, kDrop));
    holder->runAction(EaseBackOut::create(MoveBy::create(1.0f, Vec2(0, -kDrop))));

    setScale(s);
    return true;
}

void Dailog::onEnter() {
    Layer::onEnter();
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

bool Dailog::onTouchBegan(Touch* touch, Event*) {
    if (!active) return false;
    Vec2 at = touch->getLocation();
    if (GameOther::getIsClickNode(noButton, at)) {
        answer(noButton, false);
    } else if (GameOther::getIsClickNode(yesButton, at)) {
        answer(yesButton, true);
    }
    return true;  // while asking, nothing under the box reacts
}

void Dailog::answer(Sprite* button, bool yes) {
    active = false;
    // The box leaves only once the pressed button has bounced back.
    button->runAction(Sequence::create(ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f),
                                       CallFunc::create([this, yes] { leave(yes); })));
}

void Dailog::leave(bool yes) {
    if (Node* shade = getChildByName("noclick")) shade->runAction(FadeTo::create(0.4f, 0));
    holder->runAction(Sequence::create(EaseBackIn::create(MoveBy::create(1.0f, Vec2(0, kDrop))),
                                       CallFunc::create([this, yes] {
                                           if (yes) answerYes();
                                           removeFromParent();
                                       })));
}

void Dailog::answerYes() {
    // The room under the box, if the hub still hosts one (the box may outlive a room).
    ButtonMediator* room = menuRooms::currentRoom();
    if (kind == 0) {
        if (room) room->answeredYes();  // the spa clears its applied face mask
        GameOther::isFormSpa = true;
        GameScene::setLoading(GameScene::gameScene, houseDIY, 0);
        return;
    }
    if (GameOther::duihua[GameOther::kDiyClosing] != 0) {
        GameScene::setLoading(GameScene::gameScene, houseMask, 0);
        return;
    }
    GameOther::duihua[GameOther::kDiyClosing] = 1;
    // The spa opens on its mask page with the list for a child who goes to use her mask; it
    // clears the flag when it opens.
    GameOther::isFormSpa = true;
    if (room) room->answeredYes();  // the DIY room sets its continue flag, initAnimation(1)
    if (MenuLayer::rightMenuSprite) MenuLayer::rightMenuSprite->setVisible(false);
}
