// The grown-up's gate in front of the photo frame's share and e-mail: which tap sequences reach
// the host and which close the gate with nothing asked, side by side; the album stays ungated;
// the card fits every window; each gate asks for new numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "base/Random.h"
#include "harness/Stage.h"
#include "host/RecordingHost.h"
#include "mediators/ButtonMediator.h"
#include "rooms/PrintScreen.h"
#include "shell/ADManager.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "shell/ParentalGate.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

// A room with nothing of its own, its photo frame open, in a deployment with the gate.
struct GatedPhoto {
    explicit GatedPhoto(Size window = Size(768, 1024), bool gate = true) : stage(window) {
        FileUtils::setSearchRoot(QT_PACK_DIR);
        host = &Host::install<RecordingHost>();
        for (const char* m : {"savePrintScreen", "sharePrintScreen", "sendEmailPrintScreen", "showAdmobJNI",
                              "hideAdmobJNI", "showChartBoostJNI"})
            host->answerVoid(m);
        host->answerString("getSDPictures", test::scratchFolder("gate") + "/photo.png");
        GameData::getInstance()->setParentalGate(gate);
        ADManager::registerCallbacks();
        GameScene::roomFactory = [](int) { return ButtonMediator::create(); };
        Director::getInstance()->replaceScene(GameScene::createScene(houseMask, false));
        stage.frames(1);
        GameScene::gameScene->getParent()->addChild(PrintScreen::create(), 100);
        stage.frames(1);
        host->clearCalls();
    }
    ~GatedPhoto() { GameScene::roomFactory = nullptr; }

    PrintScreen* frame() const { return dynamic_cast<PrintScreen*>(stage.scene()->getChildByName("printScreen")); }
    ParentalGate* gate() const {
        return frame() ? dynamic_cast<ParentalGate*>(frame()->getChildByName(ParentalGate::kName)) : nullptr;
    }
    static Vec2 centre(Node* n) {
        return n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    }
    void press(Node* button) {
        stage.tap(centre(button));
        stage.frames(1);
    }
    // Everything the host was asked, once the hand-over delay is over.
    std::vector<std::string> asked() {
        stage.advance(0.3);
        std::vector<std::string> out;
        for (const auto& m : host->methods())
            if (m == "savePrintScreen" || m == "sharePrintScreen" || m == "sendEmailPrintScreen") out.push_back(m);
        return out;
    }

    test::Stage stage;
    RecordingHost* host = nullptr;
};

// The keys a sequence taps: 'a' the next digit of the answer, 'w' a digit that is not it.
std::vector<int> keysFor(const std::string& sequence, const std::array<int, ParentalGate::kDigits>& answer) {
    std::vector<int> keys;
    size_t next = 0;
    for (char c : sequence) {
        int right = answer[std::min(next, answer.size() - 1)];
        keys.push_back(c == 'a' ? right : right % 9 + 1);
        ++next;
    }
    return keys;
}

}  // namespace

