// The recording audio back-end: the calls it keeps, the state they leave, the process instance.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/RecordingAudio.h"

using namespace qe;
using Kind = AudioCall::Kind;

namespace {

// Strips the log down to its order of kinds, so a whole sequence can be compared in one assertion
// and its arguments checked apart.
std::vector<Kind> kinds(const RecordingAudioEngine& a) {
    std::vector<Kind> out;
    for (const AudioCall& c : a.calls()) out.push_back(c.kind);
    return out;
}

}  // namespace

// Nine calls go in and seven come out: the two queries in the middle leave no entry, so the
// indexes used below count recorded calls only.
TEST(RecordingAudio, KeepsEveryCallInOrderWithItsArguments) {
    RecordingAudioEngine a;
    a.preloadEffect("tap.mp3");
    a.playBackgroundMusic("bg.mp3", true);
    AudioId id = a.playEffect("water.mp3", true, 1.5f, -0.25f, 0.5f);
    a.pauseEffect(id);
    a.isBackgroundMusicPlaying();  // queries are not calls
    a.getEffectsVolume();
    a.setEffectsVolume(0.1f);
    a.stopEffect(id);
    a.stopAllEffects();
    EXPECT_EQ(kinds(a), (std::vector<Kind>{Kind::PreloadEffect, Kind::PlayMusic, Kind::PlayEffect,
                                           Kind::PauseEffect, Kind::EffectsVolume, Kind::StopEffect,
                                           Kind::StopAllEffects}));
    // Entry 2 follows the preload and the music. Entries 3 and 5 are the pause and the stop; the
    // volume change sits between them.
    const AudioCall& play = a.calls()[2];
    EXPECT_EQ(play.file, "water.mp3");
    EXPECT_TRUE(play.loop);
    EXPECT_FLOAT_EQ(play.pitch, 1.5f);
    EXPECT_FLOAT_EQ(play.pan, -0.25f);
    EXPECT_FLOAT_EQ(play.gain, 0.5f);
    // The entry holds the id that was handed back to the caller, so a later pause or stop in the
    // log can be matched to its play.
    EXPECT_EQ(play.id, id);
    EXPECT_EQ(a.calls()[3].id, id);
    EXPECT_EQ(a.calls()[5].id, id);

    a.clearCalls();
    EXPECT_TRUE(a.calls().empty());
}

// Each kind writes its own set of fields. The quotes inside the file name must come out escaped,
// whole floats keep their ".0", and 0.1f prints as 0.1 and not with the extra digits it gains as a
// double.
TEST(RecordingAudio, RendersEachCallAsJsonWithOnlyItsFields) {
    RecordingAudioEngine a;
    a.playBackgroundMusic("bg \"one\".mp3", false);
    a.playEffect("tap.mp3", false, 1.0f, 0.0f, 1.0f);
    // No effect 7 was ever started, yet the call is logged: the log keeps what was asked, whether
    // or not it had an effect.
    a.resumeEffect(7);
    a.setBackgroundMusicVolume(0.1f);
    a.stopBackgroundMusic();
    a.unloadEffect("tap.mp3");
    const char* expected[] = {
        R"({"call":"playBackgroundMusic","file":"bg \"one\".mp3","loop":false})",
        R"({"call":"playEffect","file":"tap.mp3","loop":false,"pitch":1.0,"pan":0.0,"gain":1.0,"id":1})",
        R"({"call":"resumeEffect","id":7})",
        R"({"call":"setBackgroundMusicVolume","volume":0.1})",
        R"({"call":"stopBackgroundMusic"})",
        R"({"call":"unloadEffect","file":"tap.mp3"})",
    };
    // The loop runs over the recorded calls and indexes the expected strings with the same
    // counter, so the counts must agree first.
    ASSERT_EQ(a.calls().size(), std::size(expected));
    std::string all = "[";
    for (size_t i = 0; i < a.calls().size(); ++i) {
        EXPECT_EQ(a.calls()[i].toJson(), expected[i]) << i;
        // A comma goes before every element except the first, which rebuilds the exact array text
        // that callsJson must give.
        all += (i ? "," : "") + std::string(expected[i]);
    }
    EXPECT_EQ(a.callsJson(), all + "]");
    EXPECT_EQ(RecordingAudioEngine().callsJson(), "[]");
}

