// The program's host: the desktop back-end's answers, with every call kept in order for dumps.
#pragma once
#include <vector>

#include "base/Log.h"
#include "host/DesktopHost.h"
#include "host/RecordingHost.h"

namespace quiltera {

class RecordingDesktopHost : public qe::HostBackend {
public:
    // Without `verbose` the calls are kept in the log and the dumps but not printed.
    explicit RecordingDesktopHost(bool verbose = false) : verbose_(verbose) {}

    bool callStaticVoid(const std::string& className, const std::string& method) override {
        Quiet quiet(verbose_);
        bool found = desktop_.callStaticVoid(className, method);
        calls_.push_back({className, method, qe::kHostVoidSignature, found});
        return found;
    }
    std::optional<std::string> callStaticString(const std::string& className, const std::string& method) override {
        Quiet quiet(verbose_);
        auto answer = desktop_.callStaticString(className, method);
        calls_.push_back({className, method, qe::kHostStringSignature, answer.has_value()});
        return answer;
    }
    const std::vector<qe::HostCall>& calls() const { return calls_; }

private:
    struct Quiet {
        explicit Quiet(bool verbose) : on(!verbose) { if (on) qe::Log::setEcho(false); }
        ~Quiet() { if (on) qe::Log::setEcho(true); }
        bool on;
    };
    bool verbose_;
    qe::DesktopHost desktop_;
    std::vector<qe::HostCall> calls_;
};

}  // namespace quiltera
