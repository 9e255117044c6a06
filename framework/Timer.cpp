// Timer: counts ticks of a system interval timer and runs the callback through Core's queue.
#include "framework/Timer.h"

#include <algorithm>
#include <unordered_set>

#include "framework/Core.h"
#include "platform/IntervalTimer.h"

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
    const bool queued = Core::Invoke([self = shared_from_this()](const std::any& arg) { self->OnTimerExcute(arg); });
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

void Timer::RemoveStopListener(StopListenerId id) {
    std::lock_guard lock(stateMutex_);
    std::erase_if(onStopEvent_, [id](const auto& entry) { return entry.first == id; });
}

void Timer::RaiseStopEvent() {
    std::vector<std::pair<StopListenerId, StopListener>> listeners;
    {
        std::lock_guard lock(stateMutex_);
        listeners = onStopEvent_;
    }
    for (auto& [id, listener] : listeners) listener();
}

namespace {
// Running timers own themselves through this set; the world's teardown empties it.
std::mutex g_runningMutex;
std::unordered_set<std::shared_ptr<Timer>>& Running() {
    static std::unordered_set<std::shared_ptr<Timer>> running;
    return running;
}
}  // namespace

void Timer::SetKeepAlive(bool keep) {
    std::shared_ptr<Timer> released;
    {
        std::lock_guard lock(g_runningMutex);
        if (keep) {
            Running().insert(shared_from_this());
        } else if (auto it = Running().find(shared_from_this()); it != Running().end()) {
            released = *it;
            Running().erase(it);
        }
    }
    // `released` may be the last owner: let it go outside the lock.
}

void Timer::ReleaseAll() {
    std::unordered_set<std::shared_ptr<Timer>> running;
    {
        std::lock_guard lock(g_runningMutex);
        running.swap(Running());
    }
    for (const auto& timer : running) {
        if (timer->m_Timer) timer->m_Timer->Disable();
    }
}

std::size_t Timer::RunningCount() {
    std::lock_guard lock(g_runningMutex);
    return Running().size();
}

}  // namespace Framework