// Walks one engine through its music states in order, each block starting from where the last one
// ended. Playing means there is a track and it is not paused.
TEST(RecordingAudio, MusicPlaysPausesResumesAndIsReplaced) {
    RecordingAudioEngine a;
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.pauseBackgroundMusic();  // nothing to pause: stays silent, not "paused"
    EXPECT_FALSE(a.music().paused);

    a.playBackgroundMusic("map.mp3", true);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(a.music().file, "map.mp3");
    EXPECT_TRUE(a.music().loop);

    a.pauseBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_TRUE(a.music().paused);

    // A new track while paused starts playing: it replaces the paused one.
    a.playBackgroundMusic("spa.mp3", false);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    EXPECT_EQ(a.music().file, "spa.mp3");
    EXPECT_FALSE(a.music().loop);

    a.pauseBackgroundMusic();
    a.resumeBackgroundMusic();
    EXPECT_TRUE(a.isBackgroundMusicPlaying());

    // Stopping forgets the track, unlike pausing, which is why the resume after it has nothing to
    // start.
    a.stopBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_TRUE(a.music().file.empty());
    a.resumeBackgroundMusic();  // nothing to resume after a stop
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
}

// An effect stays in the list from play until it is stopped, even one that does not loop, since
// the recorder has no sound that could end. Looking up an id that is gone gives null.
TEST(RecordingAudio, EffectIdsStopPauseAndResume) {
    RecordingAudioEngine a;
    AudioId loop1 = a.playEffect("water.mp3", true, 1, 0, 1);
    AudioId once = a.playEffect("tap.mp3", false, 1, 0, 1);
    AudioId loop2 = a.playEffect("water.mp3", true, 1, 0, 1);
    // 0 is kept for "no effect", so a real effect must not receive it.
    EXPECT_NE(loop1, 0u);
    EXPECT_LT(loop1, once);
    EXPECT_LT(once, loop2);  // the same file twice is two effects
    EXPECT_EQ(a.effects().size(), 3u);
    // The pointer is dereferenced on the next lines, so a null has to end the test here.
    ASSERT_NE(a.effect(loop2), nullptr);
    EXPECT_TRUE(a.effect(loop2)->loop);
    EXPECT_FALSE(a.effect(once)->loop);

    a.stopEffect(loop1);
    EXPECT_EQ(a.effect(loop1), nullptr);
    EXPECT_NE(a.effect(loop2), nullptr);
    a.stopEffect(loop1);  // stopping twice, an unknown id or 0 changes nothing
    a.stopEffect(999);
    a.stopEffect(0);
    a.pauseEffect(999);
    // Three were started and one stopped; the four calls on dead or unknown ids took nothing more
    // away.
    EXPECT_EQ(a.effects().size(), 2u);

    a.pauseEffect(once);
    // Pausing by id touches that effect alone, while the calls for all effects below reach both.
    EXPECT_TRUE(a.effect(once)->paused);
    EXPECT_FALSE(a.effect(loop2)->paused);
    a.resumeEffect(once);
    EXPECT_FALSE(a.effect(once)->paused);

    a.pauseAllEffects();
    EXPECT_TRUE(a.effect(once)->paused);
    EXPECT_TRUE(a.effect(loop2)->paused);
    a.resumeAllEffects();
    EXPECT_FALSE(a.effect(once)->paused);
    EXPECT_FALSE(a.effect(loop2)->paused);

    a.stopAllEffects();
    EXPECT_TRUE(a.effects().empty());
    // Ids are never reused, so a stale id cannot reach a newer effect.
    EXPECT_GT(a.playEffect("tap.mp3", false, 1, 0, 1), loop2);
}

// Follows the calls an app makes when it is sent to the background and brought back: pause the
// music and all effects, then resume both. One effect is already paused by its id beforehand.
TEST(RecordingAudio, BackgroundAndForegroundLeaveEverythingAsItWas) {
    RecordingAudioEngine a;
    a.playBackgroundMusic("bg.mp3", true);
    AudioId paused = a.playEffect("a.mp3", true, 1, 0, 1);
    AudioId running = a.playEffect("b.mp3", true, 1, 0, 1);
    a.pauseEffect(paused);
    a.pauseBackgroundMusic();
    a.pauseAllEffects();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    EXPECT_TRUE(a.effect(running)->paused);
    a.resumeBackgroundMusic();
    a.resumeAllEffects();
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    EXPECT_FALSE(a.effect(running)->paused);
    // Resuming goes on with the same track; no new play call is needed.
    EXPECT_EQ(a.music().file, "bg.mp3");
}

