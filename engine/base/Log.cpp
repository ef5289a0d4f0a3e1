#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace qe {
namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::string> lines;
    bool echo = true;
    bool verbose = false;
};
LogState& state() {
    static LogState s;
    return s;
}
constexpr size_t kMaxLines = 10000;  // a runaway loop must not eat the memory

void keep(bool shown, const char* format, va_list args) {
    char buffer[2048];
    vsnprintf(buffer, sizeof buffer, format, args);
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.echo && shown) fprintf(stderr, "%s\n", buffer);
    if (s.lines.size() == kMaxLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxLines / 2);
    s.lines.emplace_back(buffer);
}
}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    keep(true, format, args);
    va_end(args);
}

void debug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    keep(state().verbose, format, args);
    va_end(args);
}

std::vector<std::string> Log::lines() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().lines;
}
void Log::clear() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().lines.clear();
}
void Log::setEcho(bool echo) { state().echo = echo; }
void Log::setVerbose(bool verbose) { state().verbose = verbose; }
bool Log::contains(const std::string& fragment) {
    std::lock_guard<std::mutex> lock(state().mutex);
    for (const auto& line : state().lines)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace qe
