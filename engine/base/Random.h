// The shared random generator: one per process, seedable so that scripted runs repeat.
#pragma once
#include <cstdint>
#include <random>

namespace qe {

class Random {
public:
    static void seed(uint32_t seed);
    // Uniform integer in [low, high], both included.
    static int intIn(int low, int high);
    // Uniform float in [0, 1).
    static float unit();
    // Uniform float in [-1, 1).
    static float minusOneToOne() { return unit() * 2.0f - 1.0f; }
    static std::mt19937& engine();
};

}  // namespace qe
