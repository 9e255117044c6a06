// RandomUtils: ranges and their ends, points inside their areas, distinct draws and weighted choices.
#include "framework/RandomUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using platform::Vector3;

class RandomUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Random::Seed(20240131);
        RandomUtils::SeedCircleRandom(7);
    }
    static constexpr int kDraws = 20000;
};

TEST_F(RandomUtilsTest, IntegerRangeIncludesMinAndExcludesMax) {
    std::set<std::int32_t> seen;
    for (int i = 0; i < kDraws; ++i) {
        const std::int32_t v = RandomUtils::RandomRange(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<std::int32_t>{-3, -2, -1, 0, 1, 2, 3}));
    EXPECT_EQ(RandomUtils::RandomRange(5, 6), 5);
}

TEST_F(RandomUtilsTest, FloatRangeStaysWithinBothEnds) {
    float lowest = 10.0f;
    float highest = -10.0f;
    for (int i = 0; i < kDraws; ++i) {
        const float v = RandomUtils::RandomRange(-1.5f, 2.5f);
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 2.5f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_LT(lowest, -1.4f);
    EXPECT_GT(highest, 2.4f);
    EXPECT_EQ(RandomUtils::RandomRange(3.0f, 3.0f), 3.0f);
}

TEST_F(RandomUtilsTest, DrawsComeFromTheSharedSource) {
    std::vector<std::int32_t> first;
    for (int i = 0; i < 8; ++i) first.push_back(RandomUtils::RandomRange(0, 1000));
    platform::Random::Seed(20240131);
    std::vector<std::int32_t> again;
    for (int i = 0; i < 8; ++i) again.push_back(platform::Random::Range(0, 1000));
    EXPECT_EQ(first, again);
}

TEST_F(RandomUtilsTest, PointsStayInTheirAreas) {
    for (int i = 0; i < 1000; ++i) {
        const Vector3 p = RandomUtils::RandomRadius(1.5f, 2.0f);
        ASSERT_EQ(p.y, 1.5f);
        ASSERT_LE(p.x * p.x + p.z * p.z, 4.0f + 1e-4f);

        const Vector3 s = RandomUtils::RandomSquare({10, 3, -5}, 0.5f);
        ASSERT_EQ(s.y, 3.0f);
        ASSERT_GE(s.x, 9.5f);
        ASSERT_LE(s.x, 10.5f);
        ASSERT_GE(s.z, -5.5f);
        ASSERT_LE(s.z, -4.5f);

        const Vector3 c = RandomUtils::RandomCirclePoint({4, 9, 4}, 1.0f);
        ASSERT_EQ(c.y, 0.0f);
        ASSERT_LE((c.x - 4) * (c.x - 4) + (c.z - 4) * (c.z - 4), 1.0f + 1e-4f);
    }
    const auto points = RandomUtils::RandomRadius(5, 0.0f, 1.0f);
    EXPECT_EQ(points.size(), 5u);
    const auto circle = RandomUtils::RandomCirclePoint({0, 0, 0}, 3.0f, 4, 2.0f);
    ASSERT_EQ(circle.size(), 4u);
    for (const Vector3& p : circle) EXPECT_EQ(p.y, 2.0f);
}

TEST_F(RandomUtilsTest, DiskPointsCoverTheDiskEvenly) {
    // Uniform over the area: about a quarter of the points fall within half the radius.
    int inner = 0;
    for (int i = 0; i < kDraws; ++i) {
        const Vector3 p = RandomUtils::RandomCirclePoint({0, 0, 0}, 2.0f);
        if (p.x * p.x + p.z * p.z <= 1.0f) ++inner;
    }
    EXPECT_GT(inner, kDraws * 22 / 100);
    EXPECT_LT(inner, kDraws * 28 / 100);
}

TEST_F(RandomUtilsTest, CirclePointsUseTheirOwnSeededGenerator) {
    RandomUtils::SeedCircleRandom(99);
    const auto first = RandomUtils::RandomCirclePoint({1, 0, 1}, 5.0f, 3, 0.0f);
    RandomUtils::SeedCircleRandom(99);
    platform::Random::Seed(1);  // the game's random source plays no part
    const auto again = RandomUtils::RandomCirclePoint({1, 0, 1}, 5.0f, 3, 0.0f);
    EXPECT_EQ(first, again);
}

TEST_F(RandomUtilsTest, DistinctDrawsWithIncludedOrExcludedEnds) {
    platform::RandomSource rm(5);
    std::vector<std::int32_t> all = RandomUtils::GetRandom(1, true, 5, true, 5, rm, false);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));

    std::vector<std::int32_t> inner = RandomUtils::GetRandom(1, false, 5, false, 10, rm, false);  // 2..4, capped
    std::sort(inner.begin(), inner.end());
    EXPECT_EQ(inner, (std::vector<std::int32_t>{2, 3, 4}));

    const std::vector<std::int32_t> repeats = RandomUtils::GetRandom(0, true, 2, false, 50, rm, true);
    EXPECT_EQ(repeats.size(), 50u);
    for (std::int32_t v : repeats) EXPECT_TRUE(v == 0 || v == 1) << v;

    EXPECT_TRUE(RandomUtils::GetRandom(3, true, 3, false, 4, rm, true).empty());
    EXPECT_TRUE(RandomUtils::GetRandom(0, true, 9, false, 0, rm, false).empty());
}

TEST_F(RandomUtilsTest, ChanceInPercent) {
    for (int i = 0; i < 200; ++i) {
        ASSERT_FALSE(RandomUtils::GetRandom(0));
        ASSERT_TRUE(RandomUtils::GetRandom(100));
    }
}

TEST_F(RandomUtilsTest, WeightedIndex) {
    const float onlyLast[] = {0, 0, 5};
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(RandomUtils::GetRandomWeightedIndex(onlyLast), 2);
    EXPECT_EQ(RandomUtils::GetRandomWeightedIndex({}), 0);
    const float single[] = {3};
    EXPECT_EQ(RandomUtils::GetRandomWeightedIndex(single), 0);

    const float weights[] = {1, 1, 2};
    int counts[3] = {};
    for (int i = 0; i < kDraws; ++i) ++counts[RandomUtils::GetRandomWeightedIndex(weights)];
    EXPECT_NEAR(counts[0], kDraws / 4, kDraws / 40);
    EXPECT_NEAR(counts[1], kDraws / 4, kDraws / 40);
    EXPECT_NEAR(counts[2], kDraws / 2, kDraws / 40);
}

}  // namespace
