// The JNI host back-end.
#include "host/JniHost.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "base/Log.h"
#include "host/JniText.h"

namespace qe {
namespace {
// Calls static Java methods through JNI and turns calls of bound Java native methods into Host
// callbacks. Outgoing calls share one path: get the thread's JNIEnv, open a local frame, look up
// class and method, make the call, clear what was thrown. Incoming calls land in one of a fixed
// set of template functions, which reads its callback name from a slot table and passes it to
// Host::fire. bindCallback fills that table, which is shared by the whole process.
std::string slashed(std::string className) {
    std::replace(className.begin(), className.end(), '.', '/');
    return className;
}

// JNI natives carry no user data, so each binding gets its own function, which knows its slot.
struct Slots {
    // Guards both arrays, since bindCallback may write them while a Java thread reads a name in
    // nativeCallback.
    std::mutex mutex;
    std::array<std::string, JniHost::kMaxCallbacks> callbacks;  // the callback name per slot
    std::array<std::string, JniHost::kMaxCallbacks> methods;    // "class.method" bound to it
};
Slots& slots() {
    static Slots s;
    return s;
}

template <size_t N>
void JNICALL nativeCallback(JNIEnv*, jclass) {
    // Copied under the lock and used after it, so that the lock is not held while Host::fire runs.
    std::string name;
    {
        std::lock_guard<std::mutex> lock(slots().mutex);
        name = slots().callbacks[N];
    }
    Host::fire(name);  // may run on any Java thread: the handler waits for the main thread
}

// Expands the indices 0 to 15 into an array whose element N points to nativeCallback<N>; array
// index and slot number must stay the same.
template <size_t... N>
constexpr std::array<void (*)(JNIEnv*, jclass), sizeof...(N)> makeTrampolines(std::index_sequence<N...>) {
    return {&nativeCallback<N>...};
}
constexpr auto kTrampolines = makeTrampolines(std::make_index_sequence<JniHost::kMaxCallbacks>());

// Keeps the local references of one call from piling up on a long-attached native thread.
class LocalFrame {
public:
    explicit LocalFrame(JNIEnv* env) : env_(env), pushed_(env->PushLocalFrame(8) == JNI_OK) {}
    ~LocalFrame() {
        // Popping without a successful push would remove a frame that belongs to someone else.
        if (pushed_) env_->PopLocalFrame(nullptr);
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

private:
    JNIEnv* env_;
    bool pushed_;
};
}  // namespace

JNIEnv* JniHost::env() {
    if (!vm_) return nullptr;
    void* env = nullptr;
    jint status = vm_->GetEnv(&env, JNI_VERSION_1_6);
    // A detached thread is repaired by attaching it; other failures, such as an unsupported JNI
    // version, give null.
    if (status == JNI_EDETACHED) {
        if (vm_->AttachCurrentThread(&env, nullptr) != JNI_OK) env = nullptr;
    } else if (status != JNI_OK) {
        env = nullptr;
    }
    if (!env) log("host: cannot get a JNI environment for this thread");
    return static_cast<JNIEnv*>(env);
}

// Stores a local reference in `cls`, which dies with the caller's LocalFrame, so the frame has to
// be opened first.
jmethodID JniHost::findStatic(JNIEnv* env, const std::string& className, const std::string& method,
                              const char* signature, jclass* cls) {
    *cls = env->FindClass(slashed(className).c_str());
    if (!*cls) {
        // The failed lookup leaves a Java exception pending, and few JNI functions may be called
        // until it is cleared.
        env->ExceptionClear();
        log("host: class %s not found", className.c_str());
        return nullptr;
    }
    jmethodID id = env->GetStaticMethodID(*cls, method.c_str(), signature);
    if (!id) {
        env->ExceptionClear();
        log("host: %s.%s%s not found", className.c_str(), method.c_str(), signature);
    }
    return id;
}

bool JniHost::clearThrown(JNIEnv* env, const std::string& className, const std::string& method) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();  // prints the Java stack trace, then clears it
    env->ExceptionClear();
    log("host: %s.%s threw an exception", className.c_str(), method.c_str());
    return true;
}

bool JniHost::callStaticVoid(const std::string& className, const std::string& method) {
    JNIEnv* e = env();
    if (!e) return false;
    LocalFrame frame(e);
    jclass cls = nullptr;
    jmethodID id = findStatic(e, className, method, kHostVoidSignature, &cls);
    if (!id) return false;
    e->CallStaticVoidMethod(cls, id);
    clearThrown(e, className, method);  // it was found and called, whatever it did then
    return true;
}

std::optional<std::string> JniHost::callStaticString(const std::string& className, const std::string& method) {
    JNIEnv* e = env();
    if (!e) return std::nullopt;
    LocalFrame frame(e);
    jclass cls = nullptr;
    jmethodID id = findStatic(e, className, method, kHostStringSignature, &cls);
    if (!id) return std::nullopt;
    auto text = static_cast<jstring>(e->CallStaticObjectMethod(cls, id));
    if (clearThrown(e, className, method) || !text) return std::nullopt;
    std::string answer = fromJava(e, text);
    return answer;
}

bool JniHost::bindCallback(const std::string& className, const std::string& nativeMethod,
                           const std::string& callback) {
    JNIEnv* e = env();
    if (!e) return false;
    LocalFrame frame(e);
    jclass cls = e->FindClass(slashed(className).c_str());
    if (!cls) {
        e->ExceptionClear();
        log("host: class %s not found", className.c_str());
        return false;
    }
    Slots& s = slots();
    // Held until the names are stored: a Java call that arrives right after RegisterNatives waits
    // in nativeCallback instead of reading an empty name.
    std::lock_guard<std::mutex> lock(s.mutex);
    // Slashed, so that both spellings of a class name lead to the same slot.
    const std::string key = slashed(className) + "." + nativeMethod;
    // Stops at the method's own slot or the first empty one. Slots fill in order and are not
    // freed, so no match can lie beyond an empty one; binding a method again replaces its
    // callback.
    size_t slot = 0;
    while (slot < s.methods.size() && !s.methods[slot].empty() && s.methods[slot] != key) ++slot;
    if (slot == s.methods.size()) {
        log("host: no slot left to bind %s.%s", className.c_str(), nativeMethod.c_str());
        return false;
    }
    JNINativeMethod native{const_cast<char*>(nativeMethod.c_str()), const_cast<char*>(kHostVoidSignature),
                           reinterpret_cast<void*>(kTrampolines[slot])};
    if (e->RegisterNatives(cls, &native, 1) != JNI_OK) {
        e->ExceptionClear();
        log("host: %s.%s()V is no native method", className.c_str(), nativeMethod.c_str());
        return false;
    }
    // Written only after registration succeeded, so a failed new binding uses up no slot.
    s.methods[slot] = key;
    s.callbacks[slot] = callback;
    return true;
}

}  // namespace qe
