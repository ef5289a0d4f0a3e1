// The sound service's looping-effect lists and the particle layer's records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio/RecordingAudio.h"
#include "base/FileUtils.h"
#include "harness/Stage.h"
#include "mediators/GameEffectLayer.h"
#include "mediators/GameSoundManager.h"

using namespace qe;

namespace {
RecordingAudioEngine& recorder() {
    AudioEngine::getInstance();
    return *RecordingAudioEngine::current();
}
}  // namespace

TEST(GameSoundManager, LoopListsStayParallelAndHoldEachNameOnce) {
    AudioEngine::destroyInstance();
    GameSoundManager* sound = GameSoundManager::getInstance();
    sound->playLoopEffect("water.mp3");
    sound->playLoopEffect("water.mp3");
    sound->playLoopEffect("brush.mp3");
    ASSERT_EQ(sound->getLoopNames(), (std::vector<std::string>{"water.mp3", "brush.mp3"}));
    ASSERT_EQ(sound->getLoopIds().size(), 2u);
    EXPECT_EQ(recorder().effects().size(), 2u);
    unsigned brush = sound->getLoopIds()[1];

    sound->stopLoopEffect("nothing.mp3");  // not looping: nothing happens
    EXPECT_EQ(sound->getLoopNames().size(), 2u);
    sound->stopLoopEffect("water.mp3");
    EXPECT_EQ(sound->getLoopNames(), (std::vector<std::string>{"brush.mp3"}));
    EXPECT_EQ(sound->getLoopIds(), (std::vector<unsigned>{brush}));
    EXPECT_EQ(recorder().effects().size(), 1u);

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
    auto dir = std::filesystem::temp_directory_path() / "qt_effects";
    std::filesystem::create_directories(dir);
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
    Node key;
    Node* parent = Node::create();
    stage.scene()->addChild(parent);
    layer->addParticleSystemQuad("spark.plist", &key, Vec2(10, 20), nullptr, true, 30);
    layer->addParticleSystemQuad("spark.plist", &key, Vec2(0, 0), parent, false, 0);
    ASSERT_EQ(layer->getParticles().size(), 2u);
    ParticleSystem* first = layer->getParticles()[0].system;
    ParticleSystem* second = layer->getParticles()[1].system;
    float small = 1080.0f / 768;
    EXPECT_EQ(first->getParent(), layer);
    EXPECT_EQ(first->getLocalZOrder(), -1);
    EXPECT_EQ(second->getParent(), parent);
    EXPECT_FLOAT_EQ(first->getScaleX(), -small);
    EXPECT_FLOAT_EQ(first->getScaleY(), small);
    EXPECT_FLOAT_EQ(first->getRotation(), 30);
    EXPECT_FLOAT_EQ(first->getStartSize(), 30 / small);
    EXPECT_FLOAT_EQ(first->getStartSizeVar(), 6 / small);

    layer->moveParticleSystemQuad(&key, Vec2(50, 60));
    EXPECT_EQ(first->getPosition(), Vec2(50, 60));
    EXPECT_EQ(second->getPosition(), Vec2(0, 0));

    first->stopSystem();  // the first is no longer active: the next one with this key is stopped
    layer->removeParticleSystemQuad(&key);
    ASSERT_EQ(layer->getParticles().size(), 1u);
    EXPECT_EQ(layer->getParticles()[0].system.get(), first);
    EXPECT_FALSE(second->isActive());
    GameEffectLayer::resetInstance();
}
