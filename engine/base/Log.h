// The log: printf-style lines to stderr, kept in memory so tests and dumps can read them.
#pragma once
#include <string>
#include <vector>

namespace qe {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Log {
public:
    static const std::vector<std::string>& lines();
    static void clear();
    // Whether lines also go to stderr (on by default).
    static void setEcho(bool echo);
    static bool contains(const std::string& fragment);
};

}  // namespace qe
