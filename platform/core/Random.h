// The game's seedable random source: every random draw of the game goes through it,
// so a run with the same seed, inputs and time step is identical.
#pragma once

#include <cstdint>

namespace platform {

// xoshiro128** — small, fast, and the same sequence on every platform and compiler.
class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed = 0x6e6967687463ULL) { Seed(seed); }

    void Seed(std::uint64_t seed);
    std::uint32_t NextUInt();
    // Uniform in [0, 1).
    double NextDouble();
    // Uniform integer in [min, max); returns min when max <= min.
    std::int32_t Range(std::int32_t min, std::int32_t max);
    // Uniform float in [min, max], both ends included.
    float Range(float min, float max);
    // Uniform float in [0, 1], both ends included.
    float Value();

private:
    std::uint32_t state_[4]{};
};

// The current game's one source (its engine context's); a rebuilt game starts with a new one.
class Random {
public:
    static RandomSource& Shared();
    static void Seed(std::uint64_t seed) { Shared().Seed(seed); }
    static std::int32_t Range(std::int32_t min, std::int32_t max) { return Shared().Range(min, max); }
    static float Range(float min, float max) { return Shared().Range(min, max); }
    static float Value() { return Shared().Value(); }
};

}  // namespace platform
