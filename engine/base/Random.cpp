#include "base/Random.h"

namespace qe {

std::mt19937& Random::engine() {
    static std::mt19937 generator(5489u);
    return generator;
}

void Random::seed(uint32_t seed) { engine().seed(seed); }

int Random::intIn(int low, int high) {
    if (high < low) return low;
    return std::uniform_int_distribution<int>(low, high)(engine());
}

float Random::unit() {
    // 24 random bits give every float in [0, 1) with equal spacing.
    return static_cast<float>(engine()() >> 8) * (1.0f / 16777216.0f);
}

}  // namespace qe
