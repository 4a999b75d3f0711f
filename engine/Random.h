#pragma once

#include <cstdint>

namespace engine {

// Uniform random numbers from one std::mt19937 stream, mapped by fixed rules so that a seed
// gives the same sequence on every platform and standard library:
//  - integers: a 32-bit draw, rejected while it falls in the incomplete last block
//    (draw >= 2^32 - 2^32 % n), then min + draw % n;
//  - floats: the draw's top 24 bits divided by 2^24 - 1, giving [0, 1] with both ends included.
// The stream starts (and restarts on Engine::Reset) from kDefaultSeed.
class Random {
public:
    static constexpr uint32_t kDefaultSeed = 5489u;

    static void InitState(uint32_t seed);
    static uint32_t seed();
    // An integer in [min, maxExclusive); min when the range is empty; (maxExclusive, min] when reversed.
    static int Range(int min, int maxExclusive);
    // A float in [min, maxInclusive].
    static float Range(float min, float maxInclusive);
    // A float in [0, 1].
    static float value();

    static void Reset() { InitState(kDefaultSeed); }
};

}  // namespace engine
