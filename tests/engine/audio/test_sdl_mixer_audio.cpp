// The SDL2_mixer back-end: falling back without a device, and ids, channels, pauses and music
// on SDL's dummy audio driver (a real mixer that plays to nowhere, at real speed), and what
// the recorder must do alike.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <type_traits>
#include <vector>

#include "audio/RecordingAudio.h"
#include "audio/SdlMixerAudio.h"
#include "base/FileUtils.h"
#include "base/Log.h"

using namespace qe;
namespace fs = std::filesystem;

namespace {

// A mono 16-bit WAV of `ms` milliseconds of a quiet square wave.
void writeWav(const fs::path& path, int ms) {
    // Two bytes a sample, one channel. For 300 ms that is 22050 × 300 / 1000 = 6615 samples, or
    // 13230 bytes.
    const uint32_t rate = 22050, samples = rate * ms / 1000, bytes = samples * 2;
    std::ofstream f(path, std::ios::binary);
    // Writes the number as it lies in memory. WAV wants the low byte first, so this relies on a
    // little-endian machine.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make the 36 in front of the samples.
    f.write("RIFF", 4); u32(36 + bytes); f.write("WAVEfmt ", 8);
    // The format chunk in its fixed order: length 16, PCM, one channel, sample rate, bytes per
    // second, bytes per frame, bits per sample.
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    f.write("data", 4); u32(bytes);
    // The sign flips every 50 samples, a period of 100, so the tone is about 220 Hz. The cast
    // keeps the bit pattern of -2000 in an unsigned 16-bit value.
    for (uint32_t i = 0; i < samples; ++i) u16((i / 50) % 2 ? 2000 : static_cast<uint16_t>(-2000));
}

// Waits on the mixer's own thread, which plays in real time: the limit is generous so a loaded
// machine passes, and a passing run waits only as long as the sound lasts.
template <class Pred>
bool waitFor(Pred done, int ms = 10000) {
    // The steady clock does not jump when the system time is set, so the limit holds.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the time, so one that already holds returns true without
    // sleeping.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Opens a real mixer for each test, on files written for it. Tests use mixer_ directly, which is
// valid because a test is skipped when no mixer could be opened.
class DummyDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be set before open(), as SDL picks its driver when audio starts. The 1 overwrites
        // an earlier value, such as the bad driver name another test in this process leaves
        // behind.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id keeps test processes running side by side from deleting each other's
        // files.
        dir_ = fs::temp_directory_path() / ("qe-mixer-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        writeWav(dir_ / "loop.wav", 300);
        writeWav(dir_ / "blip.mp3", 40);  // a WAV under the game's name: the mixer goes by content
        FileUtils::setSearchRoot(dir_.string());
        engine_ = SdlMixerAudioEngine::open();
        // open() hands back a recorder when there is no device, so a failed cast, not a null
        // engine, is the sign that the mixer is missing.
        mixer_ = dynamic_cast<SdlMixerAudioEngine*>(engine_.get());
        if (!mixer_) GTEST_SKIP() << "SDL's dummy audio driver is not available";
    }
    void TearDown() override {
        // The engine goes first, so no sound is still using the files when the directory is
        // deleted.
        engine_.reset();
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::unique_ptr<AudioEngine> engine_;
    // Not owned: the same object as engine_, and dangling once that is reset.
    SdlMixerAudioEngine* mixer_ = nullptr;
};

}  // namespace

TEST(SdlMixerFallback, NoDeviceGivesARecorderAndOneLogLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Empties the log so that the count below covers this open() alone.
    Log::clear();
    std::unique_ptr<AudioEngine> engine = SdlMixerAudioEngine::open();
    ASSERT_NE(engine, nullptr);
    EXPECT_STREQ(engine->backendName(), "recording");
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("audio:"), std::string::npos);
    // The stand-in still works as an engine.
    AudioId id = engine->playEffect("tap.mp3", true);
    EXPECT_NE(id, 0u);
    engine->stopEffect(id);

