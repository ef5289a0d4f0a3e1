// The log: printf-style lines to stderr, kept in memory so tests and dumps can read them.
// Any thread may write it (pictures are read and decoded on worker threads).
#pragma once
#include <string>
#include <vector>

namespace qe {

// A warning or an error, or what a person running the program should see: kept and printed.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A developer's trace (an animation started, a dialogue over): kept, printed only when verbose.
void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Log {
public:
    // A copy: a worker thread may add a line while the caller reads.
    static std::vector<std::string> lines();
    static void clear();
    // Whether lines also go to stderr (on by default).
    static void setEcho(bool echo);
    // Whether debug lines go to stderr too (off by default); they are kept either way.
    static void setVerbose(bool verbose);
    static bool contains(const std::string& fragment);
};

}  // namespace qe
