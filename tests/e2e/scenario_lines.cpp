// Scenario lines read and played on a bare stage: the touches `hold` and `path` make, frame by
// frame, what `set` accepts and refuses when the script is read, and what a dump says of the
// kinds of node rooms are judged by.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "GameState.h"
#include "Scenario.h"
#include "StateDump.h"
#include "paint/DrawImageManager.h"
#include "scene/ParticleSystem.h"
#include "scene/RenderTexture.h"
#include "core/Events.h"
#include "harness/Stage.h"
#include "host/Host.h"
#include "base/Log.h"
#include "base/Random.h"
#include "scene/Scene.h"
#include "state/GameData.h"
#include "utils/GameOther.h"

using namespace qe;
using Phase = EventDispatcher::TouchPhase;

namespace {

// One touch event as the scene got it; the frame number lets tests check when it came as well as
// where.
struct Seen {
    Phase phase;
    Vec2 at;
    uint64_t frame;
};

// A stage whose scene records every touch with the frame it arrived in.
class ScenarioStage : public ::testing::Test {
protected:
    void SetUp() override {
        auto* touch = EventListenerTouchOneByOne::create();
        auto note = [this](Phase p, Touch* t) { seen.push_back({p, t->getLocation(), Director::getInstance()->getTotalFrames()}); };
        // Returning true claims the touch, so that its moves and its end are delivered to this
        // listener too.
        touch->onTouchBegan = [note](Touch* t, Event*) { note(Phase::Began, t); return true; };
        touch->onTouchMoved = [note](Touch* t, Event*) { note(Phase::Moved, t); };
        touch->onTouchEnded = [note](Touch* t, Event*) { note(Phase::Ended, t); };
        touch->onTouchCancelled = [note](Touch* t, Event*) { note(Phase::Cancelled, t); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, stage.scene());
    }

    // Parses and runs the text on the fixture's stage, adding to `seen`. A failed ASSERT here
    // leaves only this helper, not the test that called it, so tests check the size of `seen`
    // before indexing it.
    void play(const std::string& text) {
        quiltera::Scenario scenario;
        std::string error;
        ASSERT_TRUE(scenario.parse(text, "s", error)) << error;
        ASSERT_TRUE(scenario.run(stage.frontend(), {}, error)) << error;
    }

    test::Stage stage;
    std::vector<Seen> seen;
};

}  // namespace

TEST_F(ScenarioStage, HoldKeepsTheFingerStillAndDownForThePathThatFollows) {
    // Frames are compared relative to this, so whatever the director counted before the script
    // doesn't matter.
    unsigned start = Director::getInstance()->getTotalFrames();
    play("hold 100 200 0.3\npath 100 200 100 300 400 300 0.5\n");
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].phase, Phase::Began);
    EXPECT_EQ(seen[0].at, Vec2(100, 200));
    // Held 18 frames with no move, then the path goes on with the same touch from where the
    // finger is (no second down, no move on the spot).
    EXPECT_EQ(seen[1].phase, Phase::Moved);
    // 0.3 s at 60 frames a second is 18 still frames, so the path's first move comes on the 19th.
    EXPECT_EQ(seen[1].frame - start, 19u);
    EXPECT_NE(seen[1].at, Vec2(100, 200));
    int downs = 0, ups = 0;
    for (const Seen& s : seen) downs += s.phase == Phase::Began, ups += s.phase == Phase::Ended;
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(seen.back().phase, Phase::Ended);
    EXPECT_EQ(seen.back().at, Vec2(400, 300));
    // The path's 0.5 s adds 30 frames to the 18 of the hold, and the lift comes on the last of
    // them, frame 48.
    EXPECT_EQ(seen.back().frame - start, 18u + 30u);
}

// holdnode finds its node when it is played, presses its centre and keeps the finger there for
// the path that follows; a node that is not there stops the script.
TEST_F(ScenarioStage, HoldNodeHoldsTheNodesCentreAndAMissingNodeStopsTheScript) {
    Node* tray = Node::create();
    tray->setName("tray");
    tray->setPosition(200, 100);
    Node* comb = Node::create();
    comb->setName("comb");
    comb->setContentSize(Size(40, 60));
    comb->setPosition(10, 20);
    tray->addChild(comb);
    stage.scene()->addChild(tray);
    play("holdnode tray/comb 0.3\npath 400 300 500 300 0.5\n");
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].phase, Phase::Began);
    EXPECT_EQ(seen[0].at, Vec2(230, 150));
    int downs = 0;
    for (const Seen& s : seen) downs += s.phase == Phase::Began;
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(seen[1].phase, Phase::Moved);
    EXPECT_EQ(seen[1].at, Vec2(400, 300));  // the held finger moves on to the path's start

    quiltera::Scenario scenario;
    std::string error;
    ASSERT_TRUE(scenario.parse("holdnode tray/brush 0.3\n", "s", error)) << error;
    EXPECT_FALSE(scenario.run(stage.frontend(), {}, error));
    EXPECT_NE(error.find("no node at \"tray/brush\""), std::string::npos) << error;
    for (const char* line : {"holdnode tray/comb", "holdnode 0.3 tray/comb", "holdnode tray/comb -1"})
        EXPECT_FALSE(scenario.parse(line, "s", error)) << line;
}

