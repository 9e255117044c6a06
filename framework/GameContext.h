// The framework's share of one game: the messenger's events, Core's queue of main-thread calls, the running timers,
// the log copy, and every manager and per-game table of the layers above. It rides on the engine context, so each
// game has its own and nothing is reset by hand: a game's state goes when its context goes.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/EngineContext.h"

namespace Framework {

class InvokeQueue;
class TimerRegistry;
struct DebugLogCopy;
struct MessengerState;

// Objects of any default-constructible type, one per type, destroyed in the reverse order of their making.
class SingletonRegistry {
public:
    SingletonRegistry() = default;
    ~SingletonRegistry() { Clear(); }
    SingletonRegistry(const SingletonRegistry&) = delete;
    SingletonRegistry& operator=(const SingletonRegistry&) = delete;

    template <typename T>
    T& Get() {
        if (T* found = Find<T>()) return *found;
        // Made before it is entered: its constructor may ask for other objects.
        auto made = std::make_unique<T>();
        T& object = *made;
        Enter(SlotOf<T>(), made.release(), [](void* p) { std::default_delete<T>()(static_cast<T*>(p)); });
        return object;
    }
    template <typename T>
    T* Find() const {
        const std::size_t slot = SlotOf<T>();
        return slot < bySlot_.size() ? static_cast<T*>(bySlot_[slot]) : nullptr;
    }
    std::size_t size() const { return owned_.size(); }
    // Newest first; an object made by a destructor meanwhile goes too.
    void Clear();

private:
    using Owned = std::unique_ptr<void, void (*)(void*)>;
    static std::size_t NextSlot();
    // A number per type, the same in every registry.
    template <typename T>
    static std::size_t SlotOf() {
        static const std::size_t slot = NextSlot();
        return slot;
    }
    void Enter(std::size_t slot, void* object, void (*destroy)(void*));

    std::vector<void*> bySlot_;
    std::vector<Owned> owned_;  // making order
    std::vector<std::size_t> slots_;  // the slot of each owned object
};

class GameContext : public platform::EngineContext::Extension {
public:
    GameContext();
    ~GameContext() override;
    // The managers first, then the log copy, the timers and the queue; the engine is still there.
    void Shutdown() override;

    // The current game's (made with the first use of the engine context).
    static GameContext& Current() { return platform::EngineContext::Current().extension<GameContext>(); }
    static GameContext* CurrentOrNull() {
        platform::EngineContext* engine = platform::EngineContext::CurrentOrNull();
        return engine != nullptr && engine->hasExtension() ? &engine->extension<GameContext>() : nullptr;
    }

    MessengerState& messenger() { return *messenger_; }
    // Shared: a timer's worker thread keeps the queue it hands its ticks to.
    const std::shared_ptr<InvokeQueue>& invokeQueue() const { return invokeQueue_; }
    const std::shared_ptr<TimerRegistry>& timers() const { return timers_; }
    const std::shared_ptr<DebugLogCopy>& debugLog() const { return debugLog_; }
    SingletonRegistry& singletons() { return singletons_; }
    const SingletonRegistry& singletons() const { return singletons_; }

private:
    // Built in this order, destroyed in reverse: the managers go first, the running timers before the queue they
    // feed, the messenger last.
    std::unique_ptr<MessengerState> messenger_;
    std::shared_ptr<InvokeQueue> invokeQueue_;
    std::shared_ptr<TimerRegistry> timers_;
    std::shared_ptr<DebugLogCopy> debugLog_;
    SingletonRegistry singletons_;
};

}  // namespace Framework