    // The bad driver name is still set, so the desktop entry point must fall back in the same way,
    // again with a single line.
    Log::clear();
    EXPECT_STREQ(openDesktopAudio()->backendName(), "recording");
    EXPECT_EQ(Log::lines().size(), 1u);
}

// An id maps to a channel of 0 or more while its effect lives and to -1 afterwards. All three
// sounds loop, so none can end by itself while their channels are compared.
TEST_F(DummyDevice, EffectsGetIdsOnTheirOwnChannels) {
    AudioId a = mixer_->playEffect("loop.wav", true, 1, 0, 1);
    AudioId b = mixer_->playEffect("loop.wav", true, 1, -1, 0.5f);
    AudioId c = mixer_->playEffect("loop.wav", true, 1, 1, 1);
    ASSERT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_GE(mixer_->channelOf(a), 0);
    EXPECT_NE(mixer_->channelOf(a), mixer_->channelOf(b));
    EXPECT_NE(mixer_->channelOf(b), mixer_->channelOf(c));

    mixer_->stopEffect(b);
    EXPECT_EQ(mixer_->channelOf(b), -1);
    EXPECT_GE(mixer_->channelOf(a), 0);
    EXPECT_GE(mixer_->channelOf(c), 0);

    mixer_->pauseEffect(a);
    EXPECT_TRUE(mixer_->isEffectPaused(a));
    EXPECT_FALSE(mixer_->isEffectPaused(c));
    mixer_->resumeEffect(a);
    EXPECT_FALSE(mixer_->isEffectPaused(a));

    mixer_->pauseAllEffects();
    EXPECT_TRUE(mixer_->isEffectPaused(a));
    EXPECT_TRUE(mixer_->isEffectPaused(c));
    mixer_->resumeAllEffects();
    EXPECT_FALSE(mixer_->isEffectPaused(c));

    // Looping effects outlive their length.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    // The clip lasts 300 ms and the wait 450 ms, so a channel still held here means the sound has
    // started over.
    EXPECT_GE(mixer_->channelOf(a), 0);

    mixer_->stopAllEffects();
    EXPECT_EQ(mixer_->channelOf(a), -1);
    EXPECT_EQ(mixer_->channelOf(c), -1);
}

// Channel numbers are reused but ids are not. A short sound ends, a second one takes its channel,
// and calls with the first id must then do nothing, even though its old channel is busy again.
TEST_F(DummyDevice, AStaleIdDoesNotReachTheEffectThatReusedItsChannel) {
    AudioId first = mixer_->playEffect("blip.mp3", false, 1, 0, 1);
    ASSERT_NE(first, 0u);
    // Read at once, while the 40 ms sound is still playing; afterwards the id no longer leads to a
    // channel.
    int channel = mixer_->channelOf(first);
    ASSERT_TRUE(waitFor([&] { return mixer_->channelOf(first) == -1; })) << "one-shot never ended";
    AudioId second = mixer_->playEffect("loop.wav", true, 1, 0, 1);
    EXPECT_EQ(mixer_->channelOf(second), channel);  // the lowest free channel again
    mixer_->stopEffect(first);
    mixer_->pauseEffect(first);
    EXPECT_GE(mixer_->channelOf(second), 0);
    EXPECT_FALSE(mixer_->isEffectPaused(second));
}

// SDL_mixer starts with 8 channels, so 40 looping sounds need more. The ids are checked after all
// have started, which also shows that no early sound was pushed out by a later one.
TEST_F(DummyDevice, ManyEffectsAtOnceGrowTheMixer) {
    std::vector<AudioId> ids;
    for (int i = 0; i < 40; ++i) ids.push_back(mixer_->playEffect("loop.wav", true, 1, 0, 1));
    for (AudioId id : ids) EXPECT_GE(mixer_->channelOf(id), 0) << id;
}

