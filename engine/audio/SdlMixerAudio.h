// The SDL2_mixer audio back-end: music on the mixer's music stream, each effect on a channel
// of its own (ids map to channels), loops, volumes, pause and resume. Compiled only when
// SDL2_mixer is there; openDesktopAudio() picks it when it can.
#pragma once
#include <memory>

#include "audio/AudioEngine.h"

namespace qe {

#if QE_HAVE_SDL_MIXER
class SdlMixerAudioEngine : public AudioEngine {
public:
    // Opens the default audio device. When that fails (no sound card, a second open) it logs
    // one line and returns a recording back-end instead.
    static std::unique_ptr<AudioEngine> open();
    ~SdlMixerAudioEngine() override;

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;

    void preloadEffect(const std::string& file) override;
    // Pitch is accepted and ignored: the mixer has no resampling per channel.
    AudioId playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(AudioId id) override;
    void stopAllEffects() override;
    void pauseEffect(AudioId id) override;
    void pauseAllEffects() override;
    void resumeEffect(AudioId id) override;
    void resumeAllEffects() override;
    void unloadEffect(const std::string& file) override;

    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override;
    const char* backendName() const override { return "sdl-mixer"; }

    // The mixer channel effect `id` is on; -1 once it has finished, was stopped or lost its
    // channel to a newer effect.
    int channelOf(AudioId id) const;
    // Whether the channel of `id` is paused (false when it no longer plays).
    bool isEffectPaused(AudioId id) const;

private:
    struct Impl;
    SdlMixerAudioEngine();
    std::unique_ptr<Impl> impl_;
};
#endif

// The back-end for a desktop run: SDL2_mixer when it is built in and a device opens,
// otherwise (with one log line) the recorder.
std::unique_ptr<AudioEngine> openDesktopAudio();

}  // namespace qe
