// Progress states numbered k, every value derived from k: a loaded state tells its own number,
// and whether it is whole.
#pragma once
#include <cstdint>
#include <optional>

#include "state/Progress.h"

inline ProgressState numberedState(int k) {
    ProgressState s;
    for (size_t i = 0; i < s.indices.size(); ++i) s.indices[i] = (k + static_cast<int>(i)) % 100;
    for (size_t i = 0; i < s.mianmos.size(); ++i) s.mianmos[i] = (k >> i) & 1;
    for (size_t i = 0; i < s.macheItems.size(); ++i) s.macheItems[i] = (k + static_cast<int>(i)) % 2;
    for (int i = 0; i < k % 5; ++i) s.macheIndexVector.push_back({i, k % 3});
    return s;
}

// The colour of the face in place with state k: a new face comes with state 1 and every third.
// (Numbers repeat every 4800 states, and so does this.)
inline uint8_t faceColour(int k) { return static_cast<uint8_t>((k - k % 3) % 240 + 1); }

// The k a loaded state is numbered by, when it is exactly one of them.
inline std::optional<int> numberOf(const ProgressState& s) {
    for (int k = s.indices[0]; k < 100000; k += 100)
        if (numberedState(k) == s) return k;
    return std::nullopt;
}