// Four failed plays but two log lines: a missing file is reported the first time and not again, so
// a game that keeps asking for it does not flood the log.
TEST_F(DummyDevice, MissingFilesGiveNoIdAndOneLogLineEach) {
    Log::clear();
    EXPECT_EQ(mixer_->playEffect("nothere.mp3", false, 1, 0, 1), 0u);
    EXPECT_EQ(mixer_->playEffect("nothere.mp3", true, 1, 0, 1), 0u);
    mixer_->playBackgroundMusic("nomusic.mp3", true);
    mixer_->playBackgroundMusic("nomusic.mp3", true);
    EXPECT_FALSE(mixer_->isBackgroundMusicPlaying());
    ASSERT_EQ(Log::lines().size(), 2u);
    EXPECT_NE(Log::lines()[0].find("nothere.mp3"), std::string::npos);
    EXPECT_NE(Log::lines()[1].find("nomusic.mp3"), std::string::npos);
    mixer_->stopEffect(0);  // the "no effect" id is harmless
}

// A damaged effect (a header SDL_mixer does not know) gives no id and a line; under the leak
// checker the stream it was read from must not be left open.
TEST_F(DummyDevice, ADamagedEffectGivesNoIdAndLeavesNothingOpen) {
    const unsigned char damaged[] = {'R', 'I', 'F', 'V', 0xc0, 0x20, 0x10, 0x00, 0x44, 0xac, 0x7f};
    std::ofstream(dir_ / "damaged.mp3", std::ios::binary).write(reinterpret_cast<const char*>(damaged), sizeof damaged);
    Log::clear();
    EXPECT_EQ(mixer_->playEffect("damaged.mp3", false, 1, 0, 1), 0u);
    EXPECT_EQ(mixer_->playEffect("blip.mp3", false, 1, 0, 1) != 0u, true);  // the others still play
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("audio: could not load \"damaged.mp3\""), std::string::npos) << Log::lines()[0];

    // Music of a WAV header with no channels: SDL_mixer's music reader would divide by zero.
    const unsigned char noChannels[] = {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                        0x10, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xac, 0, 0,
                                        2, 0, 0x10, 0, 'd', 'a', 't', 'a', 0xff, 0xff, 0xff, 0x7f};
    std::ofstream(dir_ / "nochannels.mp3", std::ios::binary).write(reinterpret_cast<const char*>(noChannels), sizeof noChannels);
    Log::clear();
    mixer_->playBackgroundMusic("nochannels.mp3", true);
    EXPECT_FALSE(mixer_->isBackgroundMusicPlaying());
    EXPECT_TRUE(Log::contains("audio: could not load \"nochannels.mp3\""));
    mixer_->playBackgroundMusic("loop.wav", true);  // and good music still plays
    EXPECT_TRUE(mixer_->isBackgroundMusicPlaying());
    mixer_->stopBackgroundMusic();

    // One larger than an effect may be is not read at all (sparse: no disk spent), nor is one
    // whose read fails part way.
    fs::resize_file(dir_ / "damaged.mp3", 1ull << 30);
    fs::rename(dir_ / "damaged.mp3", dir_ / "big.mp3");
    fs::create_symlink("/proc/self/mem", dir_ / "failing.mp3");
    Log::clear();
    EXPECT_EQ(mixer_->playEffect("big.mp3", false, 1, 0, 1), 0u);
    EXPECT_EQ(mixer_->playEffect("failing.mp3", false, 1, 0, 1), 0u);
    EXPECT_TRUE(Log::contains("FileUtils: \"big.mp3\" is 1073741824 bytes or more"));
    EXPECT_TRUE(Log::contains("audio: could not load \"big.mp3\": cannot read the file"));
    EXPECT_TRUE(Log::contains("FileUtils: error reading \"failing.mp3\""));
    EXPECT_TRUE(Log::contains("audio: could not load \"failing.mp3\": cannot read the file"));
}

