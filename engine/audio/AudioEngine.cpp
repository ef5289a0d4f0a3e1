// The process-wide audio engine and its back-end swap.
#include "audio/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "audio/RecordingAudio.h"

namespace qe {

namespace {
std::unique_ptr<AudioEngine>& slot() {
    static std::unique_ptr<AudioEngine> engine;
    return engine;
}
}  // namespace

AudioEngine* AudioEngine::getInstance() {
    if (!slot()) slot() = std::make_unique<RecordingAudioEngine>();
    return slot().get();
}

void AudioEngine::setInstance(std::unique_ptr<AudioEngine> engine) {
    slot().reset();  // the old back-end lets go of its device before the new one runs
    slot() = engine ? std::move(engine) : std::make_unique<RecordingAudioEngine>();
}

void AudioEngine::destroyInstance() { slot().reset(); }

float clampVolume(float volume) {
    if (std::isnan(volume)) return 0.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace qe
