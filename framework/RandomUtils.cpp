// Random draws over the game's random source, the circle points' own generator and the identifier-seeded chance.
#include "framework/RandomUtils.h"

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <unordered_set>

#include "framework/GameContext.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

std::uint64_t ClockSeed() {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

// One game's circle-point generator, seeded from the clock when the game first asks for it.
struct CirclePointRandom {
    platform::RandomSource source{ClockSeed()};
};

// A new random 128-bit identifier.
std::array<std::uint8_t, 16> NewIdentifier() {
    std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = device();
        for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
    return bytes;
}

platform::Vector3 CirclePoint(platform::Vector3 center, float radius, float height) {
    platform::RandomSource& source = RandomUtils::random();
    const double u = source.NextDouble();
    const double v = source.NextDouble();
    const double r = std::sqrt(u) * radius;
    const double theta = v * kTwoPi;
    return {static_cast<float>(center.x + r * std::cos(theta)), height,
            static_cast<float>(center.z + r * std::sin(theta))};
}

}  // namespace

std::int32_t RandomUtils::RandomRange(std::int32_t min, std::int32_t max) { return platform::Random::Range(min, max); }

float RandomUtils::RandomRange(float min, float max) { return platform::Random::Range(min, max); }

platform::Vector3 RandomUtils::RandomRadius(float posY, float radius) {
    // The square root of a uniform draw spreads the points evenly over the disk's area.
    const float r = std::sqrt(platform::Random::Value()) * radius;
    const float theta = platform::Random::Range(0.0f, static_cast<float>(kTwoPi));
    return {r * std::cos(theta), posY, r * std::sin(theta)};
}

std::vector<platform::Vector3> RandomUtils::RandomRadius(int count, float posY, float radius) {
    std::vector<platform::Vector3> points;
    if (count > 0) points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) points.push_back(RandomRadius(posY, radius));
    return points;
}

platform::Vector3 RandomUtils::RandomSquare(platform::Vector3 center, float halfOfLength) {
    const float x = platform::Random::Range(center.x - halfOfLength, center.x + halfOfLength);
    const float z = platform::Random::Range(center.z - halfOfLength, center.z + halfOfLength);
    return {x, center.y, z};
}

std::vector<std::int32_t> RandomUtils::GetRandom(std::int32_t minNum, bool isIncludeMinNum, std::int32_t maxNum,
                                                 bool isIncludeMaxNum, std::int32_t ResultCount,
                                                 platform::RandomSource& rm, bool isSame) {
    const std::int64_t low = static_cast<std::int64_t>(minNum) + (isIncludeMinNum ? 0 : 1);
    const std::int64_t high = static_cast<std::int64_t>(maxNum) + (isIncludeMaxNum ? 1 : 0);
    std::vector<std::int32_t> values;
    // A range whose excluded end lies beyond 32 bits cannot be drawn from.
    if (ResultCount <= 0 || low >= high || high > std::numeric_limits<std::int32_t>::max()) return values;
    std::int64_t wanted = ResultCount;
    // Distinct values cannot outnumber the range; asking for more would never finish.
    if (!isSame && wanted > high - low) wanted = high - low;
    values.reserve(static_cast<std::size_t>(wanted));
    std::unordered_set<std::int32_t> taken;
    while (static_cast<std::int64_t>(values.size()) < wanted) {
        const std::int32_t value = rm.Range(static_cast<std::int32_t>(low), static_cast<std::int32_t>(high));
        if (!isSame && !taken.insert(value).second) continue;
        values.push_back(value);
    }
    return values;
}

bool RandomUtils::GetRandom(std::int32_t probability) {
    const std::array<std::uint8_t, 16> id = NewIdentifier();
    const std::uint32_t seed = static_cast<std::uint32_t>(id[0]) | static_cast<std::uint32_t>(id[1]) << 8 |
                               static_cast<std::uint32_t>(id[2]) << 16 | static_cast<std::uint32_t>(id[3]) << 24;
    platform::RandomSource fresh(seed);
    return fresh.Range(0, 100) < probability;
}

std::int32_t RandomUtils::GetRandomWeightedIndex(std::span<const float> weights) {
    if (weights.empty()) return 0;
    float sum = 0.0f;
    for (float w : weights) sum += w;
    for (std::size_t j = 0; j + 1 < weights.size(); ++j) {
        const float r = platform::Random::Range(0.0f, sum);
        if (weights[j] > r) return static_cast<std::int32_t>(j);
        sum -= weights[j];
    }
    return static_cast<std::int32_t>(weights.size() - 1);
}

platform::Vector3 RandomUtils::RandomCirclePoint(platform::Vector3 center, float radius) {
    return CirclePoint(center, radius, 0.0f);
}

std::vector<platform::Vector3> RandomUtils::RandomCirclePoint(platform::Vector3 center, float radius, int count,
                                                              float posY) {
    std::vector<platform::Vector3> points;
    if (count > 0) points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) points.push_back(CirclePoint(center, radius, posY));
    return points;
}

platform::RandomSource& RandomUtils::random() {
    return Framework::GameContext::Current().singletons().Get<CirclePointRandom>().source;
}
