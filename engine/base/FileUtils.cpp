#include "base/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Log.h"

namespace qe {
namespace {
std::string& root() {
    static std::string r;
    return r;
}

// Reads a regular file into `out` (a vector of bytes or a string). The buffer is sized from
// stat once; a file that says 0 bytes (procfs) or grows while read is read on, within the limit.
template <class Buffer>
bool readWhole(const std::string& name, size_t limit, Buffer& out) {
    const std::string path = FileUtils::fullPath(name);
    struct stat st;
    if (name.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;  // missing: the caller says so
    auto tooLarge = [&](unsigned long long size) {
        log("FileUtils: \"%s\" is %llu bytes or more, larger than the %zu bytes allowed; not read", name.c_str(), size, limit);
        return false;
    };
    if (static_cast<unsigned long long>(st.st_size) > limit) return tooLarge(static_cast<unsigned long long>(st.st_size));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        log("FileUtils: cannot open \"%s\": %s", name.c_str(), strerror(errno));
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size) + 1);  // one byte more, to meet the end in the same buffer
    size_t got = 0;
    bool ok = true;
    for (;;) {
        if (got == out.size()) {
            if (got > limit) {
                ok = tooLarge(got);
                break;
            }
            out.resize(std::min(limit + 1, std::max<size_t>(got * 2, 4096)));
        }
        const ssize_t n = ::read(fd, &out[got], out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            log("FileUtils: error reading \"%s\" after %zu bytes: %s", name.c_str(), got, strerror(errno));
            ok = false;
            break;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok) {
        out = Buffer();
        return false;
    }
    out.resize(got);
    return true;
}
}  // namespace

void FileUtils::setSearchRoot(const std::string& folder) {
    root() = folder;
    // Keeps the root either empty or ending in '/', so fullPath() can simply concatenate: "assets"
    // becomes "assets/", and "a.png" then resolves to "assets/a.png".
    if (!root().empty() && root().back() != '/') root() += '/';
}

const std::string& FileUtils::getSearchRoot() { return root(); }

std::string FileUtils::fullPath(const std::string& name) {
    if (name.empty() || name[0] == '/') return name;
    return root() + name;
}

bool FileUtils::exists(const std::string& name) {
    struct stat st;
    return !name.empty() && stat(fullPath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::vector<uint8_t>> FileUtils::readBytes(const std::string& name, size_t limit) {
    std::vector<uint8_t> bytes;
    if (!readWhole(name, limit, bytes)) return std::nullopt;
    return bytes;
}

std::optional<std::string> FileUtils::readText(const std::string& name, size_t limit) {
    std::string text;
    if (!readWhole(name, limit, text)) return std::nullopt;
    return text;
}

}  // namespace qe
