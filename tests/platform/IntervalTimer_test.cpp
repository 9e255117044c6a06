// Tests of interval timers on the virtual clock: periods, one-shots, restarts, ordering, and tick-time changes.
#include "platform/core/IntervalTimer.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using platform::IntervalTimer;
using platform::TimerService;
using platform::VirtualTimerService;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class VirtualTimerTest : public testing::Test {
protected:
    // A timer whose ticks record the virtual time they fire at.
    std::unique_ptr<IntervalTimer> MakeTimer(double ms, bool autoReset, std::vector<double>& ticks) {
        auto timer = clock_.CreateTimer();
        timer->SetInterval(ms);
        timer->SetAutoReset(autoReset);
        timer->SetElapsed([this, &ticks] { ticks.push_back(clock_.now()); });
        return timer;
    }

    void StepFrames(int frames, double dt = kFrame) {
        for (int i = 0; i < frames; ++i) clock_.Advance(dt);
    }

    VirtualTimerService clock_;
};

}  // namespace

struct PeriodCase {
    const char* name;
    double intervalMs;
    bool autoReset;
    double dt;
    int steps;
    int ticks;
    double firstTick;  // seconds
};

void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class VirtualTimerPeriodTest : public VirtualTimerTest, public testing::WithParamInterface<PeriodCase> {};

TEST_P(VirtualTimerPeriodTest, TicksAtEachDeadline) {
    const PeriodCase& c = GetParam();
    std::vector<double> ticks;
    auto timer = MakeTimer(c.intervalMs, c.autoReset, ticks);
    timer->Enable();
    StepFrames(c.steps, c.dt);
    ASSERT_EQ(static_cast<int>(ticks.size()), c.ticks);
    if (ticks.empty()) return;
    EXPECT_NEAR(ticks.front(), c.firstTick, 1e-9);
    // every tick exactly one interval after the one before, however the frames fall
    const double interval = timer->interval() / 1000.0;
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i] - ticks[i - 1], interval, 1e-9) << i;
    EXPECT_EQ(timer->enabled(), c.autoReset);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VirtualTimerPeriodTest,
    testing::Values(PeriodCase{"SecondNotYetReached", 1000, true, kFrame, 59, 0, 0},
                    PeriodCase{"SixtyFramesReachOneSecond", 1000, true, kFrame, 60, 1, 1.0},
                    PeriodCase{"ThreeSeconds", 1000, true, kFrame, 180, 3, 1.0},
                    PeriodCase{"OneShotTicksOnce", 1000, false, kFrame, 180, 1, 1.0},
                    PeriodCase{"HalfSecondOneShot", 500, false, kFrame, 30, 1, 0.5},
                    PeriodCase{"ShortIntervalSeveralPerFrame", 5, true, kFrame, 60, 200, 0.005},
                    PeriodCase{"OneBigStep", 250, true, 1.0, 1, 4, 0.25},
                    PeriodCase{"MinimumInterval", 0.1, true, 0.01, 1, 100, 0.0001},
                    PeriodCase{"ZeroIsClampedToMinimum", 0, true, 0.01, 1, 100, 0.0001},
                    PeriodCase{"NegativeIsClampedToMinimum", -5, true, 0.01, 1, 100, 0.0001},
                    PeriodCase{"NanIsClampedToMinimum", std::nan(""), true, 0.01, 1, 100, 0.0001}),
    [](const testing::TestParamInfo<PeriodCase>& info) { return std::string(info.param.name); });

TEST_F(VirtualTimerTest, IntervalSettingsAreReadBack) {
    auto timer = clock_.CreateTimer();
    EXPECT_EQ(timer->interval(), IntervalTimer::kDefaultIntervalMs);
    EXPECT_TRUE(timer->autoReset());
    EXPECT_FALSE(timer->enabled());
    timer->SetInterval(250.5);
    EXPECT_EQ(timer->interval(), 250.5);
    timer->SetInterval(-1);
    EXPECT_EQ(timer->interval(), IntervalTimer::kMinIntervalMs);
    timer->SetInterval(1e12);
    EXPECT_EQ(timer->interval(), IntervalTimer::kMaxIntervalMs);
    timer->SetAutoReset(false);
    EXPECT_FALSE(timer->autoReset());
}

TEST_F(VirtualTimerTest, NothingTicksUntilEnabled) {
    std::vector<double> ticks;
    auto timer = MakeTimer(100, true, ticks);
    StepFrames(120);
    EXPECT_TRUE(ticks.empty());
    timer->Enable();  // the period starts now, at 2 s
    clock_.Advance(0.1);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_NEAR(ticks[0], 2.1, 1e-9);
}

