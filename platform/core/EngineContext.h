// Everything the engine keeps for one game: settings, random source, store connection, resources, input, colliders
// and layers, audio, tweens, interval timers and navigation. A game owns one; the engine's static-looking calls
// (Input::GetKey, Random::Range, KeyValueStore::Shared...) resolve through the current one, so two games in one
// process share nothing and tearing a game down is plain destruction.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace platform {

class RandomSource;
class TimerService;
class TweenManager;
class World;

// Each engine subsystem defines its state in its own source, so the context only names them.
struct AnalyticsState;
struct ApplicationState;
struct AudioState;
struct InputState;
struct KeyValueStoreState;
struct NavigationState;
struct PhysicsState;
struct ResourcesState;
struct UIState;

template <typename T>
struct EngineStateDeleter {
    void operator()(T* state) const noexcept;
};
template <typename T>
using EngineStatePtr = std::unique_ptr<T, EngineStateDeleter<T>>;
// Defined next to the state it makes.
template <typename T>
EngineStatePtr<T> MakeEngineState();
// A new context's state starts with these settings of its parent's (defined next to the states that hold any).
template <typename T>
void InheritEngineSettings(T& child, T& parent);

// Declared for every state, so no source uses the general templates before the state's source specializes them.
#define PLATFORM_DECLARE_ENGINE_STATE(T)                                 \
    template <>                                                          \
    void EngineStateDeleter<T>::operator()(T* state) const noexcept;     \
    template <>                                                          \
    EngineStatePtr<T> MakeEngineState<T>();                              \
    template <>                                                          \
    void InheritEngineSettings<T>(T & child, T & parent);
PLATFORM_DECLARE_ENGINE_STATE(AnalyticsState)
PLATFORM_DECLARE_ENGINE_STATE(ApplicationState)
PLATFORM_DECLARE_ENGINE_STATE(AudioState)
PLATFORM_DECLARE_ENGINE_STATE(InputState)
PLATFORM_DECLARE_ENGINE_STATE(KeyValueStoreState)
PLATFORM_DECLARE_ENGINE_STATE(NavigationState)
PLATFORM_DECLARE_ENGINE_STATE(PhysicsState)
PLATFORM_DECLARE_ENGINE_STATE(ResourcesState)
PLATFORM_DECLARE_ENGINE_STATE(UIState)
#undef PLATFORM_DECLARE_ENGINE_STATE

// In the source that defines the state type T, after its definition: its maker and deleter.
#define PLATFORM_DEFINE_ENGINE_STATE(T)                                                              \
    template <>                                                                                      \
    void EngineStateDeleter<T>::operator()(T* state) const noexcept {                                \
        std::default_delete<T>()(state);                                                             \
    }                                                                                                \
    template <>                                                                                      \
    EngineStatePtr<T> MakeEngineState<T>() {                                                         \
        return EngineStatePtr<T>(std::make_unique<T>().release());                                   \
    }

class EngineContext {
public:
    // Per-game state of the layers above the engine; made on first use, destroyed before the engine's own.
    class Extension {
    public:
        virtual ~Extension() = default;
        // Runs while the extension is still reachable through the context, before it is destroyed.
        virtual void Shutdown() {}
    };

    // Becomes the current context. A context made while another is current starts with that one's settings (data
    // folder, language, frame rate, resources root, analytics file, screen size), as a child process takes its
    // parent's environment; nothing else is carried over and nothing stays shared.
    EngineContext();
    // If current, the most recently made context still alive becomes current.
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // The context being built or stepped; throws std::logic_error when there is none.
    // Inline: every manager lookup passes here.
    static EngineContext& Current() {
        EngineContext* current = s_current.load(std::memory_order_acquire);
        if (current == nullptr) [[unlikely]] NoCurrent();
        return *current;
    }
    static EngineContext* CurrentOrNull() noexcept { return s_current.load(std::memory_order_acquire); }
    void MakeCurrent() noexcept { s_current.store(this, std::memory_order_release); }
    bool isCurrent() const noexcept { return CurrentOrNull() == this; }

    // Makes a context current until the end of the scope, then restores the one before.
    class Scope {
    public:
        explicit Scope(EngineContext& context) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        EngineContext* previous_;
    };

    ApplicationState& application() { return *application_; }
    RandomSource& random() { return *random_; }
    AnalyticsState& analytics() { return *analytics_; }
    ResourcesState& resources() { return *resources_; }
    KeyValueStoreState& store() { return *store_; }
    InputState& input() { return *input_; }
    PhysicsState& physics() { return *physics_; }
    AudioState& audio() { return *audio_; }
    TweenManager& tweens() { return *tweens_; }
    NavigationState& navigation() { return *navigation_; }
    // Fonts, sprite data and the UI system of this game.
    UIState& ui() { return *ui_; }
    // The interval timers' service: a worker thread unless a virtual clock was installed.
    TimerService& timers();
    void SetTimers(std::unique_ptr<TimerService> service);

    // The scene of this context, or null.
    World* world() const { return world_; }

    template <typename T>
    T& extension() {
        if (!extension_) extension_ = std::make_unique<T>();
        return static_cast<T&>(*extension_);
    }
    bool hasExtension() const { return extension_ != nullptr; }

private:
    friend class World;
    [[noreturn]] static void NoCurrent();
    // Read by any thread (a timer's worker may ask); changed on the main thread only.
    inline static std::atomic<EngineContext*> s_current{nullptr};
    void TakeSettingsOf(EngineContext& parent);

    World* world_ = nullptr;
    // Built in this order, destroyed in reverse; the extension goes first of all (see the destructor).
    EngineStatePtr<ApplicationState> application_;
    std::unique_ptr<RandomSource> random_;
    EngineStatePtr<AnalyticsState> analytics_;
    EngineStatePtr<ResourcesState> resources_;
    EngineStatePtr<KeyValueStoreState> store_;
    EngineStatePtr<InputState> input_;
    EngineStatePtr<PhysicsState> physics_;
    EngineStatePtr<AudioState> audio_;
    std::unique_ptr<TweenManager> tweens_;
    std::mutex timersMutex_;
    std::unique_ptr<TimerService> timers_;
    EngineStatePtr<NavigationState> navigation_;
    EngineStatePtr<UIState> ui_;
    std::unique_ptr<Extension> extension_;
};

}  // namespace platform
