// The platform log: info / warning / error lines, printed and handed to listeners.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

class Log {
public:
    // condition = the message, stackTrace = where it came from (empty here), level.
    using Listener = std::function<void(const std::string& condition, const std::string& stackTrace, LogLevel level)>;
    using ListenerId = int;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Listeners are called in the order added, on the thread that logs.
    static ListenerId AddListener(Listener listener);
    static void RemoveListener(ListenerId id);
    static void RemoveAllListeners();

    // Printing to stderr; tests and headless runs can turn it down without losing listeners.
    static void SetEcho(bool echo);
    static void SetEchoLevel(LogLevel minimum);
};

const char* ToString(LogLevel level);

}  // namespace platform
