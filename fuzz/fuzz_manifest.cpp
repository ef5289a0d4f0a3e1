// Fuzzes the asset tool's manifests and its state file: whatever names they hold, the tool
// writes and removes files only inside its output folder. The input is one text used as the
// pictures manifest, the sounds manifest and the state file of an earlier run.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Pack.h"

namespace fs = std::filesystem;

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

const fs::path& root() {
    static const fs::path path = [] {
        char name[] = "/tmp/qt_fuzz_manifest_XXXXXX";
        if (!mkdtemp(name)) std::abort();
        return fs::path(name);
    }();
    return path;
}

// Drawings and tones grow with a line's second and third words (a picture's sides, a sound's
// seconds); the reading, not the drawing, is what is fuzzed. Past the tool's own limits (8192 a
// side, 600 seconds) the line is refused before anything is drawn, so such numbers stay in.
bool small(const std::string& text) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (++count > 32) return false;
        std::istringstream words(line);
        std::string w;
        for (int i = 0; i < 3 && words >> w; ++i) {
            if (i == 0) continue;
            double v = strtod(w.c_str(), nullptr);
            if (v > 16 && v <= 8192) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos || !small(text)) return 0;
    // root/source (the manifests), root/out/pack (the output), and beside the pack a file that
    // a name leaving the pack would overwrite or remove.
    const fs::path source = root() / "source", out = root() / "out", pack = out / "pack";
    std::error_code ec;
    fs::remove_all(source, ec);
    fs::remove_all(out, ec);
    fs::create_directories(source);
    fs::create_directories(pack);
    std::ofstream(source / "pictures.txt") << text;
    std::ofstream(source / "sounds.txt") << text;
    std::ofstream(pack / ".pictures") << text;
    std::ofstream(out / "beside.png") << "x";
    quiltera::assets::buildPack(source, pack);

    // Nothing new outside the pack, and the file beside it untouched.
    for (const auto& entry : fs::recursive_directory_iterator(root())) {
        const fs::path p = entry.path();
        const std::string rel = p.lexically_relative(root()).string();
        if (rel == "source" || rel == "out" || rel == "out/beside.png" || rel.rfind("source/", 0) == 0 ||
            rel == "out/pack" || rel.rfind("out/pack/", 0) == 0)
            continue;
        std::abort();
    }
    for (const char* name : {"pictures.txt", "sounds.txt"})
        if (!fs::exists(source / name)) std::abort();
    std::ifstream beside(out / "beside.png");
    std::string kept((std::istreambuf_iterator<char>(beside)), {});
    if (kept != "x") std::abort();
    return 0;
}
