// The speech bubble's lines, voices and timing, its taps and its single end, and the yes/no box.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "ShellFixture.h"
#include "mediators/ButtonMediator.h"
#include "shell/BarDialog.h"
#include "shell/Dailog.h"

using namespace qe;
using Kind = AudioCall::Kind;

namespace {

// A room that hands every tap to its bubble, as the rooms do while a bubble owns the screen.
class TalkingRoom : public ButtonMediator {
public:
    static TalkingRoom* create() { return createObject<TalkingRoom>(); }
    bool onTouchBeganChlid(Touch*) override {
        if (bubble) bubble->updateDialog(0);
        return true;
    }
    BarDialog* bubble = nullptr;
};

struct Bubble : ShellStage {
    Bubble(int kind, int part) {
        room = TalkingRoom::create();
        room->childTouchMode = part == 1 ? ButtonMediator::kGreetingTouch : ButtonMediator::kClosingTouch;
        stage.scene()->addChild(room);
        room->bubble = BarDialog::create(kind, part);
        room->addChild(room->bubble);
        BarDialog::dialogOverHook = [this](int k, int over) { ends.emplace_back(k, over); };
        BarDialog::mouthHook = [this](int, bool talking) { ++(talking ? mouthSteps : mouthRests); };
    }
    ~Bubble() {
        BarDialog::dialogOverHook = nullptr;
        BarDialog::mouthHook = nullptr;
    }
    BarDialog* bubble() const { return room->bubble; }
    TalkingRoom* room = nullptr;
    std::vector<std::pair<int, int>> ends;
    int mouthSteps = 0, mouthRests = 0;
};

struct Line {
    const char* voice;
    double seconds;
};

}  // namespace

TEST(BarDialog, EveryDialogueSpeaksItsLinesForTheirTimesAndEndsOnce) {
    const struct {
        int kind, part;
        std::vector<Line> lines;
    } dialogues[] = {
        {0, 1, {{"1_1_1.mp3", 5}, {"1_1_2.mp3", 6}}},
        {0, 2, {{"1_2_1.mp3", 5}}},
        {1, 1, {{"2_1_1.mp3", 4.5}, {"2_1_2.mp3", 3}, {"2_1_3.mp3", 4}}},
        {1, 2, {{"2_2_1.mp3", 2}, {"2_2_2.mp3", 5}}},
        {2, 1, {{"3_1_1.mp3", 6}, {"3_1_2.mp3", 3}, {"3_1_3.mp3", 4}}},
        {2, 2, {{"3_2_1.mp3", 3}, {"3_2_2.mp3", 3}}},
        {3, 1, {{"4_1_1.mp3", 4}, {"4_1_2.mp3", 4}, {"4_1_3.mp3", 5}}},
        {3, 2, {{"4_2_1.mp3", 6}}},
        {4, 1, {{"5_1_1.mp3", 5}, {"5_1_2.mp3", 4}, {"5_1_3.mp3", 5}, {"5_1_4.mp3", 5}}},
        {4, 2, {{"5_2_1.mp3", 2}, {"5_2_2.mp3", 3}, {"5_2_3.mp3", 3}}},
        {5, 1, {{"6_1_1.mp3", 4}, {"6_1_2.mp3", 3}}},
        {5, 2, {{"6_2_1.mp3", 4.5}, {"6_2_2.mp3", 4.5}}},
    };
    for (const auto& d : dialogues) {
        SCOPED_TRACE(testing::Message() << d.kind << "/" << d.part);
        Bubble b(d.kind, d.part);
        std::vector<std::pair<std::string, double>> started;  // voice, time
        double endedAt = -1, now = 0;
        while (now < 40 && endedAt < 0) {
            b.stage.frames(1);
            now += 1.0 / 60;
            auto voices = ShellStage::effects();
            if (voices.size() > started.size()) started.emplace_back(voices.back(), now);
            if (!b.ends.empty()) endedAt = now;
        }
        ASSERT_EQ(started.size(), d.lines.size());
        double expected = 0.6;  // from the bubble's creation: the first line follows its rise
        for (size_t i = 0; i < d.lines.size(); ++i) {
            EXPECT_EQ(started[i].first, d.lines[i].voice);
            EXPECT_NEAR(started[i].second, expected, 0.02) << d.lines[i].voice;
            expected += d.lines[i].seconds;
        }
        EXPECT_NEAR(endedAt, expected, 0.02);
        b.stage.advance(10);
        EXPECT_EQ(b.ends, (std::vector<std::pair<int, int>>{{d.kind, d.part - 1}}));
        EXPECT_EQ(b.bubble()->getNum(), static_cast<int>(d.lines.size()));
    }
}

