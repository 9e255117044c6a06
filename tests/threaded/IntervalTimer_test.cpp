// Tests of interval timers on the real worker thread: self-disable, disable and destroy while ticking, locks.
#include "platform/core/IntervalTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using platform::IntervalTimer;
using platform::ThreadTimerService;

namespace {

using namespace std::chrono_literals;

// Generous bound for waiting on the worker; it only keeps a broken build from hanging, it measures nothing.
constexpr auto kPatience = 20s;

// Lets the worker run for a while, to see whether something happens that must not.
void Linger() { std::this_thread::sleep_for(50ms); }

// Waits until `done` holds, under `mutex`, with `changed` signalled by the tick.
template <typename Predicate>
bool WaitFor(std::mutex& mutex, std::condition_variable& changed, Predicate done) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kPatience, done);
}

// Polls `done` until it holds or patience runs out; returns whether it held.
template <typename Predicate>
bool SpinUntil(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

class ThreadTimerTest : public testing::Test {
protected:
    ThreadTimerService service_;
};

}  // namespace

TEST_F(ThreadTimerTest, TicksOnTheWorkerUntilItDisablesItselfInsideItsTick) {
    std::mutex mutex;
    std::condition_variable changed;
    int ticks = 0;
    std::vector<std::thread::id> threads;
    auto timer = service_.CreateTimer();
    IntervalTimer* raw = timer.get();
    timer->SetInterval(5);
    timer->SetElapsed([&] {
        std::lock_guard lock(mutex);
        threads.push_back(std::this_thread::get_id());
        if (++ticks == 5) raw->Disable();
        changed.notify_all();
    });
    timer->Enable();
    ASSERT_TRUE(WaitFor(mutex, changed, [&] { return ticks >= 5; }));
    Linger();
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(ticks, 5);
        for (const auto id : threads) EXPECT_NE(id, std::this_thread::get_id());
        for (const auto id : threads) EXPECT_EQ(id, threads.front());  // one worker serves the service
    }
    EXPECT_FALSE(timer->enabled());
}

TEST_F(ThreadTimerTest, OneShotTicksOnce) {
    std::atomic<int> ticks{0};
    auto timer = service_.CreateTimer();
    timer->SetInterval(1);
    timer->SetAutoReset(false);
    timer->SetElapsed([&] { ++ticks; });
    timer->Enable();
    ASSERT_TRUE(SpinUntil([&] { return ticks.load() > 0; }));
    Linger();
    EXPECT_EQ(ticks.load(), 1);
    EXPECT_FALSE(timer->enabled());
}

TEST_F(ThreadTimerTest, DisableFromTheMainThreadWhileTicking) {
    std::atomic<int> ticks{0};
    std::atomic<bool> disabled{false};
    std::atomic<int> startedAfterDisable{0};
    auto timer = service_.CreateTimer();
    timer->SetInterval(IntervalTimer::kMinIntervalMs);
    timer->SetElapsed([&] {
        if (disabled.load()) ++startedAfterDisable;
        ++ticks;
    });
    timer->Enable();
    ASSERT_TRUE(SpinUntil([&] { return ticks.load() >= 20; }));
    timer->Disable();
    disabled = true;
    Linger();
    // At most the one tick that had already begun when Disable ran.
    EXPECT_LE(startedAfterDisable.load(), 1);
    EXPECT_FALSE(timer->enabled());
}

TEST_F(ThreadTimerTest, DestroyFromTheMainThreadWaitsForARunningTick) {
    for (int round = 0; round < 20; ++round) {
        auto state = std::make_unique<std::vector<int>>();
        std::atomic<bool> destroyed{false};
        std::atomic<int> afterDestroy{0};
        std::atomic<int> ticks{0};
        auto timer = service_.CreateTimer();
        timer->SetInterval(IntervalTimer::kMinIntervalMs);
        timer->SetElapsed([&, data = state.get()] {
            if (destroyed.load()) ++afterDestroy;
            data->push_back(ticks.load());  // freed right after the timer: a late tick would be a use after free
            std::this_thread::sleep_for(50us);
            ++ticks;
        });
        timer->Enable();
        ASSERT_TRUE(SpinUntil([&] { return ticks.load() >= 3; }));
        timer.reset();
        destroyed = true;
        state.reset();
        EXPECT_EQ(afterDestroy.load(), 0) << round;
    }
}