TEST_F(VirtualTimerTest, DisableAndEnableStartANewPeriod) {
    std::vector<double> ticks;
    auto timer = MakeTimer(1000, true, ticks);
    timer->Enable();
    clock_.Advance(0.6);
    timer->Disable();
    EXPECT_FALSE(timer->enabled());
    clock_.Advance(1.0);
    EXPECT_TRUE(ticks.empty());
    timer->Enable();  // at 1.6
    clock_.Advance(0.9);
    EXPECT_TRUE(ticks.empty());
    clock_.Advance(0.1);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_NEAR(ticks[0], 2.6, 1e-9);
}

TEST_F(VirtualTimerTest, EnablingAnEnabledTimerKeepsItsPeriod) {
    std::vector<double> ticks;
    auto timer = MakeTimer(1000, true, ticks);
    timer->Enable();
    clock_.Advance(0.6);
    timer->Enable();
    clock_.Advance(0.4);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_NEAR(ticks[0], 1.0, 1e-9);
}

TEST_F(VirtualTimerTest, ChangingTheIntervalOfAnEnabledTimerRestartsItsPeriod) {
    std::vector<double> ticks;
    auto timer = MakeTimer(1000, true, ticks);
    timer->Enable();
    clock_.Advance(0.5);
    timer->SetInterval(200);
    clock_.Advance(0.5);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_NEAR(ticks[0], 0.7, 1e-9);
    EXPECT_NEAR(ticks[1], 0.9, 1e-9);
}

TEST_F(VirtualTimerTest, ChangingTheIntervalOfADisabledTimerDoesNotEnableIt) {
    std::vector<double> ticks;
    auto timer = MakeTimer(1000, true, ticks);
    timer->SetInterval(10);
    clock_.Advance(1.0);
    EXPECT_FALSE(timer->enabled());
    EXPECT_TRUE(ticks.empty());
}

TEST_F(VirtualTimerTest, OneShotCanBeEnabledAgain) {
    std::vector<double> ticks;
    auto timer = MakeTimer(500, false, ticks);
    timer->Enable();
    clock_.Advance(2.0);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_FALSE(timer->enabled());
    timer->Enable();  // at 2.0
    clock_.Advance(2.0);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_NEAR(ticks[1], 2.5, 1e-9);
}

TEST_F(VirtualTimerTest, TimersFireInDeadlineOrderWithinOneAdvance) {
    std::vector<std::pair<char, double>> order;
    auto a = clock_.CreateTimer();
    auto b = clock_.CreateTimer();
    a->SetInterval(300);
    b->SetInterval(200);
    a->SetElapsed([&] { order.emplace_back('a', clock_.now()); });
    b->SetElapsed([&] { order.emplace_back('b', clock_.now()); });
    a->Enable();
    b->Enable();
    clock_.Advance(1.0);
    // at 0.6 both are due; a's deadline was scheduled first (at 0.3, b's at 0.4)
    const std::vector<std::pair<char, double>> expected{{'b', 0.2}, {'a', 0.3}, {'b', 0.4}, {'a', 0.6},
                                                        {'b', 0.6}, {'b', 0.8}, {'a', 0.9}, {'b', 1.0}};
    ASSERT_EQ(order.size(), expected.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i].first, expected[i].first) << i;
        EXPECT_NEAR(order[i].second, expected[i].second, 1e-9) << i;
    }
}

TEST_F(VirtualTimerTest, DisablingFromInsideItsTickStopsIt) {
    int ticks = 0;
    auto timer = clock_.CreateTimer();
    timer->SetInterval(100);
    timer->SetElapsed([&] {
        if (++ticks == 3) timer->Disable();
    });
    timer->Enable();
    clock_.Advance(5.0);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer->enabled());
}

TEST_F(VirtualTimerTest, IntervalChangedInsideATickCountsFromThatTick) {
    std::vector<double> ticks;
    auto timer = clock_.CreateTimer();
    timer->SetInterval(100);
    timer->SetElapsed([&] {
        ticks.push_back(clock_.now());
        if (ticks.size() == 1) timer->SetInterval(300);
    });
    timer->Enable();
    clock_.Advance(0.75);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_NEAR(ticks[0], 0.1, 1e-9);
    EXPECT_NEAR(ticks[1], 0.4, 1e-9);
    EXPECT_NEAR(ticks[2], 0.7, 1e-9);
}

TEST_F(VirtualTimerTest, TimerEnabledInsideAnotherTickStartsAtThatTick) {
    std::vector<double> ticks;
    auto later = MakeTimer(150, false, ticks);
    auto first = clock_.CreateTimer();
    first->SetInterval(100);
    first->SetAutoReset(false);
    first->SetElapsed([&] { later->Enable(); });
    first->Enable();
    clock_.Advance(1.0);  // one step: `later` still fires inside it
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_NEAR(ticks[0], 0.25, 1e-9);
}

