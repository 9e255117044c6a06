// The order in which one game's framework state is made and dropped.
#include "framework/GameContext.h"

#include <atomic>

#include "framework/InvokeQueue.h"
#include "framework/Messenger.h"
#include "framework/MyDebuger.h"
#include "framework/Timer.h"

namespace Framework {

std::size_t SingletonRegistry::NextSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void SingletonRegistry::Enter(std::size_t slot, void* object, void (*destroy)(void*)) {
    owned_.emplace_back(object, destroy);
    slots_.push_back(slot);
    if (bySlot_.size() <= slot) bySlot_.resize(slot + 1, nullptr);
    bySlot_[slot] = object;
}

void SingletonRegistry::Clear() {
    while (!owned_.empty()) {
        // Unlisted before it goes, so its destructor finds it gone (and may make others, which go next).
        Owned last = std::move(owned_.back());
        const std::size_t slot = slots_.back();
        owned_.pop_back();
        slots_.pop_back();
        bySlot_[slot] = nullptr;
        last.reset();
    }
}

GameContext::GameContext()
    : messenger_(std::make_unique<MessengerState>()),
      invokeQueue_(std::make_shared<InvokeQueue>()),
      timers_(std::make_shared<TimerRegistry>()),
      debugLog_(std::make_shared<DebugLogCopy>()) {}

GameContext::~GameContext() = default;

void GameContext::Shutdown() {
    singletons_.Clear();
    MyDebuger::Shutdown();
    // No tick may start a call once the game is going.
    timers_->ReleaseAll();
    invokeQueue_->Close();
}

}  // namespace Framework
