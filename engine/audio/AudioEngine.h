// The audio engine: background music and sound effects with ids, behind one process-wide
// instance whose back-end can be swapped (recording by default, SDL2_mixer in the window).
#pragma once
#include <memory>
#include <string>

namespace qe {

// Effect ids start at 1; 0 means "no effect" and is ignored by every call that takes an id.
using AudioId = unsigned int;

class AudioEngine {
public:
    // The current back-end; a recording one until something else is installed.
    static AudioEngine* getInstance();
    // Replaces the back-end (the old one is destroyed); null installs a fresh recorder.
    static void setInstance(std::unique_ptr<AudioEngine> engine);
    // Drops the back-end; the next getInstance() starts a fresh recorder.
    static void destroyInstance();

    virtual ~AudioEngine() = default;

    // File names are asset names, resolved through FileUtils by the back-ends that load them.
    virtual void preloadBackgroundMusic(const std::string& file) = 0;
    // Replaces whatever music was playing.
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    // True while music is started and neither stopped nor paused.
    virtual bool isBackgroundMusicPlaying() const = 0;

    virtual void preloadEffect(const std::string& file) = 0;
    // pitch 1 = as recorded; pan -1 (left) .. 1 (right); gain 0..1 on top of the effect volume.
    virtual AudioId playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                               float pan = 0.0f, float gain = 1.0f) = 0;
    virtual void stopEffect(AudioId id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseEffect(AudioId id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeEffect(AudioId id) = 0;
    virtual void resumeAllEffects() = 0;
    virtual void unloadEffect(const std::string& file) = 0;

    // Volumes are clamped to 0..1.
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() const = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getEffectsVolume() const = 0;

    // A short name for logs ("recording", "sdl-mixer").
    virtual const char* backendName() const = 0;
};

float clampVolume(float volume);

}  // namespace qe
