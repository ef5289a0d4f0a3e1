/*
 * Formats messages into one process-wide list, echoing them to stderr when enabled; the Log
 * queries read that same list.
 */
#include "base/Log.h"

#include <cstdarg>
#include <cstdio>

namespace qe {
namespace {
struct LogState {
    std::vector<std::string> lines;
    bool echo = true;
};
LogState& state() {
    static LogState s;
    return s;
}
constexpr size_t kMaxLines = 10000;  // a runaway loop must not eat the memory
}  // namespace

void log(const char* format, ...) {
    // Longer messages are cut to 2047 characters plus the terminator.
    char buffer[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    LogState& s = state();
    if (s.echo) fprintf(stderr, "%s\n", buffer);
    // At 10000 lines the oldest 5000 go at once, so the costly front erase is rare and 5001 remain
    // after the append.
    if (s.lines.size() == kMaxLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxLines / 2);
    s.lines.emplace_back(buffer);
}

const std::vector<std::string>& Log::lines() { return state().lines; }
void Log::clear() { state().lines.clear(); }
void Log::setEcho(bool echo) { state().echo = echo; }
bool Log::contains(const std::string& fragment) {
    for (const auto& line : state().lines)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace qe
