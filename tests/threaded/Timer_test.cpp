// Timer on a real worker thread: ticks counted there, callbacks run on the main thread's drain.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "framework/Core.h"
#include "framework/Timer.h"
#include "support/TestWorld.h"

namespace {

using Framework::Core;
using Framework::Timer;

// Steps the world until `done` holds or a generous wall-clock bound passes; the bound only stops a hung test.
template <typename Pred>
bool StepUntil(test::TestWorld& world, Pred done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        world.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(ThreadedTimer, CountedTicksRunOnTheMainThreadThenStop) {
    test::TestWorld world(Framework::GameWorldOptions{.virtualClock = false});
    Core::instance();
    const auto mainThread = std::this_thread::get_id();
    int calls = 0;  // main thread only
    bool offMainThread = false;
    std::atomic<int> stops{0};

    auto timer = Timer::Create(
        [&](const std::any&) {
            ++calls;
            if (std::this_thread::get_id() != mainThread) offMainThread = true;
        },
        0.005f, 3);
    timer->AddStopListener([&] { stops.fetch_add(1); });

    ASSERT_TRUE(StepUntil(world, [&] { return stops.load() == 1 && Core::QueuedCount() == 0; }));
    world.Step();
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(offMainThread);
    EXPECT_FALSE(timer->running());
    EXPECT_EQ(timer->count(), 0);
}

TEST(ThreadedTimer, StoppingAnUnlimitedTimerFromTheMainThreadWhileItTicks) {
    test::TestWorld world(Framework::GameWorldOptions{.virtualClock = false});
    Core::instance();
    int calls = 0;
    auto timer = Timer::Create([&](const std::any&) { ++calls; }, 0.001f, 0);
    ASSERT_TRUE(StepUntil(world, [&] { return calls >= 5; }));
    timer->Stop(false);
    EXPECT_FALSE(timer->running());
    // Ticks already queued may still drain; after that nothing more arrives.
    world.Step();
    const int settled = calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    world.Step();
    EXPECT_EQ(calls, settled);
}

TEST(ThreadedTimer, WorkerThreadsQueueWhileTheMainThreadDrains) {
    test::TestWorld world(Framework::GameWorldOptions{.virtualClock = false});
    Core::instance();
    int calls = 0;
    constexpr int kPerThread = 500;
    std::thread producers[2];
    for (auto& producer : producers) {
        producer = std::thread([&] {
            for (int i = 0; i < kPerThread; ++i) Core::Invoke([&](const std::any&) { ++calls; });
        });
    }
    for (int i = 0; i < 50; ++i) world.Step();
    for (auto& producer : producers) producer.join();
    world.Step();
    EXPECT_EQ(calls, 2 * kPerThread);
}

}  // namespace
