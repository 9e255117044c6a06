// Random integers, floats, points and weighted choices; all but the circle points draw from the game's random source.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"

class RandomUtils {
public:
    // min included, max excluded.
    static std::int32_t RandomRange(std::int32_t min, std::int32_t max);
    // Both ends included.
    static float RandomRange(float min, float max);

    // A uniform point of the disk of `radius` around the origin, as (x, posY, z).
    static platform::Vector3 RandomRadius(float posY, float radius);
    static std::vector<platform::Vector3> RandomRadius(int count, float posY, float radius);
    // (uniform in center.x ± halfOfLength, center.y, uniform in center.z ± halfOfLength).
    static platform::Vector3 RandomSquare(platform::Vector3 center, float halfOfLength);

    // `ResultCount` values from `rm` between minNum (+1 unless included) and maxNum (+1 if included),
    // max excluded. Without `isSame` the values differ; the count is then capped at the number of values.
    static std::vector<std::int32_t> GetRandom(std::int32_t minNum, bool isIncludeMinNum, std::int32_t maxNum,
                                               bool isIncludeMaxNum, std::int32_t ResultCount,
                                               platform::RandomSource& rm, bool isSame);
    // True with `probability` percent, drawn from a fresh generator seeded by a new random identifier.
    static bool GetRandom(std::int32_t probability);
    // An index chosen with chance in proportion to its weight; 0 for no weights.
    static std::int32_t GetRandomWeightedIndex(std::span<const float> weights);

    // A uniform point of the horizontal disk of `radius` around `center`, at height 0 (or `posY`),
    // drawn from this class's own generator.
    static platform::Vector3 RandomCirclePoint(platform::Vector3 center, float radius);
    static std::vector<platform::Vector3> RandomCirclePoint(platform::Vector3 center, float radius, int count,
                                                            float posY);
    // The current game's circle-point generator: seeded from the clock at the game's first draw; tests seed it.
    static platform::RandomSource& random();
    static void SeedCircleRandom(std::uint64_t seed) { random().Seed(seed); }
};
