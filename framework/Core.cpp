// Core's queue of main-thread calls and the scene singletons' helpers.
#include "framework/Core.h"

#include <cxxabi.h>

#include <cstdlib>

namespace Framework {

std::recursive_mutex Core::s_QueueLock;
std::unique_ptr<std::deque<Core::InvokeObject>> Core::m_InvokeQueue;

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
    std::lock_guard lock(s_QueueLock);
    if (!m_InvokeQueue) return false;
    m_InvokeQueue->push_back(InvokeObject{std::move(callback), std::move(arg)});
    return true;
}

bool Core::HasQueue() {
    std::lock_guard lock(s_QueueLock);
    return m_InvokeQueue != nullptr;
}

std::size_t Core::QueuedCount() {
    std::lock_guard lock(s_QueueLock);
    return m_InvokeQueue ? m_InvokeQueue->size() : 0;
}

void Core::Awake() {
    MonoSingleton<Core>::Awake();
    // Core and its children (every scene singleton) outlive scene loads: the world keeps root
    // objects until it is torn down, so there is nothing more to mark here.
    std::lock_guard lock(s_QueueLock);
    m_InvokeQueue = std::make_unique<std::deque<InvokeObject>>();
}

void Core::Update() { Drain(); }

void Core::Drain() {
    for (;;) {
        // One removal plus one call under the lock; the lock is recursive, so a call may queue more.
        std::lock_guard lock(s_QueueLock);
        if (!m_InvokeQueue || m_InvokeQueue->empty()) return;
        InvokeObject entry = std::move(m_InvokeQueue->front());
        m_InvokeQueue->pop_front();
        if (entry.callback) entry.callback(entry.arg);
    }
}

void Core::OnDestroy() {
    std::lock_guard lock(s_QueueLock);
    m_InvokeQueue.reset();
}

}  // namespace Framework