TEST_F(VirtualTimerTest, DestroyingATimerInsideItsOwnTickIsSafe) {
    int ticks = 0;
    std::unique_ptr<IntervalTimer> timer = clock_.CreateTimer();
    auto payload = std::make_shared<std::string>("captured state");
    timer->SetInterval(100);
    timer->SetElapsed([&, payload] {
        ++ticks;
        timer.reset();
        EXPECT_EQ(*payload, "captured state");  // the running handler is still whole
    });
    timer->Enable();
    payload.reset();
    clock_.Advance(1.0);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer, nullptr);
}

TEST_F(VirtualTimerTest, ReplacingTheHandlerInsideATickKeepsTheRunningOne) {
    std::vector<std::string> calls;
    auto timer = clock_.CreateTimer();
    timer->SetInterval(100);
    auto name = std::make_shared<std::string>("old");
    timer->SetElapsed([&, name] {
        timer->SetElapsed([&] { calls.push_back("new"); });
        calls.push_back(*name);  // after its own replacement
    });
    name.reset();
    timer->Enable();
    clock_.Advance(0.2);
    EXPECT_EQ(calls, (std::vector<std::string>{"old", "new"}));
}

TEST_F(VirtualTimerTest, AdvanceFromInsideATickIsIgnored) {
    platform::Log::SetEcho(false);
    int ticks = 0;
    auto timer = clock_.CreateTimer();
    timer->SetInterval(100);
    timer->SetElapsed([&] {
        ++ticks;
        clock_.Advance(10.0);
    });
    timer->Enable();
    clock_.Advance(0.35);
    platform::Log::SetEcho(true);
    EXPECT_EQ(ticks, 3);
    EXPECT_NEAR(clock_.now(), 0.35, 1e-9);
}

TEST_F(VirtualTimerTest, NegativeAdvanceDoesNotTurnTimeBack) {
    clock_.Advance(1.0);
    clock_.Advance(-0.5);
    EXPECT_NEAR(clock_.now(), 1.0, 1e-12);
}

TEST_F(VirtualTimerTest, AThrowingHandlerIsLoggedAndTheTimerGoesOn) {
    std::vector<std::string> errors;
    platform::Log::SetEcho(false);
    const auto id = platform::Log::AddListener([&](const std::string& text, const std::string&, platform::LogLevel level) {
        if (level == platform::LogLevel::Error) errors.push_back(text);
    });
    int ticks = 0;
    auto timer = clock_.CreateTimer();
    timer->SetInterval(100);
    timer->SetElapsed([&] {
        ++ticks;
        throw std::runtime_error("boom");
    });
    timer->Enable();
    clock_.Advance(0.3);
    platform::Log::RemoveListener(id);
    platform::Log::SetEcho(true);
    EXPECT_EQ(ticks, 3);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

TEST(VirtualTimerLifetimeTest, TimerOutlivingItsServiceNeverTicksAndIsSafeToUse) {
    auto service = std::make_unique<VirtualTimerService>();
    int ticks = 0;
    auto timer = service->CreateTimer();
    timer->SetElapsed([&] { ++ticks; });
    timer->Enable();
    service.reset();
    timer->Disable();
    timer->SetInterval(10);
    timer->Enable();
    timer.reset();
    EXPECT_EQ(ticks, 0);
}

TEST(TimerServiceCurrentTest, DefaultsToAThreadServiceAndCanBeReplaced) {
    TimerService::ResetCurrent();
    EXPECT_NE(dynamic_cast<platform::ThreadTimerService*>(&TimerService::Current()), nullptr);
    EXPECT_EQ(&TimerService::Current(), &TimerService::Current());

    auto owned = std::make_unique<VirtualTimerService>();
    VirtualTimerService* virtualClock = owned.get();
    TimerService::SetCurrent(std::move(owned));
    EXPECT_EQ(&TimerService::Current(), virtualClock);

    int ticks = 0;
    auto timer = TimerService::Current().CreateTimer();
    timer->SetInterval(50);
    timer->SetElapsed([&] { ++ticks; });
    timer->Enable();
    virtualClock->Advance(0.1);
    EXPECT_EQ(ticks, 2);

    TimerService::ResetCurrent();  // the timer stays safe to destroy afterwards
    timer.reset();
    EXPECT_NE(dynamic_cast<platform::ThreadTimerService*>(&TimerService::Current()), nullptr);
    TimerService::ResetCurrent();
}
