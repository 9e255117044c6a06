// The current engine context and the fixed order in which a context builds and drops its registries.
#include "platform/EngineContext.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/Analytics.h"
#include "platform/Application.h"
#include "platform/Font.h"
#include "platform/Input.h"
#include "platform/IntervalTimer.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Tween.h"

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
    if (EngineContext* parent = CurrentOrNull()) {
        TakeSettingsOf(*parent);
    } else {
        MakeCurrent();
    }
}

void EngineContext::TakeSettingsOf(EngineContext& parent) {
    // Read while the parent is current, written once this one is.
    parent.MakeCurrent();
    std::string dataPath = Application::persistentDataPath();
    std::string language = Application::deviceLanguage();
    const int frameRate = Application::targetFrameRate();
    std::filesystem::path root = Resources::root();
    std::string analyticsFile = Analytics::file();
    const int width = Screen::width();
    const int height = Screen::height();
    std::string fontPath = Font::defaultPath();
    MakeCurrent();
    Application::SetPersistentDataPath(std::move(dataPath));
    Application::SetDeviceLanguage(std::move(language));
    Application::SetTargetFrameRate(frameRate);
    Resources::SetRoot(std::move(root));
    Analytics::SetFile(std::move(analyticsFile));
    Screen::SetSize(width, height);
    Font::SetDefaultPath(std::move(fontPath));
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
