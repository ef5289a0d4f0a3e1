// libquiltera: the game as a native library that a Java activity loads. JNI_OnLoad installs the
// JNI host back-end, binds the host's three callbacks to their Java names, and registers the
// entry points a drawing surface calls (class QuilteraNative in the host's package).
// Entry points and callbacks may be called on any Java thread; the entry points must come from
// one thread (the surface's), the callbacks are queued for it.
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "GameState.h"
#include "StateDump.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "core/Director.h"
#include "host/JniHost.h"
#include "platform/Embedded.h"
#include "shell/ADManager.h"
#include "shell/AppDelegate.h"
#include "state/Progress.h"

using namespace qe;

namespace {

// The JNI back-end with every call kept in order, for the state dump.
class RecordingJniHost : public HostBackend {
public:
    explicit RecordingJniHost(JavaVM* vm) : jni_(vm) {}
    bool callStaticVoid(const std::string& className, const std::string& method) override {
        bool found = jni_.callStaticVoid(className, method);
        calls_.push_back({className, method, kHostVoidSignature, found});
        return found;
    }
    std::optional<std::string> callStaticString(const std::string& className, const std::string& method) override {
        auto answer = jni_.callStaticString(className, method);
        calls_.push_back({className, method, kHostStringSignature, answer.has_value()});
        return answer;
    }
    JniHost& jni() { return jni_; }
    const std::vector<HostCall>& calls() const { return calls_; }

private:
    JniHost jni_;
    std::vector<HostCall> calls_;
};

struct Game {
    AppDelegate app;
    EmbeddedFrontend surface{&app};
};

RecordingJniHost* host = nullptr;
std::unique_ptr<Game> game;

// "org/quiltera/game/AppActivity" -> "org/quiltera/game/"
std::string hostPackage() {
    const std::string& activity = ADManager::hostClass;
    size_t slash = activity.rfind('/');
    return slash == std::string::npos ? std::string() : activity.substr(0, slash + 1);
}

std::string text(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string out = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(s, chars);
    return out;
}

Vec2 point(jfloat x, jfloat y) { return Vec2(static_cast<float>(x), static_cast<float>(y)); }

// ---- entry points ----------------------------------------------------------------------------

// `data`: the folder the host keeps the game's files in (null for none), used when the
// deployment keeps progress; it must exist.
jboolean start(JNIEnv* env, jclass, jint width, jint height, jstring assets, jstring data) {
    if (game) {
        log("quiltera: the game is already started");
        return JNI_FALSE;
    }
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        log("quiltera: refusing a %d x %d surface (each side 1 to 8192)", static_cast<int>(width), static_cast<int>(height));
        return JNI_FALSE;
    }
    FileUtils::setSearchRoot(text(env, assets));
    Progress::setFolder(text(env, data), false);
    Director::getInstance()->setWindowSize(Size(static_cast<float>(width), static_cast<float>(height)));
    game = std::make_unique<Game>();
    if (!game->surface.launch()) {
        log("quiltera: the game did not start");
        game.reset();
        return JNI_FALSE;
    }
    return JNI_TRUE;
}

// Every other entry point does nothing before start.
void frame(JNIEnv*, jclass) {
    if (game) game->surface.frame();
}
void touchBegan(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    if (game) game->surface.touchBegan(id, point(x, y));
}
void touchMoved(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    if (game) game->surface.touchMoved(id, point(x, y));
}
void touchEnded(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    if (game) game->surface.touchEnded(id, point(x, y));
}
void touchCancelled(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    if (game) game->surface.touchCancelled(id, point(x, y));
}
void backKey(JNIEnv*, jclass) {
    if (game) game->surface.backKey();
}
void pause(JNIEnv*, jclass) {
    if (game) game->surface.pause();
}
void resume(JNIEnv*, jclass) {
    if (game) game->surface.resume();
}

jstring dump(JNIEnv* env, jclass) {
    quiltera::DumpSources sources{quiltera::sceneSummary,
                                  [] { return quiltera::hostCalls(host ? host->calls() : std::vector<HostCall>{}); },
                                  quiltera::gameState};
    std::string json = game ? quiltera::buildDump(sources).dump() : std::string("{}");
    return env->NewStringUTF(json.c_str());
}

const JNINativeMethod kEntryPoints[] = {
    {const_cast<char*>("start"), const_cast<char*>("(IILjava/lang/String;Ljava/lang/String;)Z"), reinterpret_cast<void*>(start)},
    {const_cast<char*>("frame"), const_cast<char*>("()V"), reinterpret_cast<void*>(frame)},
    {const_cast<char*>("touchBegan"), const_cast<char*>("(IFF)V"), reinterpret_cast<void*>(touchBegan)},
    {const_cast<char*>("touchMoved"), const_cast<char*>("(IFF)V"), reinterpret_cast<void*>(touchMoved)},
    {const_cast<char*>("touchEnded"), const_cast<char*>("(IFF)V"), reinterpret_cast<void*>(touchEnded)},
    {const_cast<char*>("touchCancelled"), const_cast<char*>("(IFF)V"), reinterpret_cast<void*>(touchCancelled)},
    {const_cast<char*>("backKey"), const_cast<char*>("()V"), reinterpret_cast<void*>(backKey)},
    {const_cast<char*>("pause"), const_cast<char*>("()V"), reinterpret_cast<void*>(pause)},
    {const_cast<char*>("resume"), const_cast<char*>("()V"), reinterpret_cast<void*>(resume)},
    {const_cast<char*>("dump"), const_cast<char*>("()Ljava/lang/String;"), reinterpret_cast<void*>(dump)},
};

// The host's callbacks under their Java names, each fired as the game's named callback.
struct Binding {
    const char* javaClass;
    const char* method;
    const char* callback;
};
const Binding kCallbacks[] = {
    {"ADBannerManager", "callback", Host::kBannerShown},
    {"ADInterstialManager", "cacheAdClosed", Host::kInterstitialClosed},
    {"ADInterstialManager", "initAdFail", Host::kInterstitialFailed},
};

}  // namespace

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    // The director exists before any host thread can queue a callback on it.
    Director::getInstance();
    host = &Host::install<RecordingJniHost>(vm);
    const std::string package = hostPackage();
    for (const Binding& b : kCallbacks)
        if (!host->jni().bindCallback(package + b.javaClass, b.method, b.callback))
            log("quiltera: %s%s.%s is not bound", package.c_str(), b.javaClass, b.method);
    jclass entry = env->FindClass((package + "QuilteraNative").c_str());
    if (!entry || env->RegisterNatives(entry, kEntryPoints, std::size(kEntryPoints)) != JNI_OK) {
        env->ExceptionClear();
        log("quiltera: %sQuilteraNative has not the entry points; nothing can start the game", package.c_str());
        return JNI_ERR;
    }
    return JNI_VERSION_1_6;
}
