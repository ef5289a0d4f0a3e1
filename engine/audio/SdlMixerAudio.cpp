// The SDL2_mixer audio back-end.
#include "audio/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/RecordingAudio.h"
#include "base/FileUtils.h"
#include "base/Log.h"

namespace qe {

namespace {
bool deviceOpen = false;  // the mixer is process-global: one back-end at a time
constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 256;

// Whether any sound server or card could be there. Without one SDL's probing only makes the
// sound libraries print their own errors; a driver named in SDL_AUDIODRIVER is always tried.
bool soundDeviceLikely() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && *d) return true;
    if (const char* s = std::getenv("PULSE_SERVER"); s && *s) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        if (fs::exists(fs::path(run) / "pulse" / "native", ec) || fs::exists(fs::path(run) / "pipewire-0", ec))
            return true;
    }
    return fs::is_directory("/dev/snd", ec) && !fs::is_empty("/dev/snd", ec);
}

int mixVolume(float v) { return static_cast<int>(std::lround(clampVolume(v) * MIX_MAX_VOLUME)); }
}  // namespace

struct SdlMixerAudioEngine::Impl {
    struct Playing {
        int channel;
        float gain;
    };

    std::map<std::string, Mix_Chunk*> chunks;   // null: the file could not be loaded
    std::map<std::string, Mix_Music*> musics;
    std::set<std::string> reported;             // files already logged as unreadable
    std::map<AudioId, Playing> playing;
    std::vector<AudioId> owner;                 // per channel, the id last started on it
    // Per channel, whether we paused it. The mixer's own flag is the tick count at the pause,
    // which reads as "not paused" when the pause falls in the clock's first millisecond.
    std::vector<char> paused;
    AudioId nextId = 1;
    float musicVolume = 1.0f, effectsVolume = 1.0f;

    void reportOnce(const std::string& file) {
        if (reported.insert(file).second)
            log("audio: could not load \"%s\": %s", file.c_str(), Mix_GetError());
    }

    // SDL_mixer 2.6 plays WAV music by a header it does not check (no channels: a division by
    // zero ends the program). SDL's own WAV reader checks it, so a RIFF file meets it first.
    static bool wavHeaderRefused(SDL_RWops* rw) {
        char magic[4] = {};
        const bool riff = SDL_RWread(rw, magic, 1, 4) == 4 && std::equal(magic, magic + 4, "RIFF");
        bool refused = false;
        if (riff && SDL_RWseek(rw, 0, RW_SEEK_SET) == 0) {
            SDL_AudioSpec spec;
            Uint8* samples = nullptr;
            Uint32 length = 0;
            if (SDL_LoadWAV_RW(rw, 0, &spec, &samples, &length)) SDL_FreeWAV(samples);
            else refused = true;
        }
        return refused || SDL_RWseek(rw, 0, RW_SEEK_SET) != 0;
    }

    Mix_Chunk* chunk(const std::string& file) {
        auto it = chunks.find(file);
        if (it != chunks.end()) return it->second;
        // An effect is decoded whole, so it is read as every asset is: in one go, within a limit,
        // an I/O error part way making it unreadable.
        Mix_Chunk* c = nullptr;
        auto bytes = FileUtils::readBytes(file, FileUtils::kMaxSoundBytes);
        if (!bytes || bytes->empty()) {
            SDL_SetError(bytes ? "the file is empty" : "cannot read the file");
        } else if (SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()))) {
            c = Mix_LoadWAV_RW(rw, 0);  // closed here: SDL_mixer 2.6 leaves it open for some headers
            SDL_RWclose(rw);
        }
        if (!c) reportOnce(file);
        chunks[file] = c;
        return c;
    }

    Mix_Music* music(const std::string& file) {
        auto it = musics.find(file);
        if (it != musics.end() && it->second) return it->second;
        // By content, as effects are: the file's extension need not name its format.
        Mix_Music* m = nullptr;
        if (SDL_RWops* rw = SDL_RWFromFile(FileUtils::fullPath(file).c_str(), "rb")) {
            if (wavHeaderRefused(rw)) SDL_RWclose(rw);
            else m = Mix_LoadMUS_RW(rw, 1);
        }
        if (!m) reportOnce(file);
        else musics[file] = m;
        return m;
    }

    // The channel of `id` while it still owns it and plays (paused counts as playing).
    int channel(AudioId id) {
        auto it = playing.find(id);
        if (it == playing.end()) return -1;
        int ch = it->second.channel;
        if (owner[ch] != id || !Mix_Playing(ch)) {
            playing.erase(it);
            return -1;
        }
        return ch;
    }

    int play(Mix_Chunk* c, bool loop) {
        int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
        // All channels busy: grow the mixer rather than drop the sound.
        int count = Mix_AllocateChannels(-1);
        if (ch < 0 && count < kMaxChannels) {
            Mix_AllocateChannels(std::min(count * 2, kMaxChannels));
            owner.resize(Mix_AllocateChannels(-1), 0);
            paused.resize(owner.size(), 0);
            ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
        }
        if (ch >= 0) paused[ch] = 0;  // a channel starts playing unpaused
        return ch;
    }
};

std::unique_ptr<AudioEngine> SdlMixerAudioEngine::open() {
    if (deviceOpen) {
        log("audio: the sound device is already in use; sounds are recorded, not played");
        return std::make_unique<RecordingAudioEngine>();
    }
    if (!soundDeviceLikely()) {
        log("audio: no sound device (no sound server or card found); sounds are recorded, not played");
        return std::make_unique<RecordingAudioEngine>();
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no sound device (%s); sounds are recorded, not played", SDL_GetError());
        return std::make_unique<RecordingAudioEngine>();
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);  // formats that fail here still fail per file, later
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: could not open the sound device (%s); sounds are recorded, not played",
            Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_unique<RecordingAudioEngine>();
    }
    deviceOpen = true;
    // The mixer marks a pause with the tick count, so a pause at tick 0 would not hold.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    return std::unique_ptr<AudioEngine>(new SdlMixerAudioEngine());
}