// The getters give the clamped value while the log keeps the request: asking for 3.0 leaves a
// volume of 1.0 and an entry that says 3.0. NaN ends as silence.
TEST(RecordingAudio, VolumesAreClampedButRecordedAsAsked) {
    struct Case { float asked, kept; } cases[] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f},
                                                  {-0.5f, 0.0f}, {3.0f, 1.0f}, {NAN, 0.0f}};
    for (const Case& c : cases) {
        // A new engine for each value, so that entry 0 is this round's music volume.
        RecordingAudioEngine a;
        a.setBackgroundMusicVolume(c.asked);
        a.setEffectsVolume(c.asked);
        EXPECT_FLOAT_EQ(a.getBackgroundMusicVolume(), c.kept) << c.asked;
        EXPECT_FLOAT_EQ(a.getEffectsVolume(), c.kept) << c.asked;
        // NaN is not equal even to itself, so the comparison would fail for a value that was
        // recorded correctly.
        if (!std::isnan(c.asked)) {
            EXPECT_FLOAT_EQ(a.calls()[0].volume, c.asked);
        }
    }
    RecordingAudioEngine fresh;
    EXPECT_FLOAT_EQ(fresh.getBackgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(fresh.getEffectsVolume(), 1.0f);
}

// The state is what the calls have left behind, not the calls themselves: music is null until a
// track plays, the effects are a list that may be empty, and the two volumes are independent.
TEST(RecordingAudio, StateJsonShowsMusicEffectsAndVolumes) {
    RecordingAudioEngine a;
    EXPECT_EQ(a.stateJson(), R"({"music":null,"effects":[],"musicVolume":1.0,"effectsVolume":1.0})");
    a.playBackgroundMusic("bg.mp3", true);
    a.pauseBackgroundMusic();
    AudioId id = a.playEffect("a.mp3", true, 1, 0, 1);
    a.pauseEffect(id);
    a.setEffectsVolume(0.5f);
    // Three adjacent raw strings that the compiler joins into one. The id is 1 because this is the
    // engine's first effect.
    EXPECT_EQ(a.stateJson(),
              R"({"music":{"file":"bg.mp3","loop":true,"paused":true},)"
              R"("effects":[{"id":1,"file":"a.mp3","loop":true,"paused":true}],)"
              R"("musicVolume":1.0,"effectsVolume":0.5})");
}

// Works on the one instance shared by the whole process, so it depends on being its first user:
// reading entry 0 assumes nothing else has played through that instance before.
TEST(AudioEngineInstance, DefaultsToARecorderAndSwaps) {
    AudioEngine* first = AudioEngine::getInstance();
    EXPECT_STREQ(first->backendName(), "recording");
    ASSERT_EQ(RecordingAudioEngine::current(), first);
    first->playEffect("a.mp3");  // the defaults: once, pitch 1, pan 0, gain 1
    // A reference into the first recorder's log, so it is read before the instance is replaced.
    const AudioCall& c = RecordingAudioEngine::current()->calls().at(0);
    EXPECT_FALSE(c.loop);
    EXPECT_FLOAT_EQ(c.pitch, 1.0f);
    EXPECT_FLOAT_EQ(c.pan, 0.0f);
    EXPECT_FLOAT_EQ(c.gain, 1.0f);

    auto mine = std::make_unique<RecordingAudioEngine>();
    // Taken before the move, which leaves the unique_ptr empty.
    RecordingAudioEngine* raw = mine.get();
    AudioEngine::setInstance(std::move(mine));
    EXPECT_EQ(AudioEngine::getInstance(), raw);

    AudioEngine::setInstance(nullptr);  // a fresh recorder, never a null instance
    ASSERT_NE(RecordingAudioEngine::current(), nullptr);
    EXPECT_TRUE(RecordingAudioEngine::current()->calls().empty());

    AudioEngine::getInstance()->playEffect("b.mp3");
    AudioEngine::destroyInstance();
    // The log is empty though "b.mp3" was just played: after a destroy, current() gives a new
    // recorder and not the old one.
    EXPECT_TRUE(RecordingAudioEngine::current()->calls().empty());
}
