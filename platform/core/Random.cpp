// The shared random source: xoshiro128** seeded through splitmix64.
#include "platform/core/Random.h"

#include "platform/core/EngineContext.h"

namespace platform {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void RandomSource::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    std::uint64_t a = SplitMix64(x);
    std::uint64_t b = SplitMix64(x);
    state_[0] = static_cast<std::uint32_t>(a);
    state_[1] = static_cast<std::uint32_t>(a >> 32);
    state_[2] = static_cast<std::uint32_t>(b);
    state_[3] = static_cast<std::uint32_t>(b >> 32);
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

std::uint32_t RandomSource::NextUInt() {
    const std::uint32_t result = Rotl(state_[1] * 5, 7) * 9;
    const std::uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 11);
    return result;
}

double RandomSource::NextDouble() {
    // 53 random bits from two draws.
    const std::uint64_t hi = NextUInt() >> 5;  // 27 bits
    const std::uint64_t lo = NextUInt() >> 6;  // 26 bits
    return static_cast<double>((hi << 26) | lo) * (1.0 / 9007199254740992.0);
}

std::int32_t RandomSource::Range(std::int32_t min, std::int32_t max) {
    if (max <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection sampling keeps the draw unbiased.
    const std::uint64_t limit = (0x100000000ULL / span) * span;
    std::uint64_t draw;
    do {
        draw = NextUInt();
    } while (draw >= limit);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(draw % span));
}

float RandomSource::Value() {
    // 24 bits over [0, 2^24] inclusive gives both ends.
    const std::uint32_t draw = static_cast<std::uint32_t>(Range(0, (1 << 24) + 1));
    return static_cast<float>(draw) / static_cast<float>(1 << 24);
}

float RandomSource::Range(float min, float max) { return min + (max - min) * Value(); }

RandomSource& Random::Shared() { return EngineContext::Current().random(); }

}  // namespace platform
