// What crosses between the library and a Java host besides calls: text (UTF-8 one side, UTF-16
// the other) and the game's sounds, handed to the host's players by full path.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/HostAudio.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "host/Utf16.h"

using namespace qe;

TEST(Utf16, TextRoundTripsAndBrokenTextBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } whole[] = {
        {"", u""},
        {"/sdcard/Pictures/a.png", u"/sdcard/Pictures/a.png"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE6\x88\xB7\xE5\xA4\x96", u"\u6237\u5916"},
        {"/pics/\xF0\x9F\x8C\xB7.png", u"/pics/\U0001F337.png"},  // past U+FFFF: a surrogate pair
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : whole) {
        EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(utf8FromUtf16(c.utf16), c.utf8) << c.utf8;
    }
    struct Broken {
        std::string utf8;
        std::u16string utf16;
    } broken[] = {
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},          // an overlong '/'
        {"\xED\xA0\xBD\xED\xBC\xB7", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // modified UTF-8's pair
        {"\xF0\x9F\x8C", u"\uFFFD\uFFFD\uFFFD"},  // cut short
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
    };
    for (const Broken& b : broken) EXPECT_EQ(utf16FromUtf8(b.utf8), b.utf16);
    // Half a surrogate pair from Java.
    EXPECT_EQ(utf8FromUtf16(std::u16string{u'x', char16_t(0xD83C)}), "x\xEF\xBF\xBD");
    EXPECT_EQ(utf8FromUtf16(std::u16string{char16_t(0xDF37), u'y'}), "\xEF\xBF\xBDy");
}

namespace {
// The host's players, as calls in a list; effects get ids from 100 on, or 0 when `refuse` is set.
class ListPlayer : public HostAudioPlayer {
public:
    explicit ListPlayer(std::vector<std::string>& calls) : calls_(calls) {}
    void preloadMusic(const std::string& p) override { calls_.push_back("preloadMusic " + p); }
    void playMusic(const std::string& p, bool loop) override {
        calls_.push_back("playMusic " + p + (loop ? " loop" : ""));
    }
    void stopMusic() override { calls_.push_back("stopMusic"); }
    void pauseMusic() override { calls_.push_back("pauseMusic"); }
    void resumeMusic() override { calls_.push_back("resumeMusic"); }
    void setMusicVolume(float v) override { calls_.push_back("musicVolume " + std::to_string(v)); }
    void preloadEffect(const std::string& p) override { calls_.push_back("preloadEffect " + p); }
    void unloadEffect(const std::string& p) override { calls_.push_back("unloadEffect " + p); }
    int playEffect(const std::string& p, bool loop, float, float, float gain) override {
        calls_.push_back("playEffect " + p + (loop ? " loop " : " ") + std::to_string(gain));
        return refuse ? 0 : nextId_++;
    }
    void stopEffect(int id) override { calls_.push_back("stopEffect " + std::to_string(id)); }
    void pauseEffect(int id) override { calls_.push_back("pauseEffect " + std::to_string(id)); }
    void resumeEffect(int id) override { calls_.push_back("resumeEffect " + std::to_string(id)); }
    void stopAllEffects() override { calls_.push_back("stopAllEffects"); }
    void pauseAllEffects() override { calls_.push_back("pauseAllEffects"); }
    void resumeAllEffects() override { calls_.push_back("resumeAllEffects"); }
    void setEffectsVolume(float v) override { calls_.push_back("effectsVolume " + std::to_string(v)); }
    bool refuse = false;

private:
    std::vector<std::string>& calls_;
    int nextId_ = 100;
};
}  // namespace

TEST(HostAudio, TheGamesSoundsReachTheHostsPlayersByFullPathWithTheHostsIds) {
    FileUtils::setSearchRoot(QT_PACK_DIR);
    const std::string dir = FileUtils::getSearchRoot();
    const std::string music = FileUtils::fullPath("select.mp3");
    const std::string voice = FileUtils::fullPath("1_1_1.mp3");
    ASSERT_TRUE(FileUtils::exists("select.mp3"));
    std::vector<std::string> calls;
    auto owned = std::make_unique<ListPlayer>(calls);
    ListPlayer* player = owned.get();
    HostAudioEngine audio(std::move(owned));

    audio.playBackgroundMusic("select.mp3", true);
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    audio.setBackgroundMusicVolume(1.5f);
    AudioId a = audio.playEffect("1_1_1.mp3", false, 1, 0, 0.5f);
    AudioId b = audio.playEffect("1_1_1.mp3", true, 1, 0, 2.0f);
    EXPECT_EQ(audio.hostId(a), 100);
    EXPECT_EQ(audio.hostId(b), 101);
    audio.stopEffect(b);
    audio.pauseEffect(a);
    audio.resumeEffect(a);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.setEffectsVolume(-1);
    audio.stopAllEffects();
    audio.preloadEffect("1_1_1.mp3");
    audio.unloadEffect("1_1_1.mp3");
    audio.stopBackgroundMusic();
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "playMusic " + music + " loop", "pauseMusic", "resumeMusic", "musicVolume 1.000000",
                         "playEffect " + voice + " 0.500000", "playEffect " + voice + " loop 1.000000",
                         "stopEffect 101", "pauseEffect 100", "resumeEffect 100", "pauseAllEffects",
                         "resumeAllEffects", "effectsVolume 0.000000", "stopAllEffects", "preloadEffect " + voice,
                         "unloadEffect " + voice, "stopMusic"}));
    EXPECT_EQ(music.rfind(dir, 0), 0u) << music;
    EXPECT_EQ(audio.calls().size(), calls.size());  // the dump's account, whichever back-end plays

    // A sound the host could not start, and one the pack lacks, still get the game's ids; calls
    // on them do not reach the host, and music the pack lacks stops the old.
    calls.clear();
    player->refuse = true;
    AudioId refused = audio.playEffect("1_1_1.mp3", false, 1, 0, 1);
    AudioId missing = audio.playEffect("no-such.mp3", false, 1, 0, 1);
    EXPECT_NE(refused, 0u);
    EXPECT_NE(missing, 0u);
    EXPECT_NE(refused, missing);
    audio.stopEffect(refused);
    audio.stopEffect(missing);
    audio.playBackgroundMusic("no-such-music.mp3", true);
    EXPECT_EQ(calls, (std::vector<std::string>{"playEffect " + voice + " 1.000000", "stopMusic"}));
    EXPECT_TRUE(Log::contains("no sound file \"no-such.mp3\""));
}
