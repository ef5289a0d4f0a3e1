// The host's players through JNI: the game's audio as calls to static methods of one Java
// class (see docs/architecture.md, "Embedding", for their names and signatures). The class and
// its methods are looked up once, on the thread that makes the player (the library's loading
// thread, whose class loader knows the host's classes); a method the class lacks is logged
// then and skipped.
#pragma once
#include <jni.h>

#include <string>

#include "audio/HostAudio.h"

namespace qe {

class JniAudioPlayer : public HostAudioPlayer {
public:
    JniAudioPlayer(JavaVM* vm, const std::string& className);
    ~JniAudioPlayer() override;
    // Whether the class was found (its methods may still be partly missing).
    bool found() const { return class_ != nullptr; }

    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(int hostId) override;
    void pauseEffect(int hostId) override;
    void resumeEffect(int hostId) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

    enum Method {
        PreloadMusic, PlayMusic, StopMusic, PauseMusic, ResumeMusic, MusicVolume,
        PreloadEffect, UnloadEffect, PlayEffect, StopEffect, PauseEffect, ResumeEffect,
        StopAllEffects, PauseAllEffects, ResumeAllEffects, EffectsVolume, kMethods
    };

private:
    JNIEnv* env();
    // Calls a void method with `args` (none for a method without arguments).
    void callVoid(Method m, const jvalue* args = nullptr);
    void callWithPath(Method m, const std::string& path);
    bool ready(JNIEnv* e, Method m) const;
    void clearThrown(JNIEnv* e, Method m);

    JavaVM* vm_;
    std::string className_;
    jclass class_ = nullptr;  // a global reference
    jmethodID methods_[kMethods] = {};
};

}  // namespace qe
