// GameSoundManager: background music and sound effects, with the looping effects kept by file name.
#pragma once
#include <string>
#include <vector>

class GameSoundManager {
public:
    static GameSoundManager* getInstance();

    void playBgSound(const char* file);
    void playEffect(const char* file);
    void playLoopEffect(const char* file);
    void stopLoopEffect(const char* file);
    void stopAllEffect();
    void DidEnterBackground();
    void WillEnterForeground();

    // Entry i of both lists belongs to the same looping effect.
    const std::vector<unsigned>& getLoopIds() const { return loopIds; }
    const std::vector<std::string>& getLoopNames() const { return loopNames; }

private:
    GameSoundManager() = default;
    std::vector<unsigned> loopIds;
    std::vector<std::string> loopNames;
};
