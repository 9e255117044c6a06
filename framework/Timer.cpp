// Timer: counts ticks of a system interval timer and runs the callback through Core's queue.
#include "framework/Timer.h"

#include <algorithm>
#include <unordered_set>

#include "framework/Core.h"
#include "framework/GameContext.h"
#include "framework/InvokeQueue.h"
#include "platform/core/IntervalTimer.h"

namespace Framework {

std::shared_ptr<Timer> Timer::Create(Callback timerCallback, float interval, int count, std::any arg, bool invoke) {
    std::shared_ptr<Timer> timer(new Timer(std::move(timerCallback), count, std::move(arg)));
    timer->Begin(interval, invoke);
    return timer;
}

Timer::Timer(Callback timerCallback, int count, std::any arg)
    : m_Callback(std::move(timerCallback)), m_Arg(std::move(arg)), m_Count(count), count_(count) {}

Timer::~Timer() = default;

double Timer::IntervalMs(float seconds) { return static_cast<double>(std::max(seconds, MIN_TIME)) * 1000.0; }

void Timer::Begin(float interval, bool invoke) {
    GameContext& game = GameContext::Current();
    queue_ = game.invokeQueue();
    registry_ = game.timers();
    if (invoke && m_Callback) m_Callback(m_Arg);
    m_Timer = platform::TimerService::Current().CreateTimer();
    // The tick holds the timer only while it runs, so a dropped timer never ticks on freed memory.
    m_Timer->SetElapsed([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->OnElapsed();
    });
    m_Timer->SetInterval(IntervalMs(interval));
    m_Timer->SetAutoReset(true);
    SetKeepAlive(true);
    m_Timer->Enable();
}

void Timer::OnElapsed() {
    // The queued call owns the timer: a one-shot that stops at this tick must still call back.
    const bool queued = queue_->Push([self = shared_from_this()](const std::any& arg) { self->OnTimerExcute(arg); }, {});
    if (!queued) {
        Stop(false);
        return;
    }
    if (count_.load() < 1) return;  // unlimited
    if (count_.fetch_sub(1) - 1 > 0) return;
    Stop(false);
}

void Timer::OnTimerExcute(const std::any&) {
    if (m_Callback) m_Callback(m_Arg);
}

void Timer::Restart(float interval, int count, bool invoke) {
    if (interval >= 0) m_Timer->SetInterval(IntervalMs(interval));
    if (count < 0) {
        count = m_Count;
    } else {
        m_Count = count;
    }
    count_.store(count);
    if (invoke && m_Callback) m_Callback(m_Arg);
    m_Timer->Disable();
    SetKeepAlive(true);
    m_Timer->Enable();
}

void Timer::Stop(bool invoke) {
    // Stop may drop the last owner (the keep-alive); stay alive until it returns.
    std::shared_ptr<Timer> self = shared_from_this();
    if (invoke && m_Callback) m_Callback(m_Arg);
    RaiseStopEvent();
    m_Timer->Disable();
    SetKeepAlive(false);
}

bool Timer::running() const { return m_Timer && m_Timer->enabled(); }

double Timer::intervalMilliseconds() const { return m_Timer ? m_Timer->interval() : 0.0; }

Timer::StopListenerId Timer::AddStopListener(StopListener listener) {
    std::lock_guard lock(stateMutex_);
    const StopListenerId id = nextListenerId_++;
    onStopEvent_.emplace_back(id, std::move(listener));
    return id;
}

void Timer::RaiseStopEvent() {
    std::vector<std::pair<StopListenerId, StopListener>> listeners;
    {
        std::lock_guard lock(stateMutex_);
        listeners = onStopEvent_;
    }
    for (auto& [id, listener] : listeners) listener();
}

void TimerRegistry::Keep(const std::shared_ptr<Timer>& timer) {
    std::lock_guard lock(mutex_);
    running_.insert(timer);
}

void TimerRegistry::Release(const std::shared_ptr<Timer>& timer) {
    std::shared_ptr<Timer> released;
    {
        std::lock_guard lock(mutex_);
        if (auto it = running_.find(timer); it != running_.end()) {
            released = *it;
            running_.erase(it);
        }
    }
    // `released` may be the last owner but the caller holds one too; either way it goes outside the lock.
}

void TimerRegistry::ReleaseAll() {
    std::unordered_set<std::shared_ptr<Timer>> running;
    {
        std::lock_guard lock(mutex_);
        running.swap(running_);
    }
    for (const auto& timer : running) {
        if (timer->m_Timer) timer->m_Timer->Disable();
    }
}

std::size_t TimerRegistry::size() const {
    std::lock_guard lock(mutex_);
    return running_.size();
}

void Timer::SetKeepAlive(bool keep) {
    if (!registry_) return;
    if (keep) {
        registry_->Keep(shared_from_this());
    } else {
        registry_->Release(shared_from_this());
    }
}

void Timer::ReleaseAll() {
    if (GameContext* game = GameContext::CurrentOrNull()) game->timers()->ReleaseAll();
}

std::size_t Timer::RunningCount() {
    GameContext* game = GameContext::CurrentOrNull();
    return game != nullptr ? game->timers()->size() : 0;
}

}  // namespace Framework