TEST(ParentalGate, OnlyTheRightNumbersInOrderHandTheActionToTheHostAndOnlyOnce) {
    struct Case {
        const char* button;  // "share" or "email"
        const char* taps;    // see keysFor; "o" a tap outside the card, "b" the back key
        bool passes;
    };
    const Case cases[] = {
        {"share", "aaa", true},  {"email", "aaa", true},  {"share", "w", false},  {"share", "aw", false},
        {"email", "aaw", false}, {"share", "o", false},   {"email", "aao", false}, {"share", "ab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.taps);
        GatedPhoto photo;
        PrintScreen* f = photo.frame();
        ASSERT_NE(f, nullptr);
        bool share = std::string(c.button) == "share";
        photo.press(share ? f->_shareButton : f->_emailButton);
        ASSERT_EQ(photo.asked(), std::vector<std::string>{}) << "asked the host before the gate";
        ParentalGate* gate = photo.gate();
        ASSERT_NE(gate, nullptr);
        std::vector<int> keys = keysFor(c.taps, gate->getAnswer());
        for (size_t i = 0; c.taps[i]; ++i) {
            ASSERT_NE(photo.gate(), nullptr) << "closed before tap " << i;
            if (c.taps[i] == 'o')
                photo.stage.tap(Vec2(20, 20)), photo.stage.frames(1);
            else if (c.taps[i] == 'b')
                photo.stage.back(), photo.stage.frames(1);
            else
                photo.press(gate->getKey(keys[i]));
            if (c.taps[i + 1]) {
                EXPECT_EQ(photo.asked(), std::vector<std::string>{}) << "asked mid-way, tap " << i;
            }
        }
        EXPECT_EQ(photo.gate(), nullptr) << "the gate stays open";
        ASSERT_NE(photo.frame(), nullptr) << "the frame went with the gate";
        std::vector<std::string> expected;
        if (c.passes) expected.push_back(share ? "sharePrintScreen" : "sendEmailPrintScreen");
        EXPECT_EQ(photo.asked(), expected);
        if (!c.passes) {
            EXPECT_TRUE(Log::contains("ParentalGate: closed without the right answer"));
        }
        // Whatever happened, the next press asks again: a passed gate opens nothing for later.
        photo.host->clearCalls();
        photo.press(share ? f->_shareButton : f->_emailButton);
        EXPECT_EQ(photo.asked(), std::vector<std::string>{});
        EXPECT_NE(photo.gate(), nullptr);
    }
}

TEST(ParentalGate, TheAlbumIsNotGatedAndWithoutTheSettingNothingIs) {
    GatedPhoto gated;
    gated.press(gated.frame()->_albumButton);
    EXPECT_EQ(gated.gate(), nullptr);
    EXPECT_EQ(gated.asked(), std::vector<std::string>{"savePrintScreen"});

    GatedPhoto open(Size(768, 1024), false);
    open.press(open.frame()->_shareButton);
    EXPECT_EQ(open.gate(), nullptr);
    EXPECT_EQ(open.asked(), std::vector<std::string>{"sharePrintScreen"});
}

TEST(ParentalGate, TapsOnTheCardBetweenKeysAndKeysPressedTwiceAreNotAnswers) {
    GatedPhoto photo;
    photo.press(photo.frame()->_shareButton);
    ParentalGate* gate = photo.gate();
    ASSERT_NE(gate, nullptr);
    Vec2 corner = gate->getPanel()->convertToWorldSpace(Vec2(40, 40));  // on the card, on no key
    photo.stage.tap(corner);
    photo.stage.frames(1);
    ASSERT_NE(photo.gate(), nullptr) << "a tap on the card closed the gate";
    // A digit repeated in the answer must be tapped again; one tap is one digit.
    auto answer = gate->getAnswer();
    photo.press(gate->getKey(answer[0]));
    photo.press(gate->getKey(answer[1]));
    ASSERT_NE(photo.gate(), nullptr);
    EXPECT_EQ(photo.asked(), std::vector<std::string>{});
    photo.press(gate->getKey(answer[2]));
    EXPECT_EQ(photo.asked(), std::vector<std::string>{"sharePrintScreen"});
}

TEST(ParentalGate, TheCardAndItsKeysFitEveryWindowAndTheWordsAreTheAnswer) {
    for (Size window : {Size(768, 1024), Size(1080, 1920), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        PrintScreenManager::getInstance()->_renderTexture = nullptr;
        GatedPhoto photo(window);
        photo.press(photo.frame()->_emailButton);
        ParentalGate* gate = photo.gate();
        ASSERT_NE(gate, nullptr);
        Rect card = gate->getPanel()->getBoundingBox();
        EXPECT_GE(card.getMinX(), 0);
        EXPECT_LE(card.getMaxX(), window.width);
        EXPECT_GE(card.getMinY(), 0);
        EXPECT_LE(card.getMaxY(), window.height);
        for (int d = 1; d <= 9; ++d) {
            Rect key = gate->getKey(d)->getBoundingBox();
            EXPECT_TRUE(card.containsPoint(Vec2(key.getMinX(), key.getMinY())) &&
                        card.containsPoint(Vec2(key.getMaxX(), key.getMaxY())))
                << d;
            for (int e = d + 1; e <= 9; ++e) EXPECT_FALSE(key.intersectsRect(gate->getKey(e)->getBoundingBox())) << d << e;
        }
        for (int i = 0; i < ParentalGate::kDigits; ++i) {
            auto* word = dynamic_cast<Sprite*>(gate->getChildByName("gateWord" + std::to_string(i + 1)));
            ASSERT_NE(word, nullptr);
            ASSERT_NE(word->getTexture(), nullptr) << "no picture for the word";
            EXPECT_EQ(word->getTexture()->getPath(),
                      "gate_word_" + std::to_string(gate->getAnswer()[static_cast<size_t>(i)]) + ".png");
        }
        if (const char* dir = std::getenv("QT_GATE_SHOTS"))
            photo.stage.screenshot(std::string(dir) + "/gate-" + std::to_string(int(window.width)) + ".png");
    }
}

TEST(ParentalGate, EachGateAsksForNewNumbers) {
    Random::seed(7);
    GatedPhoto photo;
    std::array<int, ParentalGate::kDigits> before{};
    for (int i = 0; i < 30; ++i) {
        photo.press(photo.frame()->_shareButton);
        ParentalGate* gate = photo.gate();
        ASSERT_NE(gate, nullptr);
        EXPECT_NE(gate->getAnswer(), before) << i;
        before = gate->getAnswer();
        photo.stage.back();
        photo.stage.frames(1);
    }
    EXPECT_NE(photo.frame(), nullptr) << "the back key went past the gate";
}
