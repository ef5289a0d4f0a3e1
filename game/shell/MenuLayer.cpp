#include "shell/MenuLayer.h"

#include "action/Actions.h"
#include "audio/AudioEngine.h"
#include "core/Director.h"
#include "mediators/GameSoundManager.h"
#include "rooms/PrintScreen.h"
#include "shell/ADManager.h"
#include "shell/GameScene.h"
#include "shell/MenuRooms.h"
#include "shell/StartScene.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

using namespace qe;

Sprite* MenuLayer::XMenuSprite = nullptr;
Sprite* MenuLayer::_XMenuSprite = nullptr;
Sprite* MenuLayer::homeMenuSprite = nullptr;
Sprite* MenuLayer::soundMenuSprite = nullptr;
Sprite* MenuLayer::refreshMenuSprite = nullptr;
Sprite* MenuLayer::photoMenuSprite = nullptr;
Sprite* MenuLayer::rightMenuSprite = nullptr;

namespace {
void buttonSound() { GameSoundManager::getInstance()->playEffect("buttonup.mp3"); }
// A null button counts as not hit, so callers need not check whether the column or the right
// button exists.
bool hit(Sprite* button, Touch* touch) { return button && GameOther::getIsClickNode(button, touch->getLocation()); }
}  // namespace

bool MenuLayer::init() {
    Layer::init();
    winSize = Director::getInstance()->getWinSize();
    return true;
}

// The pointers are cleared whichever bar set them, so an old bar must be gone before a new one
// lays out its buttons; replaceLayer() removes it first.
MenuLayer::~MenuLayer() {
    // The buttons are statics of the one bar alive: never let them outlive it.
    for (Sprite** s : {&XMenuSprite, &_XMenuSprite, &homeMenuSprite, &soundMenuSprite, &refreshMenuSprite,
                       &photoMenuSprite, &rightMenuSprite})
        *s = nullptr;
}

bool MenuLayer::isColumnOpen() const { return _XMenuSprite && _XMenuSprite->isVisible(); }

bool MenuLayer::menuButton(Touch* touch, bool collapse, bool /*a*/, bool showRight) {
    setPositionY(GameScene::menuOffY);
    if (touch && !GameOther::isMenuTouch) return true;  // a room switch is under way
    if (collapse && isColumnOpen()) {
        fold(true);  // the room hears it: the wardrobe brings its buttons back
        return true;
    }
    if (touch && isColumnOpen() && handleColumn(touch)) return true;
    if (!XMenuSprite) {
        firstLayout(showRight);
        return true;
    }
    if (!touch) return false;
    Sprite* toggle = isColumnOpen() ? _XMenuSprite : XMenuSprite;
    if (hit(toggle, touch)) {
        buttonSound();
        if (isColumnOpen())
            fold(true);
        else
            unfold();
        return true;
    }
    if (hit(rightMenuSprite, touch)) {
        backMenuFunc2(rightMenuSprite);
        return true;
    }
    return false;
}

bool MenuLayer::handleColumn(Touch* touch) {
    if (hit(homeMenuSprite, touch)) {
        GameOther::clearEffect();
        buttonSound();
        Director::getInstance()->replaceScene(StartScene::createScene(true));
        GameSoundManager::getInstance()->stopAllEffect();  // through the service, so its loop list empties too
        return true;
    }
    if (hit(soundMenuSprite, touch)) {
        toggleSound();
        return true;
    }
    if (hit(refreshMenuSprite, touch)) {
        refreshRoom();
        return true;
    }
    if (hit(photoMenuSprite, touch)) {
        openPhoto();
        return true;
    }
    if (hit(rightMenuSprite, touch)) {
        closeMenu();
        return true;
    }
    return false;
}

