/*
 * Draws uniform floats and integers from one shared Mersenne Twister, seeded from
 * std::random_device on first use until InitState restarts it on a repeatable sequence.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {

namespace {

std::mt19937& generator() {
    static std::mt19937 g(std::random_device{}());
    return g;
}

}  // namespace

void Random::InitState(uint32_t seed) {
    generator().seed(seed);
}

float Random::value() {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator());
}

float Random::Range(float a, float b) {
    if (a > b) std::swap(a, b);
    if (a == b) return a;
    // uniform_real_distribution is half-open; nudging the end keeps b reachable.
    float v = std::uniform_real_distribution<float>(a, std::nextafter(b, b + 1.0f))(generator());
    return v > b ? b : v;
}

int Random::Range(int m, int n) {
    // An empty range would break the distribution's precondition; Range(0, 3) yields 0, 1 or 2.
    if (n <= m) return m;
    return std::uniform_int_distribution<int>(m, n - 1)(generator());
}

}  // namespace engine
