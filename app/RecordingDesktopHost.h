// The program's host: the desktop back-end's answers, with every call kept in order for dumps.
#pragma once
#include <vector>

#include "base/Log.h"
#include "host/DesktopHost.h"
#include "host/RecordingHost.h"

namespace quiltera {

class RecordingDesktopHost : public qe::HostBackend {
public:
    // The calls are debug lines of the log (printed with --verbose) and kept for the dumps; a
    // method the desktop does not know is a warning.
    bool callStaticVoid(const std::string& className, const std::string& method) override {
        bool found = desktop_.callStaticVoid(className, method);
        calls_.push_back({className, method, qe::kHostVoidSignature, found});
        return found;
    }
    std::optional<std::string> callStaticString(const std::string& className, const std::string& method) override {
        auto answer = desktop_.callStaticString(className, method);
        calls_.push_back({className, method, qe::kHostStringSignature, answer.has_value()});
        return answer;
    }
    const std::vector<qe::HostCall>& calls() const { return calls_; }

private:
    qe::DesktopHost desktop_;
    std::vector<qe::HostCall> calls_;
};

}  // namespace quiltera
