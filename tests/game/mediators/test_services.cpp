// The sound service's looping-effect lists and the particle layer's records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio/RecordingAudio.h"
#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "mediators/GameEffectLayer.h"
#include "mediators/GameReaderManager.h"
#include "mediators/GameSoundManager.h"

using namespace qe;

namespace {
// Checks three services through what they leave behind: sound calls in a recording audio engine,
// particle records in the effect layer, and the scale and position of loaded layouts. The services
// are reached through shared instances or static calls, so the tests renew the audio engine or the
// effect layer before using it. The helper here asks for the engine first, so that one exists
// before its recorder is read. The other two subjects get small asset files written to a scratch
// folder, which must become the search root before anything is loaded.
RecordingAudioEngine& recorder() {
    AudioEngine::getInstance();
    return *RecordingAudioEngine::current();
}
}  // namespace

// Entry i of the name list and entry i of the id list describe the same loop, so both must grow
// and shrink together. Starting a name that already loops adds nothing, which is why three calls
// leave two running effects.
TEST(GameSoundManager, LoopListsStayParallelAndHoldEachNameOnce) {
    // Only the engine is renewed. The exact name check below also needs the sound manager to hold
    // no loops from before.
    AudioEngine::destroyInstance();
    GameSoundManager* sound = GameSoundManager::getInstance();
    sound->playLoopEffect("water.mp3");
    sound->playLoopEffect("water.mp3");
    sound->playLoopEffect("brush.mp3");
    ASSERT_EQ(sound->getLoopNames(), (std::vector<std::string>{"water.mp3", "brush.mp3"}));
    ASSERT_EQ(sound->getLoopIds().size(), 2u);
    EXPECT_EQ(recorder().effects().size(), 2u);
    // The id is kept before water.mp3 is removed. If the wrong entry left the id list, brush.mp3
    // would be paired with the id of the stopped effect, and the name list alone would not show
    // it.
    unsigned brush = sound->getLoopIds()[1];

    sound->stopLoopEffect("nothing.mp3");  // not looping: nothing happens
    EXPECT_EQ(sound->getLoopNames().size(), 2u);
    sound->stopLoopEffect("water.mp3");
    EXPECT_EQ(sound->getLoopNames(), (std::vector<std::string>{"brush.mp3"}));
    EXPECT_EQ(sound->getLoopIds(), (std::vector<unsigned>{brush}));
    EXPECT_EQ(recorder().effects().size(), 1u);

    // Both lists have to be emptied along with the engine. A name left behind would make the next
    // start look like a duplicate, and the loop would stay silent.
    sound->stopAllEffect();
    EXPECT_TRUE(sound->getLoopNames().empty());
    EXPECT_TRUE(recorder().effects().empty());
    sound->playLoopEffect("brush.mp3");  // the lists were emptied: it starts again
    EXPECT_EQ(sound->getLoopNames().size(), 1u);
    const auto& last = recorder().calls().back();
    EXPECT_EQ(last.kind, AudioCall::Kind::PlayEffect);
    EXPECT_TRUE(last.loop);
    EXPECT_EQ(last.file, "brush.mp3");
}

TEST(GameSoundManager, MusicLoopsAndBackgroundPausesEverything) {
    AudioEngine::destroyInstance();
    GameSoundManager* sound = GameSoundManager::getInstance();
    sound->playBgSound("select.mp3");
    // One effect must be playing before the pause, or the loops over the effects below would have
    // nothing to check.
    sound->playEffect("jump.mp3");
    EXPECT_EQ(recorder().music().file, "select.mp3");
    EXPECT_TRUE(recorder().music().loop);
    sound->DidEnterBackground();
    EXPECT_TRUE(recorder().music().paused);
    for (const auto& [id, effect] : recorder().effects()) EXPECT_TRUE(effect.paused);
    sound->WillEnterForeground();
    EXPECT_FALSE(recorder().music().paused);
    for (const auto& [id, effect] : recorder().effects()) EXPECT_FALSE(effect.paused);
}

