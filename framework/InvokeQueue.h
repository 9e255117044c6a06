// The queue of calls for the main thread: any thread appends, the main thread drains. It is open while the game's
// Core exists; a closed queue refuses calls.
#pragma once

#include <any>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace Framework {

class InvokeQueue {
public:
    using Callback = std::function<void(const std::any&)>;
    struct Entry {
        Callback callback;
        std::any arg;
    };

    // False, and nothing queued, while the queue is closed.
    bool Push(Callback callback, std::any arg);
    // The oldest entry; the lock is not held while the caller runs it, so appending never waits on a call.
    std::optional<Entry> Pop();
    void Open();
    // Closes and drops what is waiting.
    void Close();
    bool isOpen() const;
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
    bool open_ = false;
};

}  // namespace Framework