void MenuLayer::firstLayout(bool showRight) {
    float s = GameOther::getWindowSmallScale();
    float H = winSize.height;
    XMenuSprite = Sprite::create("anniu3.png");
    Size open = XMenuSprite->getContentSize();
    // Keeps the top edge of the picture 10 units below the top at a height of 1024: with s = 1 and
    // a picture 100 high the centre is 1024 - 50 - 10 = 964.
    float y = H - open.height / 2 * s - H * 10 / 1024;
    XMenuSprite->setPosition(open.width / 2 * s + 10, y);
    XMenuSprite->setScale(s);
    addChild(XMenuSprite);
    _XMenuSprite = Sprite::create("anniu4.png");
    _XMenuSprite->setPosition(_XMenuSprite->getContentSize().width / 2 * s + 10, y);
    _XMenuSprite->setScale(s);
    _XMenuSprite->setVisible(false);
    addChild(_XMenuSprite);
    if (showRight) {
        // Must agree with nextAction(), which sends the DIY room back to the spa under the same
        // flag.
        bool fromSpa = GameScene::_houseIndex == houseDIY && GameOther::isFormSpa;
        rightMenuSprite = Sprite::create(fromSpa ? "anniu14.png" : "anniu11.png");
        Size next = rightMenuSprite->getContentSize();
        float x = GameOther::getWindwoWidthScale();
        rightMenuSprite->setPosition(768 * x - 10 - next.width / 2 * x, H - next.height / 2 * s - H * 10 / 1024);
        rightMenuSprite->setScale(s);
        addChild(rightMenuSprite);
    }
}

Sprite* MenuLayer::columnButton(const char* picture, const Vec2& at) {
    Sprite* button = Sprite::create(picture);
    button->setPosition(at);
    button->setScale(GameOther::getWindwoWidthScale());
    addChild(button);
    return button;
}

void MenuLayer::unfold() {
    XMenuSprite->setVisible(false);
    _XMenuSprite->setVisible(true);
    Vec2 at = XMenuSprite->getPosition();
    Size size = XMenuSprite->getContentSize();
    float s = GameOther::getWindowSmallScale();
    float step = size.height * s + 10;
    homeMenuSprite = columnButton("anniu10.png", at);
    soundMenuSprite = columnButton(StartScene::isSound ? "anniu5.png" : "anniu6.png", at);
    refreshMenuSprite = columnButton("anniu7.png", at);
    photoMenuSprite = columnButton("anniu8.png", at);
    PrintScreen::prefetchPictures();  // the photo button is in the column now
    auto slide = [](Sprite* b, Vec2 by) { b->runAction(EaseElasticOut::create(MoveBy::create(1.0f, by), 0.2f)); };
    slide(homeMenuSprite, Vec2(size.width * s + 10, 0));
    slide(soundMenuSprite, Vec2(0, -step));
    slide(refreshMenuSprite, Vec2(0, -2 * step));
    slide(photoMenuSprite, Vec2(0, -3 * step));
}

void MenuLayer::fold(bool notice) {
    if (!XMenuSprite) return;
    XMenuSprite->setVisible(true);
    _XMenuSprite->setVisible(false);
    Vec2 home = XMenuSprite->getPosition();
    Sprite* column[] = {homeMenuSprite, soundMenuSprite, refreshMenuSprite, photoMenuSprite};
    // Cleared before the slide ends, so a touch in those 0.2 s finds no column button and unfold()
    // can start a new set meanwhile.
    homeMenuSprite = soundMenuSprite = refreshMenuSprite = photoMenuSprite = nullptr;
    Sprite* last = nullptr;
    for (Sprite* b : column)
        if (b) last = b;
    for (Sprite* b : column) {
        if (!b) continue;
        // Stops a slide-out that may still be running and would pull against the move home.
        b->stopAllActions();
        if (b == last) {
            std::vector<Sprite*> all(std::begin(column), std::end(column));
            b->runAction(Sequence::create(MoveTo::create(0.2f, home), CallFunc::create([all] {
                for (Sprite* each : all)
                    if (each) each->removeFromParent();
            })));
        } else {
            b->runAction(MoveTo::create(0.2f, home));
        }
    }
    if (notice) menuRooms::menuFolded(GameScene::_houseIndex);
}

void MenuLayer::closeMenu() { fold(true); }

