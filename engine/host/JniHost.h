// The JNI host back-end: static calls on the host activity's Java classes through a JavaVM, and
// the host's static native methods bound to named callbacks. Built only when a JDK is found.
#pragma once
#include <jni.h>

#include <optional>
#include <string>

#include "host/Host.h"

namespace qe {

class JniHost : public HostBackend {
public:
    // How many distinct native methods can be bound to callbacks.
    static constexpr int kMaxCallbacks = 16;

    // `vm` is the host's VM (handed over at library load, or created by a test); not owned.
    explicit JniHost(JavaVM* vm) : vm_(vm) {}

    // Class names may use dots or slashes ("com.example.Host" or "com/example/Host").
    bool callStaticVoid(const std::string& className, const std::string& method) override;
    std::optional<std::string> callStaticString(const std::string& className,
                                                const std::string& method) override;

    // Makes the class's `static native void nativeMethod()` fire the callback `callback`.
    // False when the class or method is missing or every binding slot is taken.
    bool bindCallback(const std::string& className, const std::string& nativeMethod,
                      const std::string& callback);

private:
    // The calling thread's JNIEnv, attaching the thread when it is not yet attached.
    JNIEnv* env();
    // Finds a static method; clears the lookup's exception and logs when it is missing.
    jmethodID findStatic(JNIEnv* env, const std::string& className, const std::string& method,
                         const char* signature, jclass* cls);
    // Clears an exception the Java side threw and logs it; true when there was one.
    bool clearThrown(JNIEnv* env, const std::string& className, const std::string& method);

    JavaVM* vm_;
};

}  // namespace qe
