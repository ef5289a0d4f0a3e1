// The host activity as native code sees it: static calls by method name and signature through
// one back-end, and the host's callbacks into native code, delivered on the main thread.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace qe {

// The two method shapes native code calls on the host.
inline constexpr const char* kHostVoidSignature = "()V";
inline constexpr const char* kHostStringSignature = "()Ljava/lang/String;";

// One way of reaching the host: recording (tests), desktop, JNI. Called on the main thread only.
class HostBackend {
public:
    virtual ~HostBackend() = default;
    // Calls a static "()V" method; false when the host has no such method.
    virtual bool callStaticVoid(const std::string& className, const std::string& method) = 0;
    // Calls a static "()Ljava/lang/String;" method; nullopt when the host has no such method
    // or gives no text.
    virtual std::optional<std::string> callStaticString(const std::string& className,
                                                        const std::string& method) = 0;
};

class Host {
public:
    // The names under which the host reports its ad events (the scenario's `host NAME`).
    static constexpr const char* kBannerShown = "banner";
    static constexpr const char* kInterstitialClosed = "adclosed";
    static constexpr const char* kInterstitialFailed = "adfailed";

    // The installed back-end; an empty recorder (every call "not found") until one is set.
    static HostBackend& backend();
    static void setBackend(std::unique_ptr<HostBackend> backend);
    template <class T, class... Args>
    static T& install(Args&&... args) {
        auto backend = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *backend;
        setBackend(std::move(backend));
        return ref;
    }

    static bool callStaticVoid(const std::string& className, const std::string& method);
    static std::optional<std::string> callStaticString(const std::string& className,
                                                       const std::string& method);

    using Callback = std::function<void()>;
    // Registers the handler for a named callback, replacing any earlier one; main thread only.
    static void setCallback(const std::string& name, Callback handler);
    static void removeCallback(const std::string& name);
    static bool hasCallback(const std::string& name);
    // Queues the named callback to run on the main thread before the next frame; safe from any
    // thread, as host callbacks arrive on the host's own threads. Needs a live director.
    static void fire(const std::string& name);
    // Where fire() hands callbacks instead of the director's queue (a front-end with its own
    // queue of host input, which keeps callbacks in order with it); empty for the director.
    static void routeCallbacks(std::function<void(const std::string&)> route);
    // Runs the named callback now, on the main thread; an unknown name logs one line, false.
    static bool dispatch(const std::string& name);

    // Drops the back-end, every handler and the route (tests, shutdown).
    static void reset();
};

}  // namespace qe
