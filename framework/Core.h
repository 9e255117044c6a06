// The root scene component: runs, on the main thread, the calls other threads queued with it.
#pragma once

#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "framework/MonoSingleton.h"

namespace Framework {

class Core : public MonoSingleton<Core> {
public:
    using Callback = std::function<void(const std::any&)>;

    struct InvokeObject {
        Callback callback;
        std::any arg;
    };

    // Queues one call for the main thread's next drain; false (nothing queued) when no Core exists.
    // Safe from any thread, and from inside a queued call (it then runs in the same drain).
    static bool Invoke(Callback callback, std::any arg = {});
    // Whether a Core exists (its queue is there).
    static bool HasQueue();
    // Calls waiting for the next drain.
    static std::size_t QueuedCount();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Runs every queued call, including calls queued meanwhile. A call that throws ends the drain
    // (the exception goes on to the caller); the calls behind it wait for the next frame.
    static void Drain();

private:
    // The lock outlives the queue so that a worker thread can test for the queue without a race.
    static std::recursive_mutex s_QueueLock;
    static std::unique_ptr<std::deque<InvokeObject>> m_InvokeQueue;
};

}  // namespace Framework