TEST_F(ScenarioStage, APathMovesAtAnEvenSpeedThroughEveryPoint) {
    // 100 points up, then 300 across: 40 frames, 10 points a frame, the corner at frame 10.
    play("path 0 0 0 100 300 100 0.6667\n");
    std::vector<Vec2> moves;
    for (const Seen& s : seen)
        if (s.phase == Phase::Moved) moves.push_back(s.at);
    // Fatal, because the checks below index into the list.
    ASSERT_EQ(moves.size(), 40u);
    EXPECT_EQ(seen.front().phase, Phase::Began);
    EXPECT_EQ(seen.front().at, Vec2(0, 0));
    // Index 4 is the fifth move, 5 x 10 = 50 points along. Index 19 is the twentieth, 200 points
    // along: 100 up, then 100 across.
    EXPECT_NEAR(moves[4].y, 50, 0.01);
    EXPECT_NEAR(moves[9].y, 100, 0.01);
    EXPECT_NEAR(moves[9].x, 0, 0.01);
    EXPECT_NEAR(moves[19].x, 100, 0.01);
    EXPECT_NEAR(moves.back().x, 300, 0.01);
    // The straight distance stays 10 even around the corner, because the corner falls exactly on a
    // move; a corner between two moves would be cut and give a shorter step.
    for (size_t i = 1; i < moves.size(); ++i) EXPECT_NEAR(moves[i].distance(moves[i - 1]), 10, 0.01) << i;
}

TEST(ScenarioSet, ValuesAreCheckedWhenTheScriptIsRead) {
    struct Case {
        const char* line;
        const char* refusal;  // null: accepted
    } cases[] = {
        {"set GameData.DressIndex 3", nullptr},
        {"set GameOther.macheItems [1,1,0,0,0,0,0,0,0,0,0,0,0,0,1]", nullptr},
        {"set GameOther.spaZamei [1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, true]", nullptr},  // spaces and both flag forms
        {"set GameOther.macheIndexVector [[1,2],[3,4]]", nullptr},
        {"set GameOther.isFormSpa true", nullptr},
        {"set GameData.Dressindex 3", "is not a setting"},
        {"set StartScene.isSound false", "is not a setting"},
        {"set GameData.DressIndex 1.5", "takes a whole number"},
        {"set GameData.DressIndex \"3\"", "takes a whole number"},
        {"set GameData.DressIndex 99999999999", "takes a whole number"},
        {"set GameOther.macheItems [1,1]", "a list of 15 whole numbers"},
        {"set GameOther.macheIndexVector [[1,2,3]]", "pairs"},
        {"set GameOther.isFormSpa 2", "true or false"},
        {"set GameOther.stars 3", "cannot be set"},
        {"set GameOther.isPlay [1", "is not a value"},
        {"set GameOther.isPlay", "takes a name and a value"},
        {"set GameOther.macheIndexVector [[[1,2]]]", "nest at most two lists deep"},
        // Whole numbers are taken as they are written, up to what an int holds, and no further.
        {"set GameData.DressIndex 2147483647", nullptr},
        {"set GameData.DressIndex -2147483648", nullptr},
        {"set GameData.DressIndex 2147483648", "takes a whole number"},
        {"set GameData.DressIndex -2147483649", "takes a whole number"},
        {"set GameData.DressIndex 18446744073709551615", "takes a whole number"},  // would wrap to -1
        {"set GameData.DressIndex 1e3", "takes a whole number"},
        {"set GameOther.macheItems [1,1,0,0,0,0,0,0,0,0,0,0,0,0,18446744073709551615]", "a list of 15 whole numbers"},
        {"set GameOther.macheIndexVector [[1,4294967296]]", "pairs"},
        {"set GameOther.jiejingPosx -5720.5", nullptr},
        {"set GameOther.jiejingPosx 1e39", "takes a number"},  // past the float range
    };
    // Nesting far past any setting's shape is refused before the JSON reader recurses into it.
    const std::string deep = "set GameOther.macheIndexVector " + std::string(200000, '[') + std::string(200000, ']');
    {
        quiltera::Scenario scenario;
        std::string error;
        EXPECT_FALSE(scenario.parse(deep, "s", error));
    }
    for (const Case& c : cases) {
        quiltera::Scenario scenario;
        std::string error;
        bool ok = scenario.parse(c.line, "s", error);
        if (!c.refusal) {
            EXPECT_TRUE(ok) << c.line << ": " << error;
        } else {
            EXPECT_FALSE(ok) << c.line;
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.line << ": " << error;
            EXPECT_EQ(error.rfind("s:1: ", 0), 0u) << error;
        }
    }
}

