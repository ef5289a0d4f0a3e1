#include "shell/ParentalGate.h"

#include <string>

#include "action/Actions.h"
#include "base/Log.h"
#include "base/Random.h"
#include "core/Director.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {
// Design points from the card's centre; the card is scaled by the window's small scale.
constexpr float kWordY = 150, kWordGap = 175;
constexpr float kKeyTop = 45, kKeyGap = 106;
constexpr uint8_t kShadeOpacity = 110;
constexpr int kZOnTop = 1000;

std::array<int, ParentalGate::kDigits> lastAnswer{};  // the next gate asks for something else
}  // namespace

bool ParentalGate::init(std::function<void()> passed) {
    GameMediator::init();
    setName(kName);
    action = std::move(passed);
    do {
        for (int& d : answer) d = Random::intIn(1, 9);
    } while (answer == lastAnswer);
    lastAnswer = answer;
    build();
    return true;
}

ParentalGate* ParentalGate::open(Node* parent, std::function<void()> guarded) {
    if (!parent) return nullptr;
    if (auto* already = dynamic_cast<ParentalGate*>(parent->getChildByName(kName))) return already;
    ParentalGate* gate = create(std::move(guarded));
    if (gate) parent->addChild(gate, kZOnTop);
    return gate;
}

void ParentalGate::build() {
    Size win = Director::getInstance()->getWinSize();
    float s = GameOther::getWindowSmallScale();
    Vec2 centre(win.width / 2, win.height / 2);

    auto* shade = LayerColor::create(Color4B(0, 0, 0, 255), win.width, win.height);
    shade->setName("gateShade");
    shade->setOpacity(kShadeOpacity);
    addChild(shade);

    panel = Sprite::create("gate_panel.png");
    panel->setName("gatePanel");
    panel->setPosition(centre);
    panel->setScale(s);
    addChild(panel);

    for (int i = 0; i < kDigits; ++i) {
        Sprite* word = Sprite::create("gate_word_" + std::to_string(answer[static_cast<size_t>(i)]) + ".png");
        word->setName("gateWord" + std::to_string(i + 1));
        word->setPosition(centre + Vec2((static_cast<float>(i) - 1) * kWordGap * s, kWordY * s));
        word->setScale(s);
        addChild(word);
    }
    for (int d = 1; d <= 9; ++d) {
        int row = (d - 1) / 3, column = (d - 1) % 3;
        Sprite* key = Sprite::create("gate_key_" + std::to_string(d) + ".png");
        key->setName("gateKey" + std::to_string(d));
        key->setPosition(centre + Vec2((static_cast<float>(column) - 1) * kKeyGap * s,
                                       (kKeyTop - static_cast<float>(row) * kKeyGap) * s));
        key->setScale(s);
        addChild(key);
        keys[static_cast<size_t>(d - 1)] = key;
    }
}

void ParentalGate::onEnter() {
    GameMediator::onEnter();
    // Front of the hub's own listener: the back key closes the gate and goes no further.
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [this](KeyCode key, Event* event) {
        if (key != KeyCode::Back) return;
        event->stopPropagation();
        close(false);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    keyListener = listener;
}

void ParentalGate::onExit() {
    if (keyListener) Director::getInstance()->getEventDispatcher()->removeEventListener(keyListener);
    keyListener.reset();
    GameMediator::onExit();
}

bool ParentalGate::onTouchBegan(Touch* touch, Event*) {
    if (closing) return true;
    Vec2 at = touch->getLocation();
    if (!GameOther::getIsClickNode(panel, at)) {
        close(false);
        return true;
    }
    for (int d = 1; d <= 9; ++d) {
        Sprite* key = keys[static_cast<size_t>(d - 1)];
        if (!GameOther::getIsClickNode(key, at)) continue;
        // The same small press for every key, right or wrong: the key tells nothing.
        float s = GameOther::getWindowSmallScale();
        key->stopAllActions();
        key->setScale(s * 0.9f);
        key->runAction(ScaleTo::create(0.15f, s));
        if (answer[static_cast<size_t>(entered)] != d) {
            close(false);
        } else if (++entered == kDigits) {
            close(true);
        }
        break;
    }
    return true;  // the gate takes every touch while it is open
}

void ParentalGate::close(bool passed) {
    if (closing) return;
    closing = true;
    if (!passed) log("ParentalGate: closed without the right answer; nothing is done");
    std::function<void()> run = passed ? std::move(action) : nullptr;
    action = nullptr;
    RefPtr<ParentalGate> keep(this);
    removeFromParent();
    if (run) run();
}