TEST(GameEffectLayer, RecordsFollowKeysAndStopTheFirstActiveEmitter) {
    test::Stage stage(Size(1080, 1920));
    std::filesystem::path dir = test::scratchFolder("qt_effects");
    // A duration of -1 keeps the emitter running until it is told to stop, so its active state
    // changes only through the calls made in this test. The start size of 30 and variance of 6 are
    // the inputs for the size checks.
    std::ofstream(dir / "spark.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>duration</key><real>-1</real><key>maxParticles</key><integer>20</integer>
<key>particleLifespan</key><real>0.5</real><key>startParticleSize</key><real>30</real>
<key>startParticleSizeVariance</key><real>6</real><key>emitterType</key><integer>0</integer>
</dict></plist>)";
    FileUtils::setSearchRoot(dir.string());

    GameEffectLayer::resetInstance();
    GameEffectLayer* layer = GameEffectLayer::getInstance();
    EXPECT_EQ(GameEffectLayer::getInstance(), layer);
    stage.scene()->addChild(layer);
    // The key is never added to the scene. Its address alone links the records to it, and two
    // records may share one key.
    Node key;
    Node* parent = Node::create();
    stage.scene()->addChild(parent);
    // With no parent the system goes into the layer itself, at order -1. The flag mirrors it
    // through a negative x scale, and the last value is its rotation.
    layer->addParticleSystemQuad("spark.plist", &key, Vec2(10, 20), nullptr, true, 30);
    layer->addParticleSystemQuad("spark.plist", &key, Vec2(0, 0), parent, false, 0);
    ASSERT_EQ(layer->getParticles().size(), 2u);
    ParticleSystem* first = layer->getParticles()[0].system;
    ParticleSystem* second = layer->getParticles()[1].system;
    // The smaller of 1080 / 768 = 1.40625 and 1920 / 1024 = 1.875.
    float small = 1080.0f / 768;
    EXPECT_EQ(first->getParent(), layer);
    EXPECT_EQ(first->getLocalZOrder(), -1);
    EXPECT_EQ(second->getParent(), parent);
    EXPECT_FLOAT_EQ(first->getScaleX(), -small);
    EXPECT_FLOAT_EQ(first->getScaleY(), small);
    EXPECT_FLOAT_EQ(first->getRotation(), 30);
    // The node is scaled up by 1.40625, so the particle size is divided by the same factor: 30
    // becomes about 21.33 and the two cancel out.
    EXPECT_FLOAT_EQ(first->getStartSize(), 30 / small);
    EXPECT_FLOAT_EQ(first->getStartSizeVar(), 6 / small);

    // Both records carry this key, but only the first one found is moved.
    layer->moveParticleSystemQuad(&key, Vec2(50, 60));
    EXPECT_EQ(first->getPosition(), Vec2(50, 60));
    EXPECT_EQ(second->getPosition(), Vec2(0, 0));

    first->stopSystem();  // the first is no longer active: the next one with this key is stopped
    layer->removeParticleSystemQuad(&key);
    // The record that goes is the one whose emitter was stopped by this call. The first one was
    // already inactive, so it is passed over and keeps its record.
    ASSERT_EQ(layer->getParticles().size(), 1u);
    EXPECT_EQ(layer->getParticles()[0].system.get(), first);
    EXPECT_FALSE(second->isActive());
    GameEffectLayer::resetInstance();
}

