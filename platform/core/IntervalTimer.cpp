// Interval timers: one deadline-ordered scheduler, driven by a worker thread or by a virtual clock.
#include "platform/core/IntervalTimer.h"

#include "platform/core/EngineContext.h"

#include "platform/core/Log.h"

#include <chrono>
#include <compare>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace platform {
namespace detail {

namespace {

constexpr double kVirtualEpsilonSeconds = 1e-9;

double ClampInterval(double ms) {
    if (!(ms >= IntervalTimer::kMinIntervalMs)) return IntervalTimer::kMinIntervalMs;  // also NaN
    if (ms > IntervalTimer::kMaxIntervalMs) return IntervalTimer::kMaxIntervalMs;
    return ms;
}

// Deadline order; equal deadlines fire in the order they were scheduled.
struct DueKey {
    double deadline = 0.0;
    std::uint64_t order = 0;
    auto operator<=>(const DueKey&) const = default;
};

}  // namespace

// The state of one timer, guarded by its scheduler's mutex.
struct TimerSlot {
    double intervalMs = IntervalTimer::kDefaultIntervalMs;
    bool autoReset = true;
    bool enabled = false;
    std::shared_ptr<const std::function<void()>> elapsed;
    std::optional<DueKey> due;  // its entry in the schedule while one is pending
    int running = 0;            // ticks in progress (at most one: ticks of a service never overlap)
    std::thread::id runner;     // the thread running the tick
};

class TimerScheduler {
public:
    enum class Clock { Steady, Virtual };

    explicit TimerScheduler(Clock clock) : clock_(clock), epoch_(std::chrono::steady_clock::now()) {}

    double Now() const {
        std::lock_guard lock(mutex_);
        return NowLocked();
    }

    void SetInterval(const std::shared_ptr<TimerSlot>& slot, double ms) {
        std::lock_guard lock(mutex_);
        slot->intervalMs = ClampInterval(ms);
        if (slot->enabled) {
            Unschedule(*slot);
            Schedule(slot, NowLocked() + slot->intervalMs / 1000.0);
        }
    }
    double Interval(const TimerSlot& slot) const {
        std::lock_guard lock(mutex_);
        return slot.intervalMs;
    }
    void SetAutoReset(TimerSlot& slot, bool autoReset) {
        std::lock_guard lock(mutex_);
        slot.autoReset = autoReset;
    }
    bool AutoReset(const TimerSlot& slot) const {
        std::lock_guard lock(mutex_);
        return slot.autoReset;
    }
    void SetElapsed(TimerSlot& slot, std::function<void()> elapsed) {
        auto handler = elapsed ? std::make_shared<const std::function<void()>>(std::move(elapsed)) : nullptr;
        std::lock_guard lock(mutex_);
        std::swap(slot.elapsed, handler);
        // the old handler dies after the lock is released; a running tick keeps its own copy
    }
    void Enable(const std::shared_ptr<TimerSlot>& slot) {
        std::lock_guard lock(mutex_);
        if (slot->enabled) return;
        slot->enabled = true;
        Schedule(slot, NowLocked() + slot->intervalMs / 1000.0);
    }
    void Disable(TimerSlot& slot) {
        std::lock_guard lock(mutex_);
        slot.enabled = false;
        Unschedule(slot);
    }
    bool Enabled(const TimerSlot& slot) const {
        std::lock_guard lock(mutex_);
        return slot.enabled;
    }

    // The timer's owner lets go: no more ticks, and a tick running elsewhere is waited for.
    void Release(TimerSlot& slot) {
        std::unique_lock lock(mutex_);
        slot.enabled = false;
        Unschedule(slot);
        if (slot.running > 0 && slot.runner != std::this_thread::get_id())
            idle_.wait(lock, [&slot] { return slot.running == 0; });
    }

    void Shutdown() {
        std::lock_guard lock(mutex_);
        shutdown_ = true;
        for (auto& [key, slot] : due_) slot->due.reset();
        due_.clear();
        wake_.notify_all();
    }

    // The worker thread's loop: sleep until the earliest deadline or a change, fire what is due.
    void RunWorker() {
        std::unique_lock lock(mutex_);
        while (!shutdown_) {
            if (FireNext(NowLocked(), lock)) continue;
            if (due_.empty()) {
                wake_.wait(lock);
            } else {
                const auto until = epoch_ + std::chrono::ceil<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(due_.begin()->first.deadline));
                wake_.wait_until(lock, until);
            }
        }
    }

    void Advance(double seconds) {
        std::unique_lock lock(mutex_);
        if (advancing_) {
            Log::Warning("VirtualTimerService: Advance called from inside a tick, ignored");
            return;
        }
        advancing_ = true;
        const double target = virtualNow_ + (seconds > 0.0 ? seconds : 0.0);
        while (FireNext(target + kVirtualEpsilonSeconds, lock)) {
        }
        if (target > virtualNow_) virtualNow_ = target;
        advancing_ = false;
    }

private:
    double NowLocked() const {
        if (clock_ == Clock::Virtual) return virtualNow_;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
    }

    void Schedule(const std::shared_ptr<TimerSlot>& slot, double deadline) {
        if (shutdown_) return;
        const DueKey key{deadline, nextOrder_++};
        due_.emplace(key, slot);
        slot->due = key;
        if (due_.begin()->first == key) wake_.notify_one();  // the worker may be sleeping for a later one
    }

