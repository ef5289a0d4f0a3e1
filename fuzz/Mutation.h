// What the custom mutators share: the run's dictionary, a seeded choice, numbers at the
// readers' limits, and libFuzzer's own byte mutation for the pieces.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace qe_fuzz {

// The words of the dictionary file, unescaped.
inline std::vector<std::string>& words() {
    static std::vector<std::string> list;
    return list;
}

inline void readDictionary(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-dict=", 6) != 0) continue;
        std::ifstream in(argv[i] + 6);
        for (std::string line; std::getline(in, line);) {
            size_t first = line.find('"'), last = line.rfind('"');
            if (line.empty() || line[0] == '#' || first == std::string::npos || last <= first) continue;
            std::string word;
            for (size_t k = first + 1; k < last; ++k) {
                if (line[k] != '\\' || k + 1 >= last) {
                    word += line[k];
                } else if (line[k + 1] == 'x' && k + 3 < last) {
                    word += static_cast<char>(std::stoi(line.substr(k + 2, 2), nullptr, 16));
                    k += 3;
                } else {
                    word += line[++k];
                }
            }
            words().push_back(word);
        }
    }
}

struct Random {
    explicit Random(unsigned seed) : engine(seed) {}
    size_t below(size_t n) { return n == 0 ? 0 : engine() % n; }
    bool oneIn(size_t n) { return below(n) == 0; }
    std::minstd_rand engine;
};

// Numbers at and across the limits the readers check.
inline double number(Random& r) {
    static const double table[] = {0,    1,     -1,   2,          3,           7,     16,          17,
                                   64,   100,   255,  256,        1000000,     1000001, -1000001,  2147483647,
                                   -2147483648.0, 4294967296.0, 0.5, -0.25, 1.5, 1e9, -1e9, 3e38, 1e-40};
    return table[r.below(sizeof table / sizeof table[0])];
}

// libFuzzer's own mutation of a short text (it draws on the dictionary too).
inline std::string mutateBytes(std::string text, size_t maxSize) {
    size_t size = text.size();
    text.resize(std::max<size_t>(maxSize, size + 16));
    size = LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(text.data()), size, text.size());
    text.resize(size);
    return text;
}

inline size_t emit(const std::string& text, uint8_t* out, size_t maxSize) {
    if (text.empty() || text.size() > maxSize) return 0;
    std::memcpy(out, text.data(), text.size());
    return text.size();
}

}  // namespace qe_fuzz
