// The recording audio back-end: plays nothing, keeps every call in order and the state those
// calls leave (music, effects by id, pauses, volumes). Used by tests and headless runs.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"

namespace qe {

struct AudioCall {
    enum class Kind {
        PreloadMusic, PlayMusic, StopMusic, PauseMusic, ResumeMusic,
        PreloadEffect, PlayEffect, StopEffect, StopAllEffects,
        PauseEffect, PauseAllEffects, ResumeEffect, ResumeAllEffects, UnloadEffect,
        MusicVolume, EffectsVolume,
    };
    Kind kind;
    std::string file;     // music and effect file calls
    bool loop = false;    // PlayMusic, PlayEffect
    float pitch = 1.0f, pan = 0.0f, gain = 1.0f;  // PlayEffect
    AudioId id = 0;       // PlayEffect (the id returned) and the calls on one effect
    float volume = 0.0f;  // MusicVolume, EffectsVolume (as asked, before clamping)

    // The engine method's name, e.g. "playEffect".
    static const char* kindName(Kind kind);
    // One JSON object holding "call" and only the fields that kind uses.
    std::string toJson() const;
};

class RecordingAudioEngine : public AudioEngine {
public:
    struct Music {
        std::string file;  // empty when none was started or it was stopped
        bool loop = false;
        bool paused = false;
    };
    struct Effect {
        AudioId id = 0;
        std::string file;
        bool loop = false;
        float pitch = 1.0f, pan = 0.0f, gain = 1.0f;
        bool paused = false;
    };

    // The engine this process uses, if it is a recorder (null otherwise).
    static RecordingAudioEngine* current();

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;

    void preloadEffect(const std::string& file) override;
    AudioId playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(AudioId id) override;
    void stopAllEffects() override;
    void pauseEffect(AudioId id) override;
    void pauseAllEffects() override;
    void resumeEffect(AudioId id) override;
    void resumeAllEffects() override;
    void unloadEffect(const std::string& file) override;

    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return effectsVolume_; }
    const char* backendName() const override { return "recording"; }

    const std::vector<AudioCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // The calls as a JSON array, in order.
    std::string callsJson() const;

    const Music& music() const { return music_; }
    // Effects started and not stopped, by id. A one-shot stays until stopped: nothing here
    // knows how long a sound lasts.
    const std::map<AudioId, Effect>& effects() const { return effects_; }
    const Effect* effect(AudioId id) const;
    // Music, effects and volumes as one JSON object.
    std::string stateJson() const;

private:
    AudioCall& record(AudioCall::Kind kind, const std::string& file = {});

    std::vector<AudioCall> calls_;
    Music music_;
    std::map<AudioId, Effect> effects_;
    AudioId nextId_ = 1;
    float musicVolume_ = 1.0f, effectsVolume_ = 1.0f;
};

}  // namespace qe