    void Unschedule(TimerSlot& slot) {
        if (!slot.due) return;
        due_.erase(*slot.due);
        slot.due.reset();
    }

    // Fires the earliest tick due at `limit` or before. The lock is released around the handler, so the handler
    // may use the timer, other timers, and other locks freely. False when nothing is due.
    bool FireNext(double limit, std::unique_lock<std::mutex>& lock) {
        if (due_.empty() || due_.begin()->first.deadline > limit) return false;
        auto node = due_.extract(due_.begin());
        std::shared_ptr<TimerSlot> slot = std::move(node.mapped());
        const double deadline = node.key().deadline;
        slot->due.reset();

        if (clock_ == Clock::Virtual && deadline > virtualNow_) virtualNow_ = deadline;
        if (slot->autoReset) {
            const double interval = slot->intervalMs / 1000.0;
            double next = deadline + interval;
            if (clock_ == Clock::Steady) {
                const double now = NowLocked();
                if (next <= now) next = now + interval;  // fell behind: no burst of make-up ticks
            }
            Schedule(slot, next);
        } else {
            slot->enabled = false;
        }

        auto handler = slot->elapsed;
        ++slot->running;
        slot->runner = std::this_thread::get_id();
        lock.unlock();
        if (handler) {
            try {
                (*handler)();
            } catch (const std::exception& e) {
                Log::Error(std::string("IntervalTimer: tick handler threw: ") + e.what());
            } catch (...) {
                Log::Error("IntervalTimer: tick handler threw");
            }
        }
        lock.lock();
        --slot->running;
        slot->runner = std::thread::id();
        idle_.notify_all();
        // If the tick destroyed its own timer these are the last references; let them go unlocked, since the
        // handler's captures may use timers too.
        lock.unlock();
        handler.reset();
        slot.reset();
        lock.lock();
        return true;
    }

    const Clock clock_;
    const std::chrono::steady_clock::time_point epoch_;
    mutable std::mutex mutex_;  // guards everything below and every slot of this scheduler
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<DueKey, std::shared_ptr<TimerSlot>> due_;
    std::uint64_t nextOrder_ = 0;
    double virtualNow_ = 0.0;
    bool advancing_ = false;
    bool shutdown_ = false;
};

}  // namespace detail

// ---- IntervalTimer

IntervalTimer::IntervalTimer(Passkey, std::shared_ptr<detail::TimerScheduler> scheduler)
    : scheduler_(std::move(scheduler)), slot_(std::make_shared<detail::TimerSlot>()) {}

IntervalTimer::~IntervalTimer() { scheduler_->Release(*slot_); }

void IntervalTimer::SetInterval(double ms) { scheduler_->SetInterval(slot_, ms); }
double IntervalTimer::interval() const { return scheduler_->Interval(*slot_); }
void IntervalTimer::SetAutoReset(bool autoReset) { scheduler_->SetAutoReset(*slot_, autoReset); }
bool IntervalTimer::autoReset() const { return scheduler_->AutoReset(*slot_); }
void IntervalTimer::SetElapsed(std::function<void()> elapsed) { scheduler_->SetElapsed(*slot_, std::move(elapsed)); }
void IntervalTimer::Enable() { scheduler_->Enable(slot_); }
void IntervalTimer::Disable() { scheduler_->Disable(*slot_); }
bool IntervalTimer::enabled() const { return scheduler_->Enabled(*slot_); }

// ---- TimerService

TimerService::TimerService(std::shared_ptr<detail::TimerScheduler> scheduler) : scheduler_(std::move(scheduler)) {}

TimerService::~TimerService() { scheduler_->Shutdown(); }

std::unique_ptr<IntervalTimer> TimerService::CreateTimer() {
    return std::make_unique<IntervalTimer>(IntervalTimer::Passkey{}, scheduler_);
}

double TimerService::now() const { return scheduler_->Now(); }

TimerService& TimerService::Current() { return EngineContext::Current().timers(); }

void TimerService::SetCurrent(std::unique_ptr<TimerService> service) {
    EngineContext::Current().SetTimers(std::move(service));
}

void TimerService::ResetCurrent() { SetCurrent(nullptr); }

// ---- ThreadTimerService

class ThreadTimerService::Worker {
public:
    explicit Worker(std::shared_ptr<detail::TimerScheduler> scheduler)
        : scheduler_(scheduler), thread_([scheduler] { scheduler->RunWorker(); }) {}

    ~Worker() {
        scheduler_->Shutdown();
        // Destroyed from one of its own ticks: the thread cannot join itself. It ends after that tick, keeping
        // the scheduler alive through its own reference.
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }

private:
    std::shared_ptr<detail::TimerScheduler> scheduler_;
    std::thread thread_;
};

ThreadTimerService::ThreadTimerService()
    : TimerService(std::make_shared<detail::TimerScheduler>(detail::TimerScheduler::Clock::Steady)),
      worker_(std::make_unique<Worker>(schedulerHandle())) {}

ThreadTimerService::~ThreadTimerService() = default;

// ---- VirtualTimerService

VirtualTimerService::VirtualTimerService()
    : TimerService(std::make_shared<detail::TimerScheduler>(detail::TimerScheduler::Clock::Virtual)) {}

VirtualTimerService::~VirtualTimerService() = default;

void VirtualTimerService::Advance(double seconds) { schedulerHandle()->Advance(seconds); }

}  // namespace platform
