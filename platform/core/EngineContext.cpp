// The current engine context and the fixed order in which a context builds and drops its registries.
#include "platform/core/EngineContext.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/core/IntervalTimer.h"
#include "platform/core/Random.h"
#include "platform/core/Tween.h"

namespace platform {

namespace {
// Live contexts in the order they were made, for handing "current" back when one goes.
std::mutex g_liveMutex;
std::vector<EngineContext*>& Live() {
    static std::vector<EngineContext*> live;
    return live;
}
}  // namespace

EngineContext::EngineContext()
    : application_(MakeEngineState<ApplicationState>()),
      random_(std::make_unique<RandomSource>()),
      analytics_(MakeEngineState<AnalyticsState>()),
      resources_(MakeEngineState<ResourcesState>()),
      store_(MakeEngineState<KeyValueStoreState>()),
      input_(MakeEngineState<InputState>()),
      physics_(MakeEngineState<PhysicsState>()),
      audio_(MakeEngineState<AudioState>()),
      tweens_(std::make_unique<TweenManager>()),
      navigation_(MakeEngineState<NavigationState>()),
      ui_(MakeEngineState<UIState>()) {
    {
        std::lock_guard lock(g_liveMutex);
        Live().push_back(this);
    }
    if (EngineContext* parent = CurrentOrNull()) TakeSettingsOf(*parent);
    MakeCurrent();
}

void EngineContext::TakeSettingsOf(EngineContext& parent) {
    InheritEngineSettings(*application_, *parent.application_);
    InheritEngineSettings(*analytics_, *parent.analytics_);
    InheritEngineSettings(*resources_, *parent.resources_);
    InheritEngineSettings(*input_, *parent.input_);
    InheritEngineSettings(*ui_, *parent.ui_);
}

EngineContext::~EngineContext() {
    // The layers above may still use the engine while they go.
    {
        Scope scope(*this);
        if (extension_) extension_->Shutdown();
        extension_.reset();
        // Kill the tweens first: their callbacks may reach anything below.
        tweens_->Reset();
        std::unique_ptr<TimerService> timers;
        {
            std::lock_guard lock(timersMutex_);
            timers = std::move(timers_);
        }
        timers.reset();
    }
    EngineContext* next = nullptr;
    {
        std::lock_guard lock(g_liveMutex);
        auto& live = Live();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
        if (!live.empty()) next = live.back();
    }
    EngineContext* self = this;
    s_current.compare_exchange_strong(self, next);
}

void EngineContext::NoCurrent() {
    throw std::logic_error("no engine context: make a game world (or an EngineContext) first");
}

EngineContext::Scope::Scope(EngineContext& context) noexcept : previous_(CurrentOrNull()) { context.MakeCurrent(); }

EngineContext::Scope::~Scope() {
    // The one before may have gone meanwhile; then keep the newest live one.
    std::lock_guard lock(g_liveMutex);
    const auto& live = Live();
    if (previous_ != nullptr && std::find(live.begin(), live.end(), previous_) != live.end()) {
        s_current.store(previous_, std::memory_order_release);
    } else if (previous_ == nullptr) {
        s_current.store(nullptr, std::memory_order_release);
    }
}

TimerService& EngineContext::timers() {
    std::lock_guard lock(timersMutex_);
    if (!timers_) timers_ = std::make_unique<ThreadTimerService>();
    return *timers_;
}

void EngineContext::SetTimers(std::unique_ptr<TimerService> service) {
    std::unique_ptr<TimerService> old;
    {
        std::lock_guard lock(timersMutex_);
        old = std::exchange(timers_, std::move(service));
    }
    // `old` goes here, outside the lock: joining its worker may wait for a tick.
}

}  // namespace platform