TEST_F(ScenarioStage, SetChangesWhatTheDumpShows) {
    // macheItems is static and GameData is a single shared instance, so both outlive the fixture
    // and are put back at the end for later tests.
    auto saved = GameOther::macheItems;
    play("set GameData.DressIndex 3\nset GameOther.macheItems [1,1,0,0,0,0,0,0,0,0,0,0,0,0,1]\n");
    nlohmann::json state = quiltera::gameState();
    EXPECT_EQ(state["GameData"]["DressIndex"], 3);
    EXPECT_EQ(state["GameOther"]["macheItems"][1], 1);
    EXPECT_EQ(state["GameOther"]["macheItems"][14], 1);
    // Asks the game object itself, so a value that showed only in the dump would not pass.
    EXPECT_EQ(GameData::getInstance()->getDressIndex(), 3);
    GameData::getInstance()->setDressIndex(0);
    GameOther::macheItems = saved;
}

TEST(ScenarioLimits, TimesTheClockCannotPlayAndUnknownHostCallbacksAreRefused) {
    // 86400 seconds, one day, is the longest time taken, so 86401 is refused. A path needs whole
    // points and then its seconds: "1 2 3 4" leaves three coordinates and "1 2 3 4 5 1" leaves
    // five, so both end in half a point.
    for (const char* line : {"wait 1e9", "wait 86401", "drag 0 0 1 1 1e9", "hold 1 1 1e9", "path 0 0 1 1 1e9",
                             "host bogus", "path 1 2 3 4", "path 1 2 3 4 5 1", "hold 1 2"}) {
        quiltera::Scenario scenario;
        std::string error;
        EXPECT_FALSE(scenario.parse(line, "s", error)) << line;
    }
    quiltera::Scenario scenario;
    std::string error;
    EXPECT_TRUE(scenario.parse("wait 86400\nhost banner\nhost adclosed\nhost adfailed\n", "s", error)) << error;
}

TEST(ScenarioNumbers, WhatReadsAsANumberIsTakenClampedToTheFloatRange) {
    // 1e39 is past the largest float and -1e400 past even a double; both are held at the float
    // limit with their sign. At the other end -1e-50 shrinks to zero, while 1e-38 is still kept.
    const float most = std::numeric_limits<float>::max();
    struct Case {
        const char* line;
        float x;
    } taken[] = {
        {"tap 1e-38 5", 1e-38f}, {"tap -1e-50 5", -0.0f}, {"tap 1e39 5", most},
        {"tap -1e400 5", -most}, {"tap 0x10 5", 16.0f},   {"tap 12.5 5", 12.5f},
    };
    for (const Case& c : taken) {
        quiltera::Scenario scenario;
        std::string error;
        ASSERT_TRUE(scenario.parse(c.line, "s", error)) << c.line << ": " << error;
        // Zero and minus zero compare equal, so the -1e-50 case checks the size and not the sign.
        EXPECT_EQ(scenario.steps()[0].numbers[0], c.x) << c.line;
    }
    // Words such as nan and inf are no numbers here, and nothing may trail a number, as in "1e" or
    // "5x". "wait 1e39" does read as a number but is far past the longest time.
    for (const char* line : {"tap nan 5", "tap inf 5", "tap -infinity 5", "tap 1e 5", "tap 5x 5", "wait 1e39"}) {
        quiltera::Scenario scenario;
        std::string error;
        EXPECT_FALSE(scenario.parse(line, "s", error)) << line;
    }
}

