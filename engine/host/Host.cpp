// The host facade: the installed back-end and the registry of named callbacks.
#include "host/Host.h"

#include <map>
#include <mutex>

#include "base/Log.h"
#include "core/Director.h"
#include "host/RecordingHost.h"

namespace qe {
namespace {
struct HostState {
    std::unique_ptr<HostBackend> backend;
    std::map<std::string, Host::Callback> callbacks;
};
HostState& state() {
    static HostState s;
    return s;
}
// Read by host threads, so apart from the main thread's state.
struct Route {
    std::mutex mutex;
    std::function<void(const std::string&)> to;
};
Route& route() {
    static Route r;
    return r;
}
}  // namespace

HostBackend& Host::backend() {
    HostState& s = state();
    // Made on demand, so setting a null back-end or calling reset brings a RecordingHost at the
    // next call.
    if (!s.backend) s.backend = std::make_unique<RecordingHost>();
    return *s.backend;
}

void Host::setBackend(std::unique_ptr<HostBackend> backend) { state().backend = std::move(backend); }

bool Host::callStaticVoid(const std::string& className, const std::string& method) {
    return backend().callStaticVoid(className, method);
}

std::optional<std::string> Host::callStaticString(const std::string& className, const std::string& method) {
    return backend().callStaticString(className, method);
}

void Host::setCallback(const std::string& name, Callback handler) {
    // An empty handler is never stored, so hasCallback being true means there is something to
    // call.
    if (!handler) {
        removeCallback(name);
        return;
    }
    state().callbacks[name] = std::move(handler);
}

void Host::removeCallback(const std::string& name) { state().callbacks.erase(name); }

bool Host::hasCallback(const std::string& name) { return state().callbacks.count(name) != 0; }

void Host::routeCallbacks(std::function<void(const std::string&)> to) {
    std::lock_guard<std::mutex> lock(route().mutex);
    route().to = std::move(to);
}

void Host::fire(const std::string& name) {
    {
        std::lock_guard<std::mutex> lock(route().mutex);
        if (route().to) {
            route().to(name);
            return;
        }
    }
    Director::getInstance()->performInMainThread([name] { dispatch(name); });
}

bool Host::dispatch(const std::string& name) {
    auto& callbacks = state().callbacks;
    auto it = callbacks.find(name);
    if (it == callbacks.end()) {
        log("host: no handler for callback '%s'", name.c_str());
        return false;
    }
    Callback handler = it->second;  // a copy: the handler may replace or remove itself
    handler();
    return true;
}

void Host::reset() {
    HostState& s = state();
    s.backend.reset();
    s.callbacks.clear();
    routeCallbacks({});
}

}  // namespace qe