TEST(BarDialog, TapsDuringAFadeInAreIgnoredLaterTapsSkipAtOnce) {
    Bubble b(1, 1);  // three lines
    b.stage.advance(0.6);  // risen: the first line starts fading in
    for (int i = 0; i < 5; ++i) {
        b.stage.tap(Vec2(384, 500));
        b.stage.frames(3);
    }
    EXPECT_EQ(b.bubble()->getNum(), 1);
    b.stage.advance(0.6);
    int stops = ShellStage::count(Kind::StopAllEffects);
    b.stage.tap(Vec2(384, 500));
    EXPECT_EQ(b.bubble()->getNum(), 2);
    EXPECT_EQ(ShellStage::count(Kind::StopAllEffects), stops + 1);  // the previous voice stops
    EXPECT_EQ(ShellStage::effects().back(), "2_1_2.mp3");
    b.stage.advance(0.7);
    b.stage.tap(Vec2(384, 500));
    b.stage.advance(0.7);
    EXPECT_TRUE(b.ends.empty());
    b.stage.tap(Vec2(384, 500));  // the last line has faded in: this tap ends the dialogue
    b.stage.tap(Vec2(384, 500));
    b.stage.advance(6);
    EXPECT_EQ(b.ends, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST(BarDialog, OnlyTheOldLineLeavesAndTheNewOneFadesIn) {
    Bubble b(2, 1);
    Node* lines = b.bubble()->lines;
    ASSERT_NE(lines, nullptr);
    Node* first = lines->getChildByTag(1);
    b.stage.advance(0.6);
    b.stage.advance(0.3);
    EXPECT_TRUE(first->isVisible());
    EXPECT_GT(first->getOpacity(), 0);
    EXPECT_LT(first->getOpacity(), 255);
    b.stage.advance(0.4);
    EXPECT_EQ(b.bubble()->currentLine, first);
    b.stage.tap(Vec2(384, 500));
    b.stage.advance(0.2);
    EXPECT_EQ(lines->getChildByTag(1), nullptr);  // faded out and removed
    EXPECT_TRUE(lines->getChildByTag(2)->isVisible());
}

TEST(BarDialog, SlidesUpFromBelowThenSpeaks) {
    Bubble b(3, 1);
    Node* bubble = b.bubble()->bubble;
    float end = bubble->getPositionY() + 400;
    b.stage.advance(0.3);
    EXPECT_LT(bubble->getPositionY(), end);
    b.stage.advance(0.25);
    EXPECT_TRUE(ShellStage::effects().empty());  // still rising: nothing said yet
    EXPECT_EQ(b.bubble()->getNum(), 0);
    b.stage.advance(0.05);
    EXPECT_FLOAT_EQ(bubble->getPositionY(), end);
    EXPECT_EQ(ShellStage::effects(), std::vector<std::string>{"4_1_1.mp3"});
    EXPECT_EQ(b.bubble()->getNum(), 1);
}

TEST(BarDialog, VolumesChangeOnlyWithSoundOn) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound);
        StartScene::isSound = sound;
        Bubble b(0, 1);
        b.stage.frames(1);
        EXPECT_EQ(ShellStage::count(Kind::MusicVolume), sound ? 1 : 0);
        EXPECT_FLOAT_EQ(ShellStage::audio().getBackgroundMusicVolume(), sound ? 0.5f : 1.0f);
    }
    StartScene::isSound = true;
}

