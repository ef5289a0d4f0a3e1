// Resolves asset names against the asset folder and reads whole files.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qe {

class FileUtils {
public:
    // The folder that relative asset names are looked up in ("" = the working directory).
    static void setSearchRoot(const std::string& folder);
    static const std::string& getSearchRoot();
    // An absolute name stays as it is; a relative one is taken inside the search root.
    static std::string fullPath(const std::string& name);
    static bool exists(const std::string& name);
    static std::optional<std::vector<uint8_t>> readBytes(const std::string& name);
    static std::optional<std::string> readText(const std::string& name);
};

}  // namespace qe