void MenuLayer::toggleSound() {
    buttonSound();
    AudioEngine* audio = AudioEngine::getInstance();
    // isSound still holds the old state here, so sound on gives volume 0; it is flipped below,
    // before the new picture is chosen.
    float volume = StartScene::isSound ? 0.0f : 1.0f;
    audio->setBackgroundMusicVolume(volume);
    audio->setEffectsVolume(volume);
    StartScene::isSound = !StartScene::isSound;
    if (soundMenuSprite) {
        Vec2 at = soundMenuSprite->getPosition();
        soundMenuSprite->removeFromParent();
        soundMenuSprite = Sprite::create(StartScene::isSound ? "anniu5.png" : "anniu6.png");
        soundMenuSprite->setPosition(at);
        soundMenuSprite->setScale(GameOther::getWindowSmallScale());
        addChild(soundMenuSprite);
    }
    closeMenu();
}

void MenuLayer::refreshRoom() {
    GameOther::clearEffect();
    GameSoundManager::getInstance()->stopAllEffect();
    buttonSound();
    int house = GameScene::_houseIndex;
    GameScene::setLoading(GameScene::gameScene, house, 0);
    // The switch is only scheduled at this point, so the reset takes place before the room is
    // built again.
    if (house == houseMakeUp) GameData::getInstance()->initMakeupData();
    if (house == houseDressUp) GameData::getInstance()->initDressupData();
    if (house == houseMache) GameData::getInstance()->initMacheData();
}

void MenuLayer::openPhoto() {
    // The bar hides before the frame captures the screen, so it is not in the photo; without a
    // frame it comes back, so the player is never stuck.
    GameScene::setMenuButtonVisiable(false);
    GameSoundManager::getInstance()->playEffect("takephotos.mp3");
    if (!menuRooms::openPhotoFrame()) GameScene::setMenuButtonVisiable(true);
    closeMenu();
}

void MenuLayer::setButtonShow(bool show) {
    if (XMenuSprite) XMenuSprite->setVisible(show);
    if (rightMenuSprite) rightMenuSprite->setVisible(show);
}

void MenuLayer::backMenuFunc2(Node* button) {
    buttonSound();
    if (!button) {
        nextAction();
        return;
    }
    // The room hears "next" once the button has shrunk; a press during the shrink is the same press.
    if (button->getActionByTag(kNextShrinkTag)) return;
    Action* shrink = Sequence::create(ScaleTo::create(0.2f, 0.9f * GameOther::getWindowSmallScale()),
                                      CallFunc::create([this] { nextAction(); }));
    // The tag can be found only while the action runs, so the check above blocks repeated presses
    // just for the 0.2 s shrink.
    shrink->setTag(kNextShrinkTag);
    button->runAction(shrink);
}

void MenuLayer::nextAction() {
    int house = GameScene::_houseIndex;
    auto toMap = [] { GameScene::setLoading(GameScene::gameScene, houseSelect, 0); };
    auto firstPress = [&](GameOther::BubbleSlot slot) {
        if (GameOther::duihua[slot] != 0) return false;
        GameOther::duihua[slot] = 1;
        if (menuRooms::openClosingDialogue(house) && rightMenuSprite) rightMenuSprite->setVisible(false);
        return true;
    };
    switch (house) {
        case houseDIY:
            if (!firstPress(GameOther::kDiyClosing)) GameScene::setLoading(GameScene::gameScene, GameOther::isFormSpa ? houseMask : houseSelect, 0);
            break;
        case houseMask:
            if (!firstPress(GameOther::kSpaClosing)) toMap();
            break;
        case houseMakeUp:
            if (!firstPress(GameOther::kMakeupClosing)) {
                menuRooms::captureMakeupFace();
                ADManager::showAmobInterstial();
            }
            break;
        case houseDressUp:
            if (!firstPress(GameOther::kDressUpClosing)) toMap();
            break;
        case houseFlower:
            if (!menuRooms::flowerDone() || !firstPress(GameOther::kFlowerClosing)) toMap();
            break;
        case houseMache:
            if (!firstPress(GameOther::kCarriageClosing)) toMap();
            break;
        default: toMap(); break;
    }
}