TEST_F(DummyDevice, MusicPlaysPausesResumesAndEnds) {
    mixer_->playBackgroundMusic("loop.wav", true);
    EXPECT_TRUE(mixer_->isBackgroundMusicPlaying());
    mixer_->pauseBackgroundMusic();
    EXPECT_FALSE(mixer_->isBackgroundMusicPlaying());
    mixer_->resumeBackgroundMusic();
    EXPECT_TRUE(mixer_->isBackgroundMusicPlaying());
    // Half as long again as the 300 ms track, so it must have looped to be playing still.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    EXPECT_TRUE(mixer_->isBackgroundMusicPlaying()) << "looping music stopped";
    mixer_->stopBackgroundMusic();
    EXPECT_FALSE(mixer_->isBackgroundMusicPlaying());

    mixer_->playBackgroundMusic("blip.mp3", false);  // once, then silence
    EXPECT_TRUE(waitFor([&] { return !mixer_->isBackgroundMusicPlaying(); }));
}

TEST_F(DummyDevice, VolumesAreClampedAndASecondOpenFallsBack) {
    mixer_->setBackgroundMusicVolume(2.0f);
    mixer_->setEffectsVolume(-1.0f);
    EXPECT_FLOAT_EQ(mixer_->getBackgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(mixer_->getEffectsVolume(), 0.0f);
    // Silent effects still play and keep their ids.
    AudioId id = mixer_->playEffect("loop.wav", true, 1, 0, 1);
    EXPECT_GE(mixer_->channelOf(id), 0);

    // The engine that open() returns here is destroyed at the end of this statement, so neither
    // the failed attempt nor that clean-up may close the device in use.
    EXPECT_STREQ(SdlMixerAudioEngine::open()->backendName(), "recording");
    EXPECT_GE(mixer_->channelOf(id), 0);  // the failed second open left the device alone
}

#ifdef QT_PACK_DIR
// Built only where the pack's directory is given at compile time. Each track replaces the one
// before it without a stop in between.
TEST_F(DummyDevice, EveryMusicOfThePackPlays) {
    // The pack's music is WAV data under ".mp3" names: the loader must go by content.
    FileUtils::setSearchRoot(QT_PACK_DIR);
    Log::clear();
    for (const char* file : {"select.mp3", "dressup.mp3", "show.mp3", "diy.mp3", "flowerfairy.mp3"}) {
        mixer_->playBackgroundMusic(file, true);
        EXPECT_TRUE(mixer_->isBackgroundMusicPlaying()) << file;
    }
    // The message is evaluated only when the check fails, so entry 0 is read just when there is
    // one.
    EXPECT_TRUE(Log::lines().empty()) << Log::lines()[0];
}
#endif

// ---- what both back-ends share ---------------------------------------------------------------
// Every game test hears the recorder, so it is held to what the real mixer does.

namespace {

struct RecorderBackend {
    static std::unique_ptr<AudioEngine> open() { return std::make_unique<RecordingAudioEngine>(); }
};
// Gives null in place of the fallback recorder. Otherwise, on a machine without the driver, the
// shared tests would run the recorder twice and report one run as the mixer.
struct MixerBackend {
    static std::unique_ptr<AudioEngine> open() {
        std::unique_ptr<AudioEngine> engine = SdlMixerAudioEngine::open();
        return dynamic_cast<SdlMixerAudioEngine*>(engine.get()) ? std::move(engine) : nullptr;
    }
};

// Runs the same test bodies once for each back-end, through the AudioEngine interface alone. The
// test bodies write this->engine_ because the base class depends on the template parameter and its
// members are not found by plain name.
template <class Backend>
class EveryBackend : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // A different prefix from the other fixture's directory, so the two never share files.
        dir_ = fs::temp_directory_path() / ("qe-backends-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        writeWav(dir_ / "loop.wav", 300);
        writeWav(dir_ / "other.wav", 300);
        FileUtils::setSearchRoot(dir_.string());
        engine_ = Backend::open();
        // Can be reached for the mixer only, since the recorder's open() always returns an engine.
        if (!engine_) GTEST_SKIP() << "SDL's dummy audio driver is not available";
    }
    void TearDown() override {
        engine_.reset();
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::unique_ptr<AudioEngine> engine_;
};

using Backends = ::testing::Types<RecorderBackend, MixerBackend>;
// Makes the test names end in the back-end's name instead of a bare index.
class BackendNames {
public:
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, RecorderBackend> ? "recording" : "sdl_mixer";
    }
};
TYPED_TEST_SUITE(EveryBackend, Backends, BackendNames);

}  // namespace