TEST(ScenarioNumbers, ASeedIsAWholeNumberReadAsOneAndRangeChecked) {
    struct Case {
        const char* line;
        long long seed;  // -1: refused
    } cases[] = {
        {"seed 0", 0},           {"seed 4294967295", 4294967295LL}, {"seed 007", 7},
        {"seed 4294967296", -1}, {"seed -1", -1},                   {"seed 1.5", -1},
        {"seed 1e3", -1},        {"seed 0x10", -1},                 {"seed 99999999999999999999", -1},
        {"seed  ", -1},          {"seed 1 2", -1},                  {"seed +-1", -1},
    };
    for (const Case& c : cases) {
        quiltera::Scenario scenario;
        std::string error;
        bool ok = scenario.parse(c.line, "s", error);
        EXPECT_EQ(ok, c.seed >= 0) << c.line << ": " << error;
        if (ok) {
            EXPECT_EQ(scenario.steps()[0].whole, static_cast<uint64_t>(c.seed)) << c.line;
        }
    }
}

TEST_F(ScenarioStage, TheLargestSeedSeedsTheGeneratorWithThatNumber) {
    play("seed 4294967295\n");
    int played[8];
    for (int& v : played) v = Random::intIn(0, 1 << 30);
    Random::seed(4294967295u);
    for (int v : played) EXPECT_EQ(v, Random::intIn(0, 1 << 30));
}

TEST(DumpDetails, ParticlesRenderTexturesAndThePaintManagerSayWhatTheyAreDoing) {
    test::Stage stage;
    ParticleDescription description;
    description.maxParticles = 4;
    description.life = 1;
    auto* particles = ParticleSystem::createWithDescription(description);
    particles->setName("sparks");
    stage.scene()->addChild(particles);
    auto* canvas = RenderTexture::create(64, 32);
    canvas->setName("canvas");
    stage.scene()->addChild(canvas);
    auto* paint = DrawImageManager::create();
    paint->setName("paint");
    paint->setDrawType(DRAWTYPE_CLEAR);
    stage.scene()->addChild(paint);
    stage.frames(1);

    // A snapshot: it won't show later changes, which is why the stopped particles are dumped
    // afresh below.
    nlohmann::json tree = quiltera::dumpTree(stage.scene());
    // Looks among the scene's direct children only. An unknown name gives a null value, on which
    // get<bool>() throws and so fails the test.
    auto node = [&](const std::string& name) {
        for (const auto& child : tree["children"])
            if (child["name"] == name) return child;
        return nlohmann::json();
    };
    EXPECT_TRUE(node("sparks")["active"].get<bool>());
    particles->stopSystem();
    EXPECT_FALSE(quiltera::dumpTree(particles)["active"].get<bool>());
    EXPECT_EQ(node("canvas")["textureSize"], nlohmann::json({64, 32}));
    EXPECT_EQ(node("paint")["paint"]["mode"], "clear");
    EXPECT_EQ(node("paint")["paint"]["queue"], 0);
    EXPECT_FALSE(node("paint")["paint"]["target"].get<bool>());
    // With no target, the key is left out altogether.
    EXPECT_FALSE(node("paint").contains("picture"));
}

TEST(DumpText, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    // U+FFFD, the replacement character, written as its three UTF-8 bytes.
    const std::string bad = "\xEF\xBF\xBD";
    // Each bad byte gets its own replacement, not each bad sequence: the three bytes of a
    // surrogate give three. A good byte after a bad one is kept, like the "z" after \xD8.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xB8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xB8"},
        {"a\xD8z", "a" + bad + "z"},                     // a lead byte with no continuation
        {"\xC0\xAF", bad + bad},                         // overlong '/'
        {"\xED\xA0\x80", bad + bad + bad},              // a surrogate
        {"\xF4\x90\x80\x80", bad + bad + bad + bad},   // past U+10FFFF
        {"end\xE2\x82", "end" + bad + bad},              // cut short
        {"\x80\xBF", bad + bad},                         // stray continuations
    };
    for (const Case& c : cases) EXPECT_EQ(quiltera::validUtf8(c.in), c.out) << c.in;
}

TEST(DumpText, AHostLogLineThatIsNotUtf8IsWrittenCleaned) {
    test::Stage stage;
    // Empties the log first, so a line left by an earlier test can't satisfy the search below.
    Log::clear();
    // Fired straight at the host, because a script's `host` line refuses names it doesn't know.
    qe::Host::fire("banner\xD8");
    stage.frames(1);  // callbacks arrive on the next frame
    nlohmann::json dump = quiltera::buildDump({});
    std::string text;
    // The JSON library throws when it writes a string that is not valid UTF-8, so the log line
    // must be cleaned before it gets here.
    ASSERT_NO_THROW(text = dump.dump());
    bool seen = false;
    for (const auto& line : dump["log"]) seen |= line.get<std::string>().find("banner\xEF\xBF\xBD") != std::string::npos;
    EXPECT_TRUE(seen) << text;
}
