/*
 * Passes music and effect requests to the audio engine and remembers looping effects by file name,
 * so that they can be stopped by name. Pausing and resuming leave the two lists alone, so a loop
 * can still be stopped by name afterwards.
 */
#include "mediators/GameSoundManager.h"

#include <algorithm>

#include "audio/AudioEngine.h"

using qe::AudioEngine;

GameSoundManager* GameSoundManager::getInstance() {
    static GameSoundManager* instance = new GameSoundManager();  // lives for the process
    return instance;
}

void GameSoundManager::playBgSound(const char* file) {
    if (file) AudioEngine::getInstance()->playBackgroundMusic(file, true);
}

void GameSoundManager::playEffect(const char* file) {
    if (file) AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void GameSoundManager::playLoopEffect(const char* file) {
    // A file already in the list is not started again, so one stopLoopEffect() call ends it
    // however often it was requested.
    if (!file || std::find(loopNames.begin(), loopNames.end(), file) != loopNames.end()) return;
    unsigned id = AudioEngine::getInstance()->playEffect(file, true, 1.0f, 0.0f, 1.0f);
    loopIds.push_back(id);
    loopNames.emplace_back(file);
}

void GameSoundManager::stopLoopEffect(const char* file) {
    if (!file) return;
    auto it = std::find(loopNames.begin(), loopNames.end(), file);
    if (it == loopNames.end()) return;
    size_t index = static_cast<size_t>(it - loopNames.begin());
    unsigned id = loopIds[index];
    loopNames.erase(it);
    // The same index leaves both lists; otherwise later names would pair with the wrong ids.
    loopIds.erase(loopIds.begin() + static_cast<std::ptrdiff_t>(index));
    AudioEngine::getInstance()->stopEffect(id);
}

void GameSoundManager::stopAllEffect() {
    // The engine call below also ends one-shot effects, which have no entry in these lists.
    loopIds.clear();
    loopNames.clear();
    AudioEngine::getInstance()->stopAllEffects();
}

void GameSoundManager::DidEnterBackground() {
    AudioEngine::getInstance()->pauseBackgroundMusic();
    AudioEngine::getInstance()->pauseAllEffects();
}

void GameSoundManager::WillEnterForeground() {
    AudioEngine::getInstance()->resumeBackgroundMusic();
    AudioEngine::getInstance()->resumeAllEffects();
}
