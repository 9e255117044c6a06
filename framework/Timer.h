// A delayed or repeating call: ticks counted on the interval timer's worker thread, handed to Core,
// so the callback always runs on the main thread.
#pragma once

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace platform {
class IntervalTimer;
}

namespace Framework {

class InvokeQueue;
class Timer;

// The running timers of one game: a running timer owns itself through it, so a one-shot call needs no holder.
class TimerRegistry {
public:
    void Keep(const std::shared_ptr<Timer>& timer);
    void Release(const std::shared_ptr<Timer>& timer);
    // Stops every running timer and drops the references that kept them alive.
    void ReleaseAll();
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::unordered_set<std::shared_ptr<Timer>> running_;
};

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(const std::any&)>;
    using StopListener = std::function<void()>;
    using StopListenerId = int;

    static constexpr float MIN_TIME = 0.0001f;

    // Makes and starts a timer: `count` calls (below 1: until stopped), the first one `interval`
    // seconds from now; `invoke` adds one immediate call on the caller's thread. A running timer
    // keeps itself alive, so a one-shot call needs no one to hold the result.
    static std::shared_ptr<Timer> Create(Callback timerCallback, float interval, int count = 1, std::any arg = {},
                                         bool invoke = false);
    ~Timer();

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // A negative interval keeps the current one; a negative count goes back to the last configured one.
    void Restart(float interval, int count, bool invoke);
    void Stop(bool invoke);

    int count() const { return count_.load(); }
    bool running() const;
    double intervalMilliseconds() const;

    StopListenerId AddStopListener(StopListener listener);

    // The current game's running timers: stopped, and no longer kept alive.
    static void ReleaseAll();
    static std::size_t RunningCount();

private:
    friend class TimerRegistry;

    Timer(Callback timerCallback, int count, std::any arg);
    void Begin(float interval, bool invoke);

    // Worker thread: hand the tick to Core and count it.
    void OnElapsed();
    // Main thread, inside Core's drain.
    void OnTimerExcute(const std::any& arg);
    void RaiseStopEvent();
    void SetKeepAlive(bool keep);

    static double IntervalMs(float seconds);

    const Callback m_Callback;
    const std::any m_Arg;
    int m_Count;                   // main thread only (constructor, Restart)
    std::atomic<int> count_;       // read and written by the worker thread's tick too
    std::unique_ptr<platform::IntervalTimer> m_Timer;
    // The game it was made in; the worker thread's tick reaches these without asking which game is current.
    std::shared_ptr<InvokeQueue> queue_;
    std::shared_ptr<TimerRegistry> registry_;

    mutable std::mutex stateMutex_;  // guards the stop listeners
    std::vector<std::pair<StopListenerId, StopListener>> onStopEvent_;
    StopListenerId nextListenerId_ = 1;
};

}  // namespace Framework
