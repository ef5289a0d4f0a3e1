// Builds the placeholder asset pack from assets/: pictures drawn from SVG sources (librsvg) or
// from manifest shapes, sounds from the sound manifests, and the text sources copied as they are.
#pragma once
#include <filesystem>

namespace quiltera::assets {

struct PackReport {
    int drawn = 0;     // pictures written this run
    int kept = 0;      // pictures whose source had not changed since the last run
    int removed = 0;   // pictures no source defines any more
    int sounds = 0;
    int texts = 0;
    int failures = 0;  // each one logged on stderr
};

// Everything lands in `output`'s top folder (manifest names may hold a sub-folder; a name that
// would leave the folder, absolute or with a "." or ".." part, is refused and counted). An SVG
// `src/<area>/NAME.svg` becomes NAME.png at the SVG's own width x height, and wins over a
// manifest line of the same name. Pictures are redrawn only when their source changed.
PackReport buildPack(const std::filesystem::path& source, const std::filesystem::path& output);

}  // namespace quiltera::assets
