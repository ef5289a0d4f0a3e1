// The recording host back-end: keeps every call in order and answers from a table that the
// test (or a headless run) sets; methods not in the table are "not found".
#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/Host.h"

namespace qe {

struct HostCall {
    std::string className;
    std::string method;
    std::string signature;
    bool found = false;
    bool operator==(const HostCall&) const = default;
};

class RecordingHost : public HostBackend {
public:
    // Makes `method` exist as a "()V" method, on any class.
    void answerVoid(const std::string& method);
    // Makes `method` exist as a "()Ljava/lang/String;" method answering `text`.
    void answerString(const std::string& method, std::string text);
    void forget(const std::string& method);

    bool callStaticVoid(const std::string& className, const std::string& method) override;
    std::optional<std::string> callStaticString(const std::string& className,
                                                const std::string& method) override;

    const std::vector<HostCall>& calls() const { return calls_; }
    // Just the method names, in call order.
    std::vector<std::string> methods() const;
    void clearCalls() { calls_.clear(); }

    // A callback from the host, as the real host would send it.
    void fire(const std::string& name) { Host::fire(name); }

private:
    // (method, signature) -> the text a string method answers (empty for void methods).
    std::map<std::pair<std::string, std::string>, std::string> table_;
    std::vector<HostCall> calls_;
};

}  // namespace qe
