/*
 * Turns asset names into paths under one process-wide search root and reads whole files; both
 * readers go through exists() and then resolve the name again with fullPath() to open it.
 */
#include "base/FileUtils.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace qe {
namespace {
std::string& root() {
    static std::string r;
    return r;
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

std::optional<std::vector<uint8_t>> FileUtils::readBytes(const std::string& name) {
    if (!exists(name)) return std::nullopt;
    std::ifstream in(fullPath(name), std::ios::binary);
    if (!in) return std::nullopt;
    // An empty file gives an empty vector, not nullopt.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::string> FileUtils::readText(const std::string& name) {
    if (!exists(name)) return std::nullopt;
    std::ifstream in(fullPath(name), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace qe
