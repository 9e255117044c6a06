// Core's queue across threads: a worker queueing while the main thread runs a long call never waits on that call.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "framework/Core.h"
#include "support/TestWorld.h"

namespace {

using Framework::Core;

TEST(ThreadedCore, AWorkerQueuesWhileAQueuedCallRuns) {
    test::TestWorld world(Framework::GameWorldOptions{.virtualClock = false});
    Core::instance();
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> queuedFromWorker{false};
    bool workerCallRan = false;

    Core::Invoke([&](const std::any&) {
        started.set_value();
        // Holds the drain until the worker has queued: with the lock held during the call, this would deadlock.
        released.wait();
    });
    std::thread worker([&] {
        started.get_future().wait();
        queuedFromWorker = Core::Invoke([&](const std::any&) { workerCallRan = true; });
        release.set_value();
    });
    world.Step();
    worker.join();
    EXPECT_TRUE(queuedFromWorker.load());
    // Queued during the drain, so it ran in the same one.
    EXPECT_TRUE(workerCallRan);
}

}  // namespace