TEST(GameReaderManager, ScaleModesAndPlacementsOnThreeFourNineSixteenAndFourThree) {
    // Per window: width / 768, height / 1024, the smaller and the larger, and where the
    // placements put a layout fitted at the smaller scale.
    struct Window {
        Size size;
        float ws, hs, small, big;
        Vec2 bottom, bottomRight, rightCenter, leftCenter;
    };
    // At 1080 x 1920 the layout fitted at 1.40625 measures 1080 x 1440. Its centre is at (540,
    // 720) when it rests on the bottom, and the 480 left over in height puts a side placement at y
    // = 240. At 2048 x 1536 it measures 1152 x 1536, so the right-hand placements start at x =
    // 896.
    const Window windows[] = {
        {Size(768, 1024), 1, 1, 1, 1, {384, 512}, {0, 0}, {0, 0}, {0, 0}},
        {Size(1080, 1920), 1.40625f, 1.875f, 1.40625f, 1.875f, {540, 720}, {0, 0}, {0, 240}, {0, 240}},
        {Size(2048, 1536), 2.6666667f, 1.5f, 1.5f, 2.6666667f, {1024, 768}, {896, 0}, {896, 0}, {0, 0}},
    };
    std::filesystem::path dir = test::scratchFolder("qt_reader");
    // The layout has the 768 x 1024 size that the scales are measured against, so a scaled copy
    // can be compared with the window directly.
    std::ofstream(dir / "screen.csb") << R"({"root": {"name": "screen", "size": [768, 1024],
        "children": [{"name": "child"}]}})";
    for (const Window& win : windows) {
        const Size window = win.size;
        SCOPED_TRACE(window.height);
        test::Stage stage(window);
        FileUtils::setSearchRoot(dir.string());
        const float W = window.width, H = window.height;
        const float ws = win.ws, hs = win.hs, small = win.small, big = win.big;
        struct Mode { int mode; float sx, sy; };
        // Mode 0 takes the smaller scale, 1 the larger, 2 the width's, 3 the height's, and 4 each
        // axis its own. A number outside these, here 9, leaves the layout unscaled.
        for (Mode m : {Mode{0, small, small}, Mode{1, big, big}, Mode{2, ws, ws}, Mode{3, hs, hs}, Mode{4, ws, hs},
                       Mode{9, 1, 1}}) {
            Node* n = GameReaderManager::getNodeReaderFile("screen.csb", "none", m.mode);
            EXPECT_FLOAT_EQ(n->getScaleX(), m.sx) << m.mode;
            EXPECT_FLOAT_EQ(n->getScaleY(), m.sy) << m.mode;
        }
        // Mode 4, centred, covers the window exactly.
        Node* full = GameReaderManager::getNodeReaderFile("screen.csb", "center", 4);
        stage.scene()->addChild(full);
        Rect r = full->getBoundingBox();
        EXPECT_NEAR(r.getMinX(), 0, 1e-3);
        EXPECT_NEAR(r.getMinY(), 0, 1e-3);
        EXPECT_NEAR(r.getMaxX(), W, 1e-3);
        EXPECT_NEAR(r.getMaxY(), H, 1e-3);

        struct Place { const char* where; Vec2 anchor; Vec2 position; };
        const Place places[] = {
            {"center", {0.5f, 0.5f}, {W / 2, H / 2}},
            {"bottom", {0.5f, 0.5f}, win.bottom},
            {"bottom_left", {0, 0}, {0, 0}},
            {"bottom_right", {0, 0}, win.bottomRight},
            {"right_center", {0, 0}, win.rightCenter},
            {"left_center", {0, 0}, win.leftCenter},
            {"elsewhere", {0, 0}, {0, 0}},
        };
        // The two middle placements anchor the layout at its centre, while the others anchor it at
        // its lower left corner. An unknown placement ends up at the origin, like bottom_left.
        for (const Place& p : places) {
            Node* n = GameReaderManager::getNodeReaderFile("screen.csb", p.where, 0);
            EXPECT_EQ(n->getAnchorPoint(), p.anchor) << p.where;
            EXPECT_NEAR(n->getPositionX(), p.position.x, 1e-3) << p.where;
            EXPECT_NEAR(n->getPositionY(), p.position.y, 1e-3) << p.where;
        }
        Node* loaded = GameReaderManager::getNodeReaderFile("screen.csb", "center", 0);
        EXPECT_NE(GameReaderManager::getNodeFromParent(loaded, "child"), nullptr);
        EXPECT_EQ(GameReaderManager::getNodeFromParent(nullptr, "child"), nullptr);
        EXPECT_EQ(GameReaderManager::getSpriteFromParent(loaded, "child"), nullptr);  // not a sprite
        // A layout that cannot be found gives an empty node and not null, so the caller can still
        // place it in a scene.
        Node* missing = GameReaderManager::getNodeReaderFile("nothing.csb", "center", 0);
        ASSERT_NE(missing, nullptr);
        EXPECT_EQ(missing->getChildrenCount(), 0u);
    }
}
