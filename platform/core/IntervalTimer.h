// The system interval timer: repeating or one-shot ticks from a worker thread, or from a virtual clock.
#pragma once

#include <functional>
#include <memory>

namespace platform {

namespace detail {
class TimerScheduler;
struct TimerSlot;
}  // namespace detail

// One timer. Made by a TimerService; every operation may be called from any thread, including from inside the
// timer's own tick. Ticks of all timers of one service run one at a time, on the service's thread (the worker of
// a ThreadTimerService, the caller of VirtualTimerService::Advance).
class IntervalTimer {
public:
    static constexpr double kMinIntervalMs = 0.1;
    static constexpr double kMaxIntervalMs = 2147483647.0;
    static constexpr double kDefaultIntervalMs = 100.0;

    // Disables the timer and, if its tick is running on another thread, waits for that tick to end, so nothing
    // the tick uses goes away under it. From inside its own tick it does not wait (the tick finishes normally).
    // Do not destroy a timer while holding a lock that its tick handler takes.
    ~IntervalTimer();
    IntervalTimer(const IntervalTimer&) = delete;
    IntervalTimer& operator=(const IntervalTimer&) = delete;

    // Clamped to [kMinIntervalMs, kMaxIntervalMs]; NaN counts as the minimum. On an enabled timer the period
    // starts again: the next tick is one new interval from now.
    void SetInterval(double ms);
    double interval() const;

    // Auto-reset timers (the default) tick every interval; others disable themselves after one tick.
    void SetAutoReset(bool autoReset);
    bool autoReset() const;

    // The tick handler. Replacing it while a tick runs is safe: the running tick keeps the handler it started.
    void SetElapsed(std::function<void()> elapsed);

    // Enabling a disabled timer starts a new period: the first tick comes one full interval later. Enabling an
    // enabled timer changes nothing. Disable stops further ticks; a tick already running finishes.
    void Enable();
    void Disable();
    bool enabled() const;

private:
    friend class TimerService;
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    IntervalTimer(Passkey, std::shared_ptr<detail::TimerScheduler> scheduler);

private:
    std::shared_ptr<detail::TimerScheduler> scheduler_;
    std::shared_ptr<detail::TimerSlot> slot_;
};

// Where timers come from. Timers keep the service's machinery alive, so a timer outliving its service is safe;
// it just never ticks again.
class TimerService {
public:
    virtual ~TimerService();
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    std::unique_ptr<IntervalTimer> CreateTimer();
    // Seconds on this service's clock since it was made.
    double now() const;

    // The current game's service (its engine context's); a ThreadTimerService is made on first use.
    static TimerService& Current();
    static void SetCurrent(std::unique_ptr<TimerService> service);
    // Destroys the current game's service (a game goes with its own anyway); the next Current() makes a new one.
    static void ResetCurrent();

protected:
    explicit TimerService(std::shared_ptr<detail::TimerScheduler> scheduler);
    // Shared with the timers and the worker thread, which may outlive the service object.
    const std::shared_ptr<detail::TimerScheduler>& schedulerHandle() const { return scheduler_; }

private:
    std::shared_ptr<detail::TimerScheduler> scheduler_;
};

// Real time: one worker thread serves every timer of the service, waking at the earliest deadline of the
// steady clock. Ticks run on that thread. A tick that falls a period or more behind is not made up: the next one
// is a full interval after the late one. Destroying the service stops and joins the thread.
class ThreadTimerService final : public TimerService {
public:
    ThreadTimerService();
    ~ThreadTimerService() override;

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
};

// Virtual time for headless runs and tests: time moves only by Advance, and every tick whose deadline is
// reached fires inside that call, in deadline order, each at its own deadline (a short timer fires several times
// in one step). Deadlines within 1e-9 s of the new time count as reached, so 60 steps of 1/60 s reach 1 s.
class VirtualTimerService final : public TimerService {
public:
    VirtualTimerService();
    ~VirtualTimerService() override;

    // Call from one thread (the main loop). A call from inside a tick is ignored.
    void Advance(double seconds);
};

}  // namespace platform
