/*
 * Draws integers and floats from one shared generator, so the values after a seed depend on the
 * order of all calls.
 */
#include "engine/Random.h"

#include <random>

namespace engine {
namespace {
struct Stream {
    uint32_t seed = Random::kDefaultSeed;
    std::mt19937 engine{Random::kDefaultSeed};
};
Stream& stream() {
    static Stream s;
    return s;
}

uint32_t draw() { return static_cast<uint32_t>(stream().engine()); }

// Uniform in [0, n) for 1 <= n <= 2^32.
uint64_t below(uint64_t n) {
    constexpr uint64_t span = uint64_t{1} << 32;
    // The largest multiple of n within the span: for n = 10 it is 4294967290, and the last 6 draws
    // are rejected because they would favour the remainders 0 to 5.
    const uint64_t limit = span - span % n;
    uint64_t d = draw();
    while (d >= limit) d = draw();
    return d % n;
}
}  // namespace

void Random::InitState(uint32_t seed) {
    stream().seed = seed;
    stream().engine.seed(seed);
}

uint32_t Random::seed() { return stream().seed; }

int Random::Range(int min, int maxExclusive) {
    if (min == maxExclusive) return min;
    if (min < maxExclusive) {
        // Widened first, since the width from the lowest int to the highest, 4294967295, overflows
        // an int.
        uint64_t n = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
        return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(below(n)));
    }
    // Reversed bounds count down from min: Range(5, 2) has n = 3 and gives 5, 4 or 3.
    uint64_t n = static_cast<uint64_t>(static_cast<int64_t>(min) - maxExclusive);
    return static_cast<int>(static_cast<int64_t>(min) - static_cast<int64_t>(below(n)));
}

float Random::value() { return static_cast<float>(draw() >> 8) / 16777215.0f; }

float Random::Range(float min, float maxInclusive) {
    float t = value();
    if (t >= 1.0f) return maxInclusive;
    return min + (maxInclusive - min) * t;
}

}  // namespace engine
