// Fuzzes the kept-progress reader: any "progress.json" is refused with a reason or read into a
// state inside the bounds the rooms index with, which then writes and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "state/Progress.h"

#include "Structured.h"

QE_FUZZ_MUTATE_AS(Json)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > ProgressFolder::kMaxStateBytes) return 0;  // the loader sets such a file aside unread
    std::string text(reinterpret_cast<const char*>(data), size), face, why;
    ProgressState state;
    if (!ProgressFolder::decode(text, state, face, why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    for (int v : state.indices)
        if (v < 0 || v > 99) std::abort();
    for (int v : state.mianmos)
        if (v != 0 && v != 1) std::abort();
    for (int v : state.macheItems)
        if (v != 0 && v != 1) std::abort();
    for (const auto& part : state.macheIndexVector)
        if (part[0] < 0 || part[0] > 4 || part[1] < 0 || part[1] > 2) std::abort();
    if (face.find('/') != std::string::npos || face.find("..") != std::string::npos) std::abort();
    ProgressState again;
    std::string faceAgain;
    if (!ProgressFolder::decode(ProgressFolder::encode(state, face), again, faceAgain, why) || !(again == state) ||
        faceAgain != face)
        std::abort();
    return 0;
}
