// A grown-up's gate: three numbers written out in words, to be tapped in that order on a keypad.
// A child who cannot read does not pass it by chance; nothing on it sounds or shows the answer.
// Passing it runs what it guards once; a wrong key, a tap outside the card or the back key
// closes it with nothing done.
#pragma once
#include <array>
#include <functional>

#include "mediators/GameMediator.h"

class ParentalGate : public GameMediator {
public:
    static constexpr int kDigits = 3;
    static constexpr const char* kName = "parentalGate";

    // `passed` runs once, after the gate has closed, when the right keys were tapped.
    static ParentalGate* create(std::function<void()> passed) { return qe::createObject<ParentalGate>(std::move(passed)); }
    using GameMediator::init;
    bool init(std::function<void()> passed);
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(qe::Touch* touch, qe::Event* event) override;

    // Opens a gate over `parent` (on top of everything in it) guarding `action`.
    static ParentalGate* open(qe::Node* parent, std::function<void()> action);

    // The numbers asked for this time, 1 to 9 each (tests read them as a grown-up reads the words).
    const std::array<int, kDigits>& getAnswer() const { return answer; }
    qe::Sprite* getPanel() const { return panel; }
    qe::Sprite* getKey(int digit) const { return digit >= 1 && digit <= 9 ? keys[static_cast<size_t>(digit - 1)] : nullptr; }

private:
    void build();
    void close(bool passed);

    std::function<void()> action;
    std::array<int, kDigits> answer{};
    int entered = 0;
    bool closing = false;
    qe::Sprite* panel = nullptr;
    std::array<qe::Sprite*, 9> keys{};
    qe::RefPtr<qe::EventListenerKeyboard> keyListener;
};
