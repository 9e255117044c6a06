// The root scene component: runs, on the main thread, the calls other threads queued with it.
#pragma once

#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "framework/InvokeQueue.h"
#include "framework/MonoSingleton.h"

namespace Framework {

class Core : public MonoSingleton<Core> {
public:
    using Callback = InvokeQueue::Callback;
    using InvokeObject = InvokeQueue::Entry;

    // Queues one call for the current game's next drain; false (nothing queued) when no Core exists.
    // Safe from any thread, and from inside a queued call (it then runs in the same drain).
    static bool Invoke(Callback callback, std::any arg = {});
    // Whether a Core exists (its queue is there).
    static bool HasQueue();
    // Calls waiting for the next drain.
    static std::size_t QueuedCount();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Runs every queued call, including calls queued meanwhile. The queue's lock is held only to take an entry, never
    // while a call runs, so another thread's Invoke never waits on one. A call that throws is logged at error level
    // with its message, and the calls behind it still run.
    static void Drain();

    // The current game's queue (open while its Core exists).
    static InvokeQueue& m_InvokeQueue();
};

}  // namespace Framework