TEST(BarDialog, MouthMovesWhileTheRoomsCharacterSpeaks) {
    // First line of each: the mouth steps every 0.2 s until a second before the line ends.
    const struct {
        int kind, part;
        double line;  // the first line's length, from the voice table
        int steps, rests;
    } cases[] = {
        {0, 1, 5, 20, 1},  // 5 s line: steps for 4 s
        {1, 2, 2, 5, 1},   // 2 s line
        {2, 1, 6, 25, 1},  // 6 s line
        {2, 2, 3, 0, 0},   // the makeup room's closing bubble: the lips stay as painted
        {3, 1, 4, 0, 0},   // dress-up: no mouth
        {5, 1, 4, 0, 0},   // the carriage room times a mouth but moves none
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.part);
        Bubble b(c.kind, c.part);
        b.stage.advance(0.6);  // the first line starts as the bubble arrives
        b.stage.advance(c.line - 0.05);
        EXPECT_EQ(b.mouthSteps, c.steps);
        EXPECT_EQ(b.mouthRests, c.rests);
    }
}

TEST(BarDialog, UnknownDialoguesAreRefused) {
    ShellStage s;
    EXPECT_EQ(BarDialog::create(6, 1), nullptr);
    EXPECT_EQ(BarDialog::create(1, 3), nullptr);
    EXPECT_EQ(BarDialog::lineCount(-1, 1), 0);
}

// ---- the yes/no box ------------------------------------------------------------------------

namespace {

// The box over a room that does nothing by itself: what a room does with "yes" is its own test.
struct Question : ShellStage {
    Question(int house, int kind, qe::Size window = qe::Size(768, 1024)) : ShellStage(window) {
        plainRooms();
        hub(house);
        box = Dailog::create(kind);
        GameScene::gameScene->getParent()->addChild(box, 20);
        stage.advance(1.2);  // dropped in
    }
    Dailog* box = nullptr;
};

}  // namespace

