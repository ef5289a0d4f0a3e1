#include "audio/HostAudio.h"

#include "base/FileUtils.h"
#include "base/Log.h"

namespace qe {

std::string HostAudioEngine::soundPath(const std::string& file) const {
    if (file.empty() || !FileUtils::exists(file)) {
        log("audio: no sound file \"%s\"; the host is not asked to play it", file.c_str());
        return {};
    }
    return FileUtils::fullPath(file);
}

void HostAudioEngine::preloadBackgroundMusic(const std::string& file) {
    RecordingAudioEngine::preloadBackgroundMusic(file);
    if (std::string path = soundPath(file); !path.empty()) player_->preloadMusic(path);
}

void HostAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    RecordingAudioEngine::playBackgroundMusic(file, loop);
    std::string path = soundPath(file);
    // New music replaces the old even when the new cannot play.
    if (path.empty())
        player_->stopMusic();
    else
        player_->playMusic(path, loop);
}

void HostAudioEngine::stopBackgroundMusic() {
    RecordingAudioEngine::stopBackgroundMusic();
    player_->stopMusic();
}

void HostAudioEngine::pauseBackgroundMusic() {
    RecordingAudioEngine::pauseBackgroundMusic();
    player_->pauseMusic();
}

void HostAudioEngine::resumeBackgroundMusic() {
    RecordingAudioEngine::resumeBackgroundMusic();
    player_->resumeMusic();
}

void HostAudioEngine::preloadEffect(const std::string& file) {
    RecordingAudioEngine::preloadEffect(file);
    if (std::string path = soundPath(file); !path.empty()) player_->preloadEffect(path);
}

AudioId HostAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    AudioId id = RecordingAudioEngine::playEffect(file, loop, pitch, pan, gain);
    if (std::string path = soundPath(file); !path.empty()) {
        int hostId = player_->playEffect(path, loop, pitch, pan, clampVolume(gain));
        if (hostId > 0) hostIds_[id] = hostId;
    }
    return id;
}

int HostAudioEngine::hostId(AudioId id) const {
    auto it = hostIds_.find(id);
    return it == hostIds_.end() ? 0 : it->second;
}

void HostAudioEngine::stopEffect(AudioId id) {
    RecordingAudioEngine::stopEffect(id);
    if (int h = hostId(id)) player_->stopEffect(h);
    hostIds_.erase(id);
}

void HostAudioEngine::stopAllEffects() {
    RecordingAudioEngine::stopAllEffects();
    player_->stopAllEffects();
    hostIds_.clear();
}

void HostAudioEngine::pauseEffect(AudioId id) {
    RecordingAudioEngine::pauseEffect(id);
    if (int h = hostId(id)) player_->pauseEffect(h);
}

void HostAudioEngine::pauseAllEffects() {
    RecordingAudioEngine::pauseAllEffects();
    player_->pauseAllEffects();
}

void HostAudioEngine::resumeEffect(AudioId id) {
    RecordingAudioEngine::resumeEffect(id);
    if (int h = hostId(id)) player_->resumeEffect(h);
}

void HostAudioEngine::resumeAllEffects() {
    RecordingAudioEngine::resumeAllEffects();
    player_->resumeAllEffects();
}

void HostAudioEngine::unloadEffect(const std::string& file) {
    RecordingAudioEngine::unloadEffect(file);
    if (std::string path = soundPath(file); !path.empty()) player_->unloadEffect(path);
}

void HostAudioEngine::setBackgroundMusicVolume(float volume) {
    RecordingAudioEngine::setBackgroundMusicVolume(volume);
    player_->setMusicVolume(getBackgroundMusicVolume());
}

void HostAudioEngine::setEffectsVolume(float volume) {
    RecordingAudioEngine::setEffectsVolume(volume);
    player_->setEffectsVolume(getEffectsVolume());
}

}  // namespace qe
