// libquiltera: the game as a native library that a Java activity loads. JNI_OnLoad installs the
// JNI host back-end and the host audio back-end, binds the host's three callbacks to their Java
// names, and registers the entry points (class QuilteraNative in the host's package). Every
// entry point may be called on any Java thread (NativeGame.h); strings cross as UTF-16.
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "NativeGame.h"
#include "audio/HostAudio.h"
#include "base/Log.h"
#include "core/Director.h"
#include "host/JniAudio.h"
#include "host/JniHost.h"
#include "host/JniText.h"
#include "shell/ADManager.h"

using namespace qe;
namespace native = quiltera::native;

namespace {

// The JNI back-end with every call kept in order, for the state dump. Called by the game only,
// so under the game's lock, as the dump that reads the calls is.
class RecordingJniHost : public HostBackend {
public:
    explicit RecordingJniHost(JavaVM* vm) : jni_(vm) {}
    // The call is forwarded first and recorded afterwards with its outcome, so a Java method that
    // was not found still shows up in the dump, marked as such.
    bool callStaticVoid(const std::string& className, const std::string& method) override {
        bool found = jni_.callStaticVoid(className, method);
        calls_.push_back({className, method, kHostVoidSignature, found});
        return found;
    }
    // No value means that the call gave no answer and is recorded as not found; an empty string
    // counts as an answer.
    std::optional<std::string> callStaticString(const std::string& className, const std::string& method) override {
        auto answer = jni_.callStaticString(className, method);
        calls_.push_back({className, method, kHostStringSignature, answer.has_value()});
        return answer;
    }
    JniHost& jni() { return jni_; }
    const std::vector<HostCall>& calls() const { return calls_; }

private:
    JniHost jni_;
    // Grows by one entry for each call and is not trimmed here, so a dump shows the calls since
    // the library was loaded.
    std::vector<HostCall> calls_;
};

// "org/quiltera/game/AppActivity" -> "org/quiltera/game/"
std::string hostPackage() {
    const std::string& activity = ADManager::hostClass;
    size_t slash = activity.rfind('/');
    // The slash is kept, so class names can be appended directly. A class without a package gives
    // "", which works as a prefix too.
    return slash == std::string::npos ? std::string() : activity.substr(0, slash + 1);
}

// ---- entry points ----------------------------------------------------------------------------

// Java's start arguments, turned into the settings in this one place. `data`: the folder the
// host keeps the game's files in (null for none), used when the deployment keeps progress.
native::StartSettings startSettings(JNIEnv* env, jint width, jint height, jstring assets, jstring data) {
    native::StartSettings s;
    s.width = static_cast<int>(width);
    s.height = static_cast<int>(height);
    s.assets = fromJava(env, assets);
    s.data = fromJava(env, data);
    return s;
}

jboolean start(JNIEnv* env, jclass, jint width, jint height, jstring assets, jstring data) {
    return native::start(startSettings(env, width, height, assets, data)) ? JNI_TRUE : JNI_FALSE;
}

void frameStep(JNIEnv*, jclass) { native::frame(); }
void frameTimed(JNIEnv*, jclass, jdouble seconds) { native::frame(static_cast<double>(seconds)); }

jboolean picture(JNIEnv* env, jclass, jobject buffer) {
    void* address = buffer ? env->GetDirectBufferAddress(buffer) : nullptr;
    if (!address) {
        native::note("quiltera: picture needs a direct ByteBuffer (ByteBuffer.allocateDirect)");
        return JNI_FALSE;
    }
    jlong capacity = env->GetDirectBufferCapacity(buffer);
    bool drawn = native::picture(static_cast<uint8_t*>(address), capacity > 0 ? static_cast<size_t>(capacity) : 0);
    return drawn ? JNI_TRUE : JNI_FALSE;
}

void resize(JNIEnv*, jclass, jint width, jint height) { native::resize(width, height); }
jboolean drawGl(JNIEnv*, jclass, jint width, jint height) { return native::drawGl(width, height) ? JNI_TRUE : JNI_FALSE; }
void glContextCreated(JNIEnv*, jclass) { native::glContextCreated(); }
void touchBegan(JNIEnv*, jclass, jint id, jfloat x, jfloat y) { native::touchBegan(id, x, y); }
void touchMoved(JNIEnv*, jclass, jint id, jfloat x, jfloat y) { native::touchMoved(id, x, y); }
void touchEnded(JNIEnv*, jclass, jint id, jfloat x, jfloat y) { native::touchEnded(id, x, y); }
void touchCancelled(JNIEnv*, jclass, jint id, jfloat x, jfloat y) { native::touchCancelled(id, x, y); }
void backKey(JNIEnv*, jclass) { native::backKey(); }
void pause(JNIEnv*, jclass) { native::pause(); }
void resume(JNIEnv*, jclass) { native::resume(); }
jstring dump(JNIEnv* env, jclass) { return toJava(env, native::dump()); }

#define QE_ENTRY(name, signature, fn) \
    { const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(fn) }
const JNINativeMethod kEntryPoints[] = {
    QE_ENTRY("start", "(IILjava/lang/String;Ljava/lang/String;)Z", start),
    QE_ENTRY("frame", "()V", frameStep),
    QE_ENTRY("frame", "(D)V", frameTimed),
    QE_ENTRY("picture", "(Ljava/nio/ByteBuffer;)Z", picture),
    QE_ENTRY("resize", "(II)V", resize),
    QE_ENTRY("drawGl", "(II)Z", drawGl),
    QE_ENTRY("glContextCreated", "()V", glContextCreated),
    QE_ENTRY("touchBegan", "(IFF)V", touchBegan),
    QE_ENTRY("touchMoved", "(IFF)V", touchMoved),
    QE_ENTRY("touchEnded", "(IFF)V", touchEnded),
    QE_ENTRY("touchCancelled", "(IFF)V", touchCancelled),
    QE_ENTRY("backKey", "()V", backKey),
    QE_ENTRY("pause", "()V", pause),
    QE_ENTRY("resume", "()V", resume),
    QE_ENTRY("dump", "()Ljava/lang/String;", dump),
};
#undef QE_ENTRY

// The host's callbacks under their Java names, each fired as the game's named callback.
struct Binding {
    // Without the package: JNI_OnLoad puts hostPackage() in front, so "ADBannerManager" becomes
    // "org/quiltera/game/ADBannerManager".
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
    Director::getInstance();  // before any host thread can queue a callback on it
    auto* host = &Host::install<RecordingJniHost>(vm);
    native::setHostCalls([host] { return host->calls(); });
    const std::string package = hostPackage();
    // Looked up here: this thread's class loader knows the host's classes.
    auto player = std::make_unique<JniAudioPlayer>(vm, package + "QuilteraAudio");
    if (player->found()) AudioEngine::setInstance(std::make_unique<HostAudioEngine>(std::move(player)));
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
