// The host audio back-end: the game's sounds go to the host's own players (a Java activity's,
// through JNI), which receive full file paths. It keeps the recorder's account of every call as
// well, so dumps read the same whichever back-end plays, and gives the game its own effect ids:
// a host's id may be any number, and a sound the host could not start still gets one.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "audio/RecordingAudio.h"

namespace qe {

// What the host's players are asked to do. Volumes come clamped to 0..1.
class HostAudioPlayer {
public:
    virtual ~HostAudioPlayer() = default;
    virtual void preloadMusic(const std::string& path) = 0;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;

    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    // The host's id for the sound started, or 0 (or less) when it could not start one.
    virtual int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(int hostId) = 0;
    virtual void pauseEffect(int hostId) = 0;
    virtual void resumeEffect(int hostId) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

class HostAudioEngine : public RecordingAudioEngine {
public:
    explicit HostAudioEngine(std::unique_ptr<HostAudioPlayer> player) : player_(std::move(player)) {}

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;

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
    void setEffectsVolume(float volume) override;
    const char* backendName() const override { return "host"; }

    // The host's id for one of the game's effects; 0 when the host has none for it.
    int hostId(AudioId id) const;

private:
    // The full path of an asset's sound file, or empty (logged) when there is none.
    std::string soundPath(const std::string& file) const;

    std::unique_ptr<HostAudioPlayer> player_;
    std::map<AudioId, int> hostIds_;  // the game's effects that the host started
};

}  // namespace qe
