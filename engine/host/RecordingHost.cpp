// The recording host back-end.
#include "host/RecordingHost.h"

namespace qe {

// Answers host calls from a table keyed by method name and signature, and logs each call with
// whether it was found. One name can therefore exist as a void and as a string method at once,
// while the class name is recorded but plays no part in the lookup.
void RecordingHost::answerVoid(const std::string& method) { table_[{method, kHostVoidSignature}] = {}; }

void RecordingHost::answerString(const std::string& method, std::string text) {
    table_[{method, kHostStringSignature}] = std::move(text);
}

void RecordingHost::forget(const std::string& method) {
    // Erasing a form that was not set does nothing, and recorded calls stay.
    table_.erase({method, kHostVoidSignature});
    table_.erase({method, kHostStringSignature});
}

bool RecordingHost::callStaticVoid(const std::string& className, const std::string& method) {
    bool found = table_.count({method, kHostVoidSignature}) != 0;
    calls_.push_back({className, method, kHostVoidSignature, found});
    return found;
}

std::optional<std::string> RecordingHost::callStaticString(const std::string& className,
                                                           const std::string& method) {
    auto it = table_.find({method, kHostStringSignature});
    bool found = it != table_.end();
    calls_.push_back({className, method, kHostStringSignature, found});
    if (!found) return std::nullopt;
    return it->second;
}

std::vector<std::string> RecordingHost::methods() const {
    std::vector<std::string> names;
    names.reserve(calls_.size());
    for (const auto& call : calls_) names.push_back(call.method);
    return names;
}

}  // namespace qe
