// The intro cut-scene: its timeline untouched, taps that end a line early or do nothing, the
// skip button and the hidden menu.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ShellFixture.h"
#include "shell/AnimationMediator.h"
#include "shell/MenuLayer.h"

using namespace qe;
using Kind = AudioCall::Kind;

namespace {

struct Intro : ShellStage {
    Intro() { hub(houseAnimation); }
    AnimationMediator* intro() const { return AnimationMediator::animationMediatorInstance; }
    // Runs until `seconds` have passed since the build, noting when each narration starts.
    void runTo(double seconds) {
        while (now + 1e-9 < seconds) {
            stage.frames(1);
            now += 1.0 / 60;
            auto voices = effects();
            for (size_t i = seen; i < voices.size(); ++i)
                if (voices[i].rfind("chahua", 0) == 0) starts.emplace_back(voices[i], now);
            seen = voices.size();
            if (mapAt < 0 && GameScene::_houseIndex == houseSelect) mapAt = now;
        }
    }
    void tapAt(double seconds, Vec2 p) {
        runTo(seconds);
        stage.tap(p);
        now += 1.0 / 60;
    }
    double now = 0, mapAt = -1;
    size_t seen = 0;
    std::vector<std::pair<std::string, double>> starts;
};

// When a voice starts, to the frame: the story's own time, however many times an action's end
// hands over to a timer on the way (a timer starts counting the frame after it was scheduled).
struct Start {
    const char* voice;
    double seconds;
};

int frameOf(double seconds) { return static_cast<int>(std::lround(seconds * 60)); }

void expectStarts(const Intro& i, const std::vector<Start>& expected) {
    ASSERT_EQ(i.starts.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(i.starts[k].first, expected[k].voice);
        EXPECT_EQ(frameOf(i.starts[k].second), frameOf(expected[k].seconds))
            << expected[k].voice;
    }
}

}  // namespace

TEST(Intro, StoryRunsByItselfAndEndsOnTheMap) {
    Intro i;
    ASSERT_NE(i.intro(), nullptr);
    EXPECT_EQ(i.intro()->pages.size(), 3u);
    i.runTo(45);
    // Line 1 after 1.5 s + bar 0.6 s + fade 0.6 s; 4.5 s a line; 1.2 s between a page's lines;
    // a page change is bar down 0.6 + 1 + 1, bar up 0.6, fade 0.6.
    expectStarts(i, {{"chahua1.mp3", 2.7}, {"chahua2.mp3", 8.4}, {"chahua3.mp3", 16.7},
                     {"chahua4.mp3", 22.4}, {"chahua5.mp3", 30.7}, {"chahua6.mp3", 36.4}});
    EXPECT_EQ(frameOf(i.mapAt), frameOf(41.5));
    EXPECT_EQ(GameMain::gameMainInstance->houseType, houseSelect);
}

TEST(Intro, PagesTurnAwayOneByOneAndTheMenuStaysHidden) {
    Intro i;
    AnimationMediator* intro = i.intro();
    ASSERT_NE(MenuLayer::XMenuSprite, nullptr);
    NodeGrid* page1 = intro->pages[2].get();
    i.runTo(14.0);  // the first turn started at 13.5
    EXPECT_TRUE(page1->isGridActive());
    EXPECT_EQ(intro->pageIndex, 1);
    i.runTo(16.6);  // the 3 s turn is over
    EXPECT_EQ(page1->getParent(), nullptr);
    EXPECT_EQ(intro->lineNumber(), 3);
    EXPECT_FALSE(MenuLayer::XMenuSprite->isVisible());
    i.tapAt(17, ShellStage::at(MenuLayer::XMenuSprite));
    EXPECT_FALSE(MenuLayer::XMenuSprite->isVisible());
    EXPECT_EQ(MenuLayer::homeMenuSprite, nullptr);
}

TEST(Intro, TapDuringALineEndsItTapsDuringFadesDoNothing) {
    Intro i;
    i.tapAt(2.3, Vec2(384, 600));  // line 1 is fading in
    i.tapAt(4.0, Vec2(384, 600));  // line 1 is on: it goes now
    int stops = ShellStage::count(Kind::StopAllEffects);
    i.tapAt(4.5, Vec2(384, 600));  // fading out
    i.runTo(18);
    EXPECT_EQ(ShellStage::count(Kind::StopAllEffects), stops);
    // Line 2 follows the tap after the fades; the rest keeps its rhythm from there.
    double shift = 8.4 - (4.0 + 1.2);
    expectStarts(i, {{"chahua1.mp3", 2.7}, {"chahua2.mp3", 8.4 - shift}, {"chahua3.mp3", 16.7 - shift}});
}

TEST(Intro, TapOnTheSecondLineTurnsThePage) {
    Intro i;
    i.runTo(9.0);  // line 2 on
    i.stage.tap(Vec2(384, 600));
    EXPECT_FALSE(i.intro()->lineShown);
    i.runTo(9.8);
    EXPECT_EQ(i.intro()->pageIndex, 1);
}

TEST(Intro, SkipPressedTwiceSwitchesOnceAfterTheButtonEasesBack) {
    Intro i;
    Vec2 skip = ShellStage::at(i.intro()->skipButton);
    const float s = GameOther::getWindowSmallScale();
    i.tapAt(1.0, skip);
    i.tapAt(1.05, skip);
    EXPECT_EQ(ShellStage::count(Kind::PlayEffect, "buttonup.mp3"), 1);
    EXPECT_EQ(GameScene::_houseIndex, houseAnimation);  // the button is still easing back
    i.runTo(1.38);
    EXPECT_EQ(GameScene::_houseIndex, houseAnimation);
    i.runTo(1.43);  // 0.4 s after the press
    EXPECT_FLOAT_EQ(i.intro()->skipButton->getScale(), s);
    EXPECT_EQ(GameScene::_houseIndex, houseSelect);
    EXPECT_EQ(i.intro()->childTouchMode, ButtonMediator::kTrayTouch);
    i.runTo(1.7);
    EXPECT_EQ(GameMain::gameMainInstance->houseType, houseSelect);
}