// The steps share one engine and build on each other, so their order matters: each row gives a
// call and whether music must be playing right after it. The recorder has to agree with the mixer
// in every one.
TYPED_TEST(EveryBackend, MusicIsPlayingOnlyWhileStartedAndNeitherPausedNorStopped) {
    AudioEngine& a = *this->engine_;
    const struct {
        const char* step;
        void (*call)(AudioEngine&);
        bool playing;
    } steps[] = {
        {"nothing yet", [](AudioEngine&) {}, false},
        {"resume with nothing", [](AudioEngine& e) { e.resumeBackgroundMusic(); }, false},
        {"play", [](AudioEngine& e) { e.playBackgroundMusic("loop.wav", true); }, true},
        {"pause", [](AudioEngine& e) { e.pauseBackgroundMusic(); }, false},
        {"pause again", [](AudioEngine& e) { e.pauseBackgroundMusic(); }, false},
        {"resume", [](AudioEngine& e) { e.resumeBackgroundMusic(); }, true},
        {"pause, then other music", [](AudioEngine& e) {
             e.pauseBackgroundMusic();
             e.playBackgroundMusic("other.wav", true);
         }, true},
        {"stop", [](AudioEngine& e) { e.stopBackgroundMusic(); }, false},
        {"resume after stop", [](AudioEngine& e) { e.resumeBackgroundMusic(); }, false},
        {"stop again", [](AudioEngine& e) { e.stopBackgroundMusic(); }, false},
    };
    for (const auto& s : steps) {
        s.call(a);
        // The step's label is printed on failure, as all rows share this line.
        EXPECT_EQ(a.isBackgroundMusicPlaying(), s.playing) << s.step;
    }
}

// Above 1 becomes 1, below 0 becomes 0. NaN fails every ordering test, so a plain pair of
// comparisons could let it through; both back-ends must turn it into 0.
TYPED_TEST(EveryBackend, VolumesAreClampedToZeroToOne) {
    AudioEngine& a = *this->engine_;
    const struct { float asked, kept; } cases[] = {{0.25f, 0.25f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        a.setBackgroundMusicVolume(c.asked);
        a.setEffectsVolume(c.asked);
        EXPECT_FLOAT_EQ(a.getBackgroundMusicVolume(), c.kept) << c.asked;
        EXPECT_FLOAT_EQ(a.getEffectsVolume(), c.kept) << c.asked;
    }
}

TYPED_TEST(EveryBackend, EffectIdsAreNeverZeroNorReusedAndZeroIsHarmless) {
    AudioEngine& a = *this->engine_;
    std::vector<AudioId> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(a.playEffect("loop.wav", true));
    // Stops the middle one, so that the next play has a gap to fill while its neighbours are still
    // running.
    a.stopEffect(ids[1]);
    ids.push_back(a.playEffect("loop.wav", true));  // the stopped one's channel comes free
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], 0u);
        // Compares each id with those before it, which covers every pair once: six for the four
        // ids, the stopped one included.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]);
    }
    // The three methods have the same signature, so their pointers fit in one list and each is
    // called with the "no effect" id.
    for (auto call : {&AudioEngine::stopEffect, &AudioEngine::pauseEffect, &AudioEngine::resumeEffect}) (a.*call)(0);
    a.stopEffect(ids[1]);  // stopped twice
    a.stopAllEffects();
    a.resumeAllEffects();
    // After stopping everything and resuming an empty set, the engine must still start a new
    // effect.
    EXPECT_NE(a.playEffect("loop.wav", false), 0u);
}
