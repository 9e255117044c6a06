// Fixed steps from the wall clock, whatever the display's rate.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/sdl/StepClock.h"

namespace stepclocktest {

using platform::sdl::StepClock;

constexpr double kStep = 1.0 / 60.0;

TEST(StepClock, StepsAsOftenAsTheClockOwesWhateverTheDisplaysRate) {
    struct RateCase {
        double hz;
        int minPerFrame, maxPerFrame;
    };
    for (const RateCase c : {RateCase{60, 1, 1}, RateCase{144, 0, 1}, RateCase{30, 2, 2}, RateCase{50, 1, 2}}) {
        StepClock clock(kStep, 8);
        int total = 0, least = 100, most = 0;
        const int frames = static_cast<int>(c.hz * 10);  // ten seconds of display frames
        for (int i = 0; i < frames; ++i) {
            const int steps = clock.Advance(1.0 / c.hz);
            total += steps;
            least = std::min(least, steps);
            most = std::max(most, steps);
        }
        EXPECT_NEAR(total, 600, 1) << c.hz << " Hz";
        EXPECT_EQ(least, c.minPerFrame) << c.hz << " Hz";
        EXPECT_EQ(most, c.maxPerFrame) << c.hz << " Hz";
    }
}

TEST(StepClock, AStallCatchesUpAtMostTheCapAndThenRunsOnFromNow) {
    StepClock clock(kStep, 8);
    EXPECT_EQ(clock.Advance(1.0), 8);  // a second's stall: 60 owed, 8 taken, the rest dropped
    EXPECT_LE(clock.owed(), kStep);
    std::vector<int> next;
    for (int i = 0; i < 4; ++i) next.push_back(clock.Advance(kStep));
    EXPECT_EQ(next, (std::vector<int>{1, 1, 1, 1}));
}

TEST(StepClock, TellsHowLongUntilTheNextStepAndForgetsOnReset) {
    StepClock clock(kStep, 8);
    EXPECT_EQ(clock.Advance(kStep * 0.25), 0);
    EXPECT_NEAR(clock.untilNext(), kStep * 0.75, 1e-12);
    EXPECT_EQ(clock.Advance(-5), 0);  // a clock that went back owes nothing more
    clock.Reset();
    EXPECT_NEAR(clock.untilNext(), kStep, 1e-12);
    EXPECT_EQ(clock.Advance(kStep * 0.9), 0);
    EXPECT_EQ(clock.Advance(kStep * 0.1), 1);
}

TEST(StepClock, AStepOwedAtOnceIsTakenAtOnceAndThePaceGoesOnFromIt) {
    StepClock clock(kStep, 8);
    EXPECT_EQ(clock.Advance(0), 0);  // a new clock owes nothing yet
    clock.OweOneStep();
    EXPECT_EQ(clock.untilNext(), 0.0);
    EXPECT_EQ(clock.Advance(0), 1);
    EXPECT_NEAR(clock.untilNext(), kStep, 1e-12);
    EXPECT_EQ(clock.Advance(kStep * 0.5), 0);
    EXPECT_EQ(clock.Advance(kStep * 0.5), 1);
    // Owed on top of a part of a step already owed, it is still one step, not two.
    EXPECT_EQ(clock.Advance(kStep * 0.5), 0);
    clock.OweOneStep();
    EXPECT_EQ(clock.Advance(0), 1);
    EXPECT_EQ(clock.Advance(kStep * 0.25), 0);
    // Ten seconds at 60 Hz afterwards: the same 600 steps as ever.
    int total = 0;
    for (int i = 0; i < 600; ++i) total += clock.Advance(kStep);
    EXPECT_NEAR(total, 600, 1);
}

}  // namespace stepclocktest