SdlMixerAudioEngine::SdlMixerAudioEngine() : impl_(std::make_unique<Impl>()) {
    impl_->owner.assign(Mix_AllocateChannels(kFirstChannels), 0);
    impl_->paused.assign(impl_->owner.size(), 0);
    Mix_VolumeMusic(MIX_MAX_VOLUME);
    Mix_Volume(-1, MIX_MAX_VOLUME);
}

SdlMixerAudioEngine::~SdlMixerAudioEngine() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [file, c] : impl_->chunks)
        if (c) Mix_FreeChunk(c);
    for (auto& [file, m] : impl_->musics) Mix_FreeMusic(m);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(0) == 0) SDL_Quit();  // the last SDL user lets go of SDL's shared state
    deviceOpen = false;
}

void SdlMixerAudioEngine::preloadBackgroundMusic(const std::string& file) { impl_->music(file); }

void SdlMixerAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    Mix_HaltMusic();
    Mix_Music* m = impl_->music(file);
    if (!m) return;
    // Music loop counts are plays: 1 once, -1 for ever.
    if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) log("audio: could not play \"%s\": %s", file.c_str(), Mix_GetError());
    Mix_VolumeMusic(mixVolume(impl_->musicVolume));
}

void SdlMixerAudioEngine::stopBackgroundMusic() { Mix_HaltMusic(); }
void SdlMixerAudioEngine::pauseBackgroundMusic() { Mix_PauseMusic(); }
void SdlMixerAudioEngine::resumeBackgroundMusic() { Mix_ResumeMusic(); }
bool SdlMixerAudioEngine::isBackgroundMusicPlaying() const {
    return Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlMixerAudioEngine::preloadEffect(const std::string& file) { impl_->chunk(file); }

AudioId SdlMixerAudioEngine::playEffect(const std::string& file, bool loop, float /*pitch*/,
                                        float pan, float gain) {
    Mix_Chunk* c = impl_->chunk(file);
    if (!c) return 0;
    int ch = impl_->play(c, loop);
    if (ch < 0) {
        log("audio: no free channel for \"%s\"", file.c_str());
        return 0;
    }
    AudioId id = impl_->nextId++;
    if (AudioId old = impl_->owner[ch]) impl_->playing.erase(old);
    impl_->owner[ch] = id;
    impl_->playing[id] = {ch, gain};
    Mix_Volume(ch, mixVolume(clampVolume(gain) * impl_->effectsVolume));
    // Full volume on both sides (pan 0) takes the panning effect off the channel.
    float p = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    Mix_SetPanning(ch, static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - p))),
                   static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + p))));
    return id;
}

void SdlMixerAudioEngine::stopEffect(AudioId id) {
    int ch = impl_->channel(id);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    impl_->paused[ch] = 0;
    impl_->playing.erase(id);
}

void SdlMixerAudioEngine::stopAllEffects() {
    Mix_HaltChannel(-1);
    std::fill(impl_->paused.begin(), impl_->paused.end(), 0);
    impl_->playing.clear();
}

void SdlMixerAudioEngine::pauseEffect(AudioId id) {
    if (int ch = impl_->channel(id); ch >= 0) {
        Mix_Pause(ch);
        impl_->paused[ch] = 1;
    }
}
void SdlMixerAudioEngine::pauseAllEffects() {
    Mix_Pause(-1);
    std::fill(impl_->paused.begin(), impl_->paused.end(), 1);
}
void SdlMixerAudioEngine::resumeEffect(AudioId id) {
    if (int ch = impl_->channel(id); ch >= 0) {
        Mix_Resume(ch);
        impl_->paused[ch] = 0;
    }
}
void SdlMixerAudioEngine::resumeAllEffects() {
    Mix_Resume(-1);
    std::fill(impl_->paused.begin(), impl_->paused.end(), 0);
}

void SdlMixerAudioEngine::unloadEffect(const std::string& file) {
    auto it = impl_->chunks.find(file);
    if (it == impl_->chunks.end()) return;
    if (it->second) Mix_FreeChunk(it->second);  // halts the channels playing it
    impl_->chunks.erase(it);
    impl_->reported.erase(file);
}

void SdlMixerAudioEngine::setBackgroundMusicVolume(float volume) {
    impl_->musicVolume = clampVolume(volume);
    Mix_VolumeMusic(mixVolume(impl_->musicVolume));
}
float SdlMixerAudioEngine::getBackgroundMusicVolume() const { return impl_->musicVolume; }

void SdlMixerAudioEngine::setEffectsVolume(float volume) {
    impl_->effectsVolume = clampVolume(volume);
    for (auto& [id, p] : impl_->playing)
        if (impl_->owner[p.channel] == id)
            Mix_Volume(p.channel, mixVolume(clampVolume(p.gain) * impl_->effectsVolume));
}
float SdlMixerAudioEngine::getEffectsVolume() const { return impl_->effectsVolume; }

int SdlMixerAudioEngine::channelOf(AudioId id) const { return impl_->channel(id); }

bool SdlMixerAudioEngine::isEffectPaused(AudioId id) const {
    int ch = impl_->channel(id);
    return ch >= 0 && impl_->paused[ch];
}

}  // namespace qe
