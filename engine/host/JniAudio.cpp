#include "host/JniAudio.h"

#include <algorithm>

#include "base/Log.h"
#include "host/JniText.h"

namespace qe {
namespace {
struct MethodInfo {
    const char* name;
    const char* signature;
};
const MethodInfo kMethodInfo[JniAudioPlayer::kMethods] = {
    {"preloadMusic", "(Ljava/lang/String;)V"},
    {"playMusic", "(Ljava/lang/String;Z)V"},
    {"stopMusic", "()V"},
    {"pauseMusic", "()V"},
    {"resumeMusic", "()V"},
    {"setMusicVolume", "(F)V"},
    {"preloadEffect", "(Ljava/lang/String;)V"},
    {"unloadEffect", "(Ljava/lang/String;)V"},
    {"playEffect", "(Ljava/lang/String;ZFFF)I"},
    {"stopEffect", "(I)V"},
    {"pauseEffect", "(I)V"},
    {"resumeEffect", "(I)V"},
    {"stopAllEffects", "()V"},
    {"pauseAllEffects", "()V"},
    {"resumeAllEffects", "()V"},
    {"setEffectsVolume", "(F)V"},
};
}  // namespace

JniAudioPlayer::JniAudioPlayer(JavaVM* vm, const std::string& className) : vm_(vm), className_(className) {
    std::replace(className_.begin(), className_.end(), '.', '/');
    JNIEnv* e = env();
    if (!e) return;
    jclass local = e->FindClass(className_.c_str());
    if (!local) {
        e->ExceptionClear();
        log("audio: host class %s not found; sounds are recorded, not played", className_.c_str());
        return;
    }
    class_ = static_cast<jclass>(e->NewGlobalRef(local));
    e->DeleteLocalRef(local);
    for (int m = 0; m < kMethods; ++m) {
        methods_[m] = e->GetStaticMethodID(class_, kMethodInfo[m].name, kMethodInfo[m].signature);
        if (!methods_[m]) {
            e->ExceptionClear();
            log("audio: %s.%s%s not found", className_.c_str(), kMethodInfo[m].name, kMethodInfo[m].signature);
        }
    }
}

JniAudioPlayer::~JniAudioPlayer() {
    if (!class_) return;
    if (JNIEnv* e = env()) e->DeleteGlobalRef(class_);
}

JNIEnv* JniAudioPlayer::env() {
    if (!vm_) return nullptr;
    void* env = nullptr;
    jint status = vm_->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_EDETACHED && vm_->AttachCurrentThread(&env, nullptr) != JNI_OK) env = nullptr;
    if (status != JNI_OK && status != JNI_EDETACHED) env = nullptr;
    return static_cast<JNIEnv*>(env);
}

bool JniAudioPlayer::ready(JNIEnv* e, Method m) const { return e && class_ && methods_[m]; }

void JniAudioPlayer::clearThrown(JNIEnv* e, Method m) {
    if (!e->ExceptionCheck()) return;
    e->ExceptionDescribe();
    e->ExceptionClear();
    log("audio: %s.%s threw an exception", className_.c_str(), kMethodInfo[m].name);
}

void JniAudioPlayer::callVoid(Method m, const jvalue* args) {
    JNIEnv* e = env();
    if (!ready(e, m)) return;
    e->CallStaticVoidMethodA(class_, methods_[m], args);
    clearThrown(e, m);
}

void JniAudioPlayer::callWithPath(Method m, const std::string& path) {
    JNIEnv* e = env();
    if (!ready(e, m)) return;
    jvalue arg;
    arg.l = toJava(e, path);
    e->CallStaticVoidMethodA(class_, methods_[m], &arg);
    clearThrown(e, m);
    if (arg.l) e->DeleteLocalRef(arg.l);
}

void JniAudioPlayer::preloadMusic(const std::string& path) { callWithPath(PreloadMusic, path); }

void JniAudioPlayer::playMusic(const std::string& path, bool loop) {
    JNIEnv* e = env();
    if (!ready(e, PlayMusic)) return;
    jvalue args[2];
    args[0].l = toJava(e, path);
    args[1].z = loop ? JNI_TRUE : JNI_FALSE;
    e->CallStaticVoidMethodA(class_, methods_[PlayMusic], args);
    clearThrown(e, PlayMusic);
    if (args[0].l) e->DeleteLocalRef(args[0].l);
}

void JniAudioPlayer::stopMusic() { callVoid(StopMusic); }
void JniAudioPlayer::pauseMusic() { callVoid(PauseMusic); }
void JniAudioPlayer::resumeMusic() { callVoid(ResumeMusic); }

void JniAudioPlayer::setMusicVolume(float volume) {
    jvalue arg;
    arg.f = volume;
    callVoid(MusicVolume, &arg);
}

void JniAudioPlayer::preloadEffect(const std::string& path) { callWithPath(PreloadEffect, path); }
void JniAudioPlayer::unloadEffect(const std::string& path) { callWithPath(UnloadEffect, path); }

int JniAudioPlayer::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    JNIEnv* e = env();
    if (!ready(e, PlayEffect)) return 0;
    jvalue args[5];
    args[0].l = toJava(e, path);
    args[1].z = loop ? JNI_TRUE : JNI_FALSE;
    args[2].f = pitch;
    args[3].f = pan;
    args[4].f = gain;
    jint id = e->CallStaticIntMethodA(class_, methods_[PlayEffect], args);
    if (e->ExceptionCheck()) id = 0;
    clearThrown(e, PlayEffect);
    if (args[0].l) e->DeleteLocalRef(args[0].l);
    return static_cast<int>(id);
}

void JniAudioPlayer::stopEffect(int hostId) {
    jvalue arg;
    arg.i = hostId;
    callVoid(StopEffect, &arg);
}
void JniAudioPlayer::pauseEffect(int hostId) {
    jvalue arg;
    arg.i = hostId;
    callVoid(PauseEffect, &arg);
}
void JniAudioPlayer::resumeEffect(int hostId) {
    jvalue arg;
    arg.i = hostId;
    callVoid(ResumeEffect, &arg);
}

void JniAudioPlayer::stopAllEffects() { callVoid(StopAllEffects); }
void JniAudioPlayer::pauseAllEffects() { callVoid(PauseAllEffects); }
void JniAudioPlayer::resumeAllEffects() { callVoid(ResumeAllEffects); }

void JniAudioPlayer::setEffectsVolume(float volume) {
    jvalue arg;
    arg.f = volume;
    callVoid(EffectsVolume, &arg);
}

}  // namespace qe
