// Resolves asset names against the asset folder and reads whole files, each kind within its own
// size limit. A file that cannot be read (missing, too large, or an I/O error part way) reads
// as absent; the size and I/O failures are logged here with the file's name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qe {

class FileUtils {
public:
    // Far above any real asset of the kind, far below what a phone can spare.
    static constexpr size_t kMaxPictureBytes = 32u << 20;
    static constexpr size_t kMaxTextBytes = 16u << 20;
    static constexpr size_t kMaxSoundBytes = 16u << 20;  // an effect, decoded whole (music streams)

    // The folder that relative asset names are looked up in ("" = the working directory).
    static void setSearchRoot(const std::string& folder);
    static const std::string& getSearchRoot();
    // An absolute name stays as it is; a relative one is taken inside the search root.
    static std::string fullPath(const std::string& name);
    static bool exists(const std::string& name);
    // The whole file in one read, or nothing when it is missing, larger than `limit` or unreadable.
    static std::optional<std::vector<uint8_t>> readBytes(const std::string& name, size_t limit = kMaxPictureBytes);
    static std::optional<std::string> readText(const std::string& name, size_t limit = kMaxTextBytes);
};

}  // namespace qe