TEST_F(ThreadTimerTest, DestroyInsideItsOwnTickOnTheWorker) {
    std::mutex mutex;
    std::condition_variable changed;
    bool gone = false;
    int ticks = 0;
    std::unique_ptr<IntervalTimer> timer = service_.CreateTimer();
    timer->SetInterval(2);
    timer->SetElapsed([&] {
        std::lock_guard lock(mutex);
        ++ticks;
        timer.reset();
        gone = true;
        changed.notify_all();
    });
    timer->Enable();
    ASSERT_TRUE(WaitFor(mutex, changed, [&] { return gone; }));
    Linger();
    std::lock_guard lock(mutex);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer, nullptr);
}

TEST_F(ThreadTimerTest, ControlCallsDoNotWaitForATickBlockedOnTheCallersLock) {
    // The tick handler takes a lock (as the frame queue's lock) that the main thread holds while it stops,
    // retimes and restarts the timer: none of those calls may wait for the tick.
    std::mutex queueLock;
    std::atomic<bool> entered{false};
    std::atomic<int> ticks{0};
    auto timer = service_.CreateTimer();
    timer->SetInterval(1);
    timer->SetElapsed([&] {
        entered = true;
        std::lock_guard lock(queueLock);
        ++ticks;
    });
    {
        std::unique_lock lock(queueLock);
        timer->Enable();
        ASSERT_TRUE(SpinUntil([&] { return entered.load(); }));
        timer->Disable();
        timer->SetInterval(3);
        timer->SetAutoReset(false);
        timer->Enable();
        EXPECT_TRUE(timer->enabled());
        EXPECT_EQ(timer->interval(), 3.0);
    }
    ASSERT_TRUE(SpinUntil([&] { return ticks.load() >= 2; }));
    Linger();
    EXPECT_EQ(ticks.load(), 2);  // the blocked tick, then the one-shot
    timer.reset();
}

TEST_F(ThreadTimerTest, ManyTimersControlledFromTheMainThreadWhileTicking) {
    constexpr int kTimers = 8;
    std::atomic<int> ticks{0};
    std::vector<std::unique_ptr<IntervalTimer>> timers;
    for (int i = 0; i < kTimers; ++i) {
        timers.push_back(service_.CreateTimer());
        timers.back()->SetInterval(0.5 + i * 0.25);
        timers.back()->SetElapsed([&] { ++ticks; });
        timers.back()->Enable();
    }
    for (int round = 0; round < 300; ++round) {
        IntervalTimer& timer = *timers[static_cast<std::size_t>(round % kTimers)];
        switch (round % 4) {
            case 0: timer.Disable(); break;
            case 1: timer.Enable(); break;
            case 2: timer.SetInterval(0.2 + (round % 7) * 0.1); break;
            default: timer.SetElapsed([&] { ticks += 2; }); break;
        }
        if (round % 50 == 0) std::this_thread::sleep_for(1ms);
    }
    for (auto& timer : timers) timer->Enable();
    ASSERT_TRUE(SpinUntil([&] { return ticks.load() >= 100; }));
    timers.clear();
    const int settled = ticks.load();
    Linger();
    EXPECT_EQ(ticks.load(), settled);  // destroyed timers tick no more
}

TEST(ThreadTimerServiceTest, DestroyingTheServiceStopsTicksAndLeavesTimersSafe) {
    auto service = std::make_unique<ThreadTimerService>();
    std::atomic<int> ticks{0};
    auto timer = service->CreateTimer();
    timer->SetInterval(IntervalTimer::kMinIntervalMs);
    timer->SetElapsed([&] { ++ticks; });
    timer->Enable();
    ASSERT_TRUE(SpinUntil([&] { return ticks.load() >= 5; }));
    service.reset();  // joins the worker
    const int settled = ticks.load();
    timer->Disable();
    timer->Enable();
    Linger();
    EXPECT_EQ(ticks.load(), settled);
    timer.reset();
}

TEST(ThreadTimerServiceTest, ServiceDestroyedFromItsOwnTick) {
    auto service = std::make_unique<ThreadTimerService>();
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    auto timer = service->CreateTimer();
    timer->SetAutoReset(false);
    timer->SetInterval(1);
    timer->SetElapsed([&] {
        std::lock_guard lock(mutex);
        service.reset();  // the worker cannot join itself; it ends after this tick
        done = true;
        changed.notify_all();
    });
    timer->Enable();
    ASSERT_TRUE(WaitFor(mutex, changed, [&] { return done; }));
    timer.reset();
    std::lock_guard lock(mutex);
    EXPECT_EQ(service, nullptr);
}
