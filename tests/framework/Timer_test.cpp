// Timer on the virtual clock: counts, immediate calls, restarts, and what happens without Core.
#include <gtest/gtest.h>

#include <memory>

#include "framework/Core.h"
#include "framework/Timer.h"
#include "support/TestWorld.h"

namespace {

using Framework::Core;
using Framework::Timer;

// Steps a virtual clock at 60 frames per second and compares the callbacks and stop notices a
// timer produces with the expected totals. The fixture creates Core before each test body, because
// ticks reach the callback through Core's queue. Make wires a timer's callback and stop listener
// to the fixture's two counters; a test then steps the world and reads them. The last two tests do
// without the fixture: one leaves Core out, the other keeps no handle to its timer.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { Core::instance(); }

    std::shared_ptr<Timer> Make(float interval, int count, bool invoke = false) {
        auto timer = Timer::Create([this](const std::any&) { ++calls; }, interval, count, {}, invoke);
        timer->AddStopListener([this] { ++stops; });
        return timer;
    }

    test::TestWorld world;
    int calls = 0;
    int stops = 0;
};

struct CountCase {
    const char* name;
    float interval;
    int count;
    bool invoke;
    int frames;  // at 60 fps
    int expectedCalls;
    bool expectedRunning;
    int expectedStops;
};

TEST_F(TimerTest, CountsAndImmediateCalls) {
    const CountCase cases[] = {
        {"once", 1.0f, 1, false, 240, 1, false, 1},
        {"three times", 0.5f, 3, false, 240, 3, false, 1},
        {"unlimited with 0", 0.5f, 0, false, 180, 6, true, 0},
        {"unlimited with -1", 0.5f, -1, false, 180, 6, true, 0},
        {"invoke adds one call now", 1.0f, 1, true, 240, 2, false, 1},
        {"invoke with three", 0.25f, 3, true, 240, 4, false, 1},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        stops = 0;
        // With invoke set, the first callback has already run when this returns. It comes on top
        // of the count: 0.25 s with count 3 gives 1 + 3 = 4 calls.
        auto timer = Make(c.interval, c.count, c.invoke);
        EXPECT_EQ(calls, c.invoke ? 1 : 0);
        world.StepFrames(c.frames);
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(timer->running(), c.expectedRunning);
        EXPECT_EQ(stops, c.expectedStops);
        // Dropping the handle does not end a timer, so an unlimited one must be stopped here or it
        // would add to the counters of the next case.
        timer->Stop(false);
    }
}

TEST_F(TimerTest, OneShotRunsInTheFrameItsIntervalEnds) {
    Make(1.0f, 1);
    world.StepFrames(59);
    EXPECT_EQ(calls, 0);
    world.Step();  // frame 60: the virtual clock reaches 1 s, the tick is drained by Core that frame
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Timer::RunningCount(), 0u);  // a finished one-shot lets itself go
}

TEST_F(TimerTest, RestartGoesBackToTheLastCountOrTakesANewOne) {
    auto timer = Make(0.5f, 3);
    world.StepFrames(120);
    ASSERT_EQ(calls, 3);
    ASSERT_FALSE(timer->running());

    // A negative interval keeps the current one, and -1 as count means the last configured count
    // here, not unlimited as it does in Create.
    timer->Restart(-1.0f, -1, false);  // the count last configured: 3
    EXPECT_EQ(timer->count(), 3);
    EXPECT_TRUE(timer->running());
    world.StepFrames(120);
    EXPECT_EQ(calls, 6);
    EXPECT_FALSE(timer->running());

    timer->Restart(0.25f, 5, true);  // five more, one now
    EXPECT_EQ(calls, 7);
    world.StepFrames(120);
    EXPECT_EQ(calls, 12);

    timer->Restart(-1.0f, -1, false);  // remembers 5, keeps 0.25 s
    EXPECT_EQ(timer->count(), 5);
    EXPECT_NEAR(timer->intervalMilliseconds(), 250.0, 1e-3);
    world.StepFrames(120);
    // 12 calls so far plus five; the earlier immediate call is not repeated.
    EXPECT_EQ(calls, 17);
    EXPECT_EQ(stops, 4);  // one per run that counted down
}

TEST_F(TimerTest, RestartStartsAFullIntervalFromNow) {
    auto timer = Make(1.0f, 1);
    world.StepFrames(45);
    // The 45 frames already waited are dropped. If they still counted, the call would come 15
    // frames after this line instead of 60.
    timer->Restart(-1.0f, -1, false);
    world.StepFrames(59);
    EXPECT_EQ(calls, 0);
    world.Step();
    EXPECT_EQ(calls, 1);
}

TEST_F(TimerTest, IntervalsAtOrBelowZeroUseTheShortestInterval) {
    auto timer = Make(0.0f, 0);
    EXPECT_NEAR(timer->intervalMilliseconds(), 0.1, 1e-6);
    world.Step();
    // 1/60 s holds 166 whole ticks of 0.1 ms; each queues one call, all run in the frame's drain.
    EXPECT_GE(calls, 166);
    EXPECT_LE(calls, 167);
    timer->Restart(-5.0f, -1, false);
    EXPECT_NEAR(timer->intervalMilliseconds(), 0.1, 1e-6);
    timer->Stop(false);
}

TEST_F(TimerTest, StopCallsOnceIfAskedAndRaisesTheStopListeners) {
    auto timer = Make(1.0f, 0);
    timer->Stop(true);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(timer->running());
    world.StepFrames(180);
    EXPECT_EQ(calls, 1);
}

TEST(TimerWithoutCore, MakesNoCallAndStopsAtItsFirstTick) {
    test::TestWorld world;
    int calls = 0;
    int stops = 0;
    auto timer = Timer::Create([&](const std::any&) { ++calls; }, 0.5f, 3);
    timer->AddStopListener([&] { ++stops; });
    ASSERT_FALSE(Core::HasQueue());
    // 29 frames fall just short of 0.5 s. The next one brings the first tick, which ends the run
    // although the count is 3.
    world.StepFrames(29);
    EXPECT_TRUE(timer->running());
    world.Step();
    EXPECT_FALSE(timer->running());
    EXPECT_EQ(stops, 1);
    world.StepFrames(120);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(stops, 1);
}

TEST(TimerLifetime, AFireAndForgetTimerStillCallsBack) {
    test::TestWorld world;
    Core::instance();
    int calls = 0;
    // The payload 7 reaches the callback as an int inside std::any, so a sum of 7 shows exactly
    // one call with the right argument.
    Timer::Create([&](const std::any& arg) { calls += std::any_cast<int>(arg); }, 0.5f, 1, 7);
    world.StepFrames(30);
    EXPECT_EQ(calls, 7);
}

}  // namespace