TEST(Dailog, ShadesTheScreenAndSwallowsTouchesWhileAsking) {
    Question q(houseMask, 0);
    EXPECT_EQ(q.box->getChildByName("noclick")->getOpacity(), 122);
    // The hub layer claims every touch it sees; below the box it sees none.
    int reached = 0;
    auto* probe = EventListenerTouchOneByOne::create();
    probe->onTouchBegan = [&](Touch*, Event*) { return ++reached, true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(probe, GameScene::gameScene);
    q.stage.tap(Vec2(100, 900));
    EXPECT_EQ(reached, 0);
    EXPECT_TRUE(q.box->active);
}

// The box stands in the middle of the window at every shape, its buttons either side of the
// middle, and a tap on each still answers.
TEST(Dailog, TheBoxIsCentredInTheWindowAtEveryShape) {
    for (Size window : {Size(768, 1024), Size(1080, 1920), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        Question q(houseMask, 0, window);
        const float s = GameOther::getWindowSmallScale();
        Node* question = q.box->holder->getChildren().front();
        Vec2 centre = ShellStage::at(question);
        EXPECT_NEAR(centre.x, window.width / 2 + 12 * s, 0.5);  // the picture's own 12 right of 384
        EXPECT_NEAR(centre.y, window.height / 2 + 117.5f * s, 0.5);
        Vec2 no = ShellStage::at(q.box->noButton), yes = ShellStage::at(q.box->yesButton);
        EXPECT_NEAR((no.x + yes.x) / 2, window.width / 2 + 20.25f * s, 0.5);
        EXPECT_LT(no.x, window.width / 2);
        EXPECT_GT(yes.x, window.width / 2);
        q.stage.tap(yes);
        EXPECT_FALSE(q.box->active);
    }
}

TEST(Dailog, NoRemovesTheBoxAndChangesNothing) {
    Question q(houseMask, 0);
    Node* shade = q.box->getChildByName("noclick");
    const float top = q.box->holder->getPositionY();
    q.stage.tap(ShellStage::at(q.box->noButton));
    EXPECT_FALSE(q.box->active);
    // The button bounces (0.4 s), then the shade fades (0.4 s) while the box rises (1 s).
    const struct {
        double at;
        bool shaded, risen, gone;
    } steps[] = {{0.2, true, false, false}, {0.38, true, false, false}, {0.6, false, false, false},
                 {1.3, false, false, false}, {1.42, false, true, true}};
    double now = 1.0 / 60;  // the tap's frame
    for (auto s : steps) {
        SCOPED_TRACE(s.at);
        q.stage.advance(s.at - now);
        now = s.at;
        if (s.gone) {
            EXPECT_EQ(GameScene::gameScene->getParent()->getChildrenCount(), 1u);
            continue;
        }
        EXPECT_EQ(shade->getOpacity() == 122, s.shaded);
        EXPECT_EQ(q.box->holder->getPositionY() >= top + 1024, s.risen);
    }
    EXPECT_FALSE(GameOther::isFormSpa);
    EXPECT_EQ(GameScene::_houseIndex, houseMask);
}

// Each box's answers: the switch happens 1.4 s after the tap, once the box has left, and the
// new room is built 0.2 s later.
TEST(Dailog, AnswersSwitchRoomsOnlyOnceTheBoxHasLeft) {
    const struct {
        const char* what;
        int house, kind, closingStarted;
        bool yes;
        int to;
        bool formSpa;
    } cases[] = {
        {"mask room, yes: the workshop", houseMask, 0, 0, true, houseDIY, true},
        {"mask room, no", houseMask, 0, 0, false, houseMask, false},
        {"workshop after its closing, yes: the spa", houseDIY, 1, 1, true, houseMask, false},
        {"workshop after its closing, no", houseDIY, 1, 1, false, houseDIY, false},
        {"workshop before its closing, yes: her goodbye, then the spa's list", houseDIY, 1, 0, true, houseDIY, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameOther::duihua[GameOther::kDiyClosing] = c.closingStarted;
        GameOther::isFormSpa = false;
        Question q(c.house, c.kind);
        q.stage.tap(ShellStage::at(c.yes ? q.box->yesButton : q.box->noButton));
        q.stage.advance(1.3);
        EXPECT_FALSE(GameOther::isFormSpa);
        EXPECT_EQ(GameScene::_houseIndex, c.house);
        q.stage.advance(0.12);  // 1.4 s after the tap
        EXPECT_EQ(GameOther::isFormSpa, c.formSpa);
        EXPECT_EQ(GameScene::_houseIndex, c.to);
        q.stage.advance(0.28);
        EXPECT_EQ(GameMain::gameMainInstance->houseType, c.to);
        EXPECT_EQ(GameScene::gameScene->getParent()->getChildrenCount(), 1u);
    }
}

TEST(Dailog, YesPressedTwiceQuicklyAnswersOnce) {
    // In the DIY room a first yes only marks the closing as started; a second performed answer
    // would switch to the spa.
    GameOther::duihua[GameOther::kDiyClosing] = 0;
    Question q(houseDIY, 1);
    Vec2 yes = ShellStage::at(q.box->yesButton);
    q.stage.tap(yes);
    q.stage.frames(2);
    q.stage.tap(yes);
    q.stage.advance(1.7);
    EXPECT_EQ(GameOther::duihua[GameOther::kDiyClosing], 1);
    EXPECT_TRUE(GameOther::isFormSpa);  // the spa will open on its mask list
    EXPECT_EQ(GameScene::_houseIndex, houseDIY);
    EXPECT_EQ(GameScene::gameScene->getParent()->getChildrenCount(), 1u);
}

