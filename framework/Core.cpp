// Core's queue of main-thread calls and the scene singletons' helpers.
#include "framework/Core.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>

#include "framework/GameContext.h"
#include "platform/core/Log.h"

namespace Framework {

bool InvokeQueue::Push(Callback callback, std::any arg) {
    std::lock_guard lock(mutex_);
    if (!open_) return false;
    entries_.push_back(Entry{std::move(callback), std::move(arg)});
    return true;
}

std::optional<InvokeQueue::Entry> InvokeQueue::Pop() {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) return std::nullopt;
    Entry entry = std::move(entries_.front());
    entries_.pop_front();
    return entry;
}

void InvokeQueue::Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
}

void InvokeQueue::Close() {
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        open_ = false;
        dropped.swap(entries_);
    }
    // The dropped calls' captures go outside the lock.
}

bool InvokeQueue::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::size_t InvokeQueue::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

InvokeQueue& Core::m_InvokeQueue() { return *GameContext::Current().invokeQueue(); }

std::string SimpleTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
    if (const auto cut = name.rfind("::"); cut != std::string::npos) name = name.substr(cut + 2);
    return name;
}

platform::Transform& CoreTransform() { return Core::instance().transform(); }

bool Core::Invoke(Callback callback, std::any arg) {
    GameContext* context = GameContext::CurrentOrNull();
    return context != nullptr && context->invokeQueue()->Push(std::move(callback), std::move(arg));
}

bool Core::HasQueue() {
    GameContext* context = GameContext::CurrentOrNull();
    return context != nullptr && context->invokeQueue()->isOpen();
}

std::size_t Core::QueuedCount() {
    GameContext* context = GameContext::CurrentOrNull();
    return context != nullptr ? context->invokeQueue()->size() : 0;
}

void Core::Awake() {
    MonoSingleton<Core>::Awake();
    // Core and its children (every scene singleton) outlive scene loads: the world keeps root
    // objects until it is torn down, so there is nothing more to mark here.
    m_InvokeQueue().Open();
}

void Core::Update() { Drain(); }

void Core::Drain() {
    InvokeQueue& queue = m_InvokeQueue();
    // Calls queued meanwhile (by a call or another thread) run in this drain too.
    while (std::optional<InvokeObject> entry = queue.Pop()) {
        if (!entry->callback) continue;
        try {
            entry->callback(entry->arg);
        } catch (const std::exception& e) {
            platform::Log::Error(std::string("Core: a queued call failed: ") + e.what());
        } catch (...) {
            platform::Log::Error("Core: a queued call failed with an unknown exception");
        }
    }
}

void Core::OnDestroy() { m_InvokeQueue().Close(); }

}  // namespace Framework
