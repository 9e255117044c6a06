// The overlays' spring: it closes in on its target without passing it, keeps its velocity, and the tolerance that
// tells a settled value.
#include "guide/GuidanceMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace guidancemathtest {

TEST(GuidanceMath, SpringClosesInWithoutPassingTheTarget) {
    for (const float target : {111.8f, 3000.0f}) {
        float value = 1500;
        float velocity = 0;
        float previousGap = std::abs(value - target);
        for (int frame = 0; frame < 120; ++frame) {
            value = GuidanceMath::SmoothDamp(value, target, velocity, 0.25f, 1.0f / 60.0f);
            const float gap = std::abs(value - target);
            EXPECT_LE(gap, previousGap) << frame;
            if (target < 1500) {
                EXPECT_GE(value, target) << frame;
            } else {
                EXPECT_LE(value, target) << frame;
            }
            previousGap = gap;
        }
        EXPECT_NEAR(value, target, 0.01f) << "two seconds are eight smoothing times";
    }
}

TEST(GuidanceMath, OneStepFollowsTheSpringFormula) {
    float velocity = 0;
    const float omega = 2 / 0.25f;
    const float x = omega / 60;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = 1500 - 100.0f;
    const float temp = omega * change / 60;
    const float next = GuidanceMath::SmoothDamp(1500, 100, velocity, 0.25f, 1.0f / 60);
    EXPECT_NEAR(next, 100 + (change + temp) * e, 1e-3f);
    EXPECT_NEAR(velocity, -omega * temp * e, 1e-3f);
    EXPECT_LT(velocity, 0);
}

TEST(GuidanceMath, AStepPastTheTargetLandsOnItAndStops) {
    // Moving fast upwards right below the target: the step would overshoot.
    float velocity = 10000;
    EXPECT_EQ(GuidanceMath::SmoothDamp(99, 100, velocity, 0.25f, 1.0f / 60), 100);
    EXPECT_EQ(velocity, 0);
    velocity = 0;
    EXPECT_EQ(GuidanceMath::SmoothDamp(100, 100, velocity, 0.25f, 1.0f / 60), 100) << "at the target";
    EXPECT_EQ(velocity, 0);
    velocity = 5;
    EXPECT_EQ(GuidanceMath::SmoothDamp(100, 100, velocity, 0, 1.0f / 60), 100) << "no smoothing time";
}

TEST(GuidanceMath, NoTimeMeansNoMove) {
    float velocity = -30;
    EXPECT_EQ(GuidanceMath::SmoothDamp(1500, 100, velocity, 0.25f, 0), 1500);
    EXPECT_EQ(velocity, -30);
}

TEST(GuidanceMath, ApproximatelyUsesARelativeTolerance) {
    struct Case {
        float a, b;
        bool equal;
    };
    const float tiny = std::numeric_limits<float>::denorm_min();
    for (const Case& c : {Case{1500, 1500, true}, Case{1500, 1500.001f, true}, Case{1500, 1500.01f, false},
                          Case{111.8f, 111.80005f, true}, Case{111.8f, 111.8005f, false}, Case{0, 0, true},
                          Case{0, tiny * 7, true}, Case{0, tiny * 9, false}, Case{-2, 2, false}}) {
        EXPECT_EQ(GuidanceMath::Approximately(c.a, c.b), c.equal) << c.a << " " << c.b;
    }
}

}  // namespace guidancemathtest
