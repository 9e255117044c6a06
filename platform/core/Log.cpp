// The platform log: a mutex-guarded listener list and an optional echo to stderr.
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct LogState {
    std::recursive_mutex mutex;
    std::vector<std::pair<Log::ListenerId, Log::Listener>> listeners;
    Log::ListenerId nextId = 1;
    bool echo = true;
    LogLevel echoLevel = LogLevel::Info;
};

LogState& SharedLogState() {
    static LogState state;
    return state;
}

}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = SharedLogState();
    std::vector<std::pair<ListenerId, Listener>> listeners;
    {
        std::lock_guard lock(state.mutex);
        if (state.echo && level >= state.echoLevel) {
            std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(message.size()), message.data());
        }
        listeners = state.listeners;  // a listener may add or remove listeners
    }
    const std::string condition(message);
    const std::string stackTrace;
    for (auto& [id, listener] : listeners) listener(condition, stackTrace, level);
}

Log::ListenerId Log::AddListener(Listener listener) {
    LogState& state = SharedLogState();
    std::lock_guard lock(state.mutex);
    ListenerId id = state.nextId++;
    state.listeners.emplace_back(id, std::move(listener));
    return id;
}

void Log::RemoveListener(ListenerId id) {
    LogState& state = SharedLogState();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.listeners, [id](const auto& entry) { return entry.first == id; });
}

void Log::RemoveAllListeners() {
    LogState& state = SharedLogState();
    std::lock_guard lock(state.mutex);
    state.listeners.clear();
}

void Log::SetEcho(bool echo) {
    LogState& state = SharedLogState();
    std::lock_guard lock(state.mutex);
    state.echo = echo;
}

void Log::SetEchoLevel(LogLevel minimum) {
    LogState& state = SharedLogState();
    std::lock_guard lock(state.mutex);
    state.echoLevel = minimum;
}

}  // namespace platform
