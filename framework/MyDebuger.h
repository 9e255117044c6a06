// The game's logging utility: "[MyLog]" lines at the right level, one switch to silence them, an optional file copy.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/core/Log.h"
#include "platform/core/Math.h"

namespace Framework {
// One game's log settings: the switch, and the copy of the log (where it goes and the log listener that writes it).
// Shared with that listener, which may run on any thread that logs.
struct DebugLogCopy {
    std::atomic<bool> useLog{true};  // read by every log operation, from any thread
    std::mutex mutex;
    std::optional<std::string> fullPath;
    std::optional<platform::Log::ListenerId> listener;
};
}  // namespace Framework

// One argument of a format: whole numbers in decimal, text unchanged, floats in shortest round-trip form,
// enumerations by member name when an `EnumName(E)` function is found beside the enumeration (else decimal).
class LogArg {
public:
    template <std::signed_integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    LogArg(T v) : m_Value(static_cast<std::int64_t>(v)) {}  // NOLINT(google-explicit-constructor)
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool>)
    LogArg(T v) : m_Value(static_cast<std::uint64_t>(v)) {}  // NOLINT(google-explicit-constructor)
    LogArg(bool v) : m_Value(v) {}                          // NOLINT(google-explicit-constructor)
    LogArg(char v) : m_Value(std::string(1, v)) {}          // NOLINT(google-explicit-constructor)
    LogArg(float v) : m_Value(v) {}                         // NOLINT(google-explicit-constructor)
    LogArg(double v) : m_Value(v) {}                        // NOLINT(google-explicit-constructor)
    LogArg(const char* v) : m_Value(std::string(v ? v : "")) {}  // NOLINT(google-explicit-constructor)
    LogArg(std::string_view v) : m_Value(std::string(v)) {}      // NOLINT(google-explicit-constructor)
    LogArg(const std::string& v) : m_Value(v) {}                 // NOLINT(google-explicit-constructor)
    template <class E>
        requires std::is_enum_v<E>
    LogArg(E v) : m_Value(EnumText(v)) {}  // NOLINT(google-explicit-constructor)

    std::string ToString() const;

private:
    template <class E>
    static std::string EnumText(E v) {
        if constexpr (requires { { EnumName(v) } -> std::convertible_to<std::string_view>; }) {
            const std::string_view name = EnumName(v);
            if (!name.empty()) return std::string(name);
        }
        return std::to_string(static_cast<std::underlying_type_t<E>>(v));
    }

    std::variant<std::int64_t, std::uint64_t, bool, float, double, std::string> m_Value;
};

class MyDebuger {
public:
    static constexpr std::string_view kPrefix = "[MyLog]";

    // The current game's master switch, read by every log operation at the time of the call; true in a new game
    // (and with no game at all).
    static bool UseLog();
    static void SetUseDebuger(bool use);

    static void Log(std::string_view info);  // in white
    static void Log(std::string_view message, platform::Color color);
    static void LogWarning(std::string_view warningInfo);
    static void LogError(std::string_view errorInfo);

    static void LogFormat(std::string_view format, std::span<const LogArg> args);
    static void LogFormat(std::string_view format, std::initializer_list<LogArg> args) {
        LogFormat(format, std::span<const LogArg>(args.begin(), args.size()));
    }
    template <class... A>
        requires(std::constructible_from<LogArg, const A&> && ...)
    static void LogFormat(std::string_view format, const A&... args) {
        const LogArg packed[] = {LogArg(args)..., LogArg("")};  // the sentinel keeps the array non-empty
        LogFormat(format, std::span<const LogArg>(packed, sizeof...(A)));
    }

    static void LogErrorFormat(std::string_view format, std::span<const LogArg> args);
    static void LogErrorFormat(std::string_view format, std::initializer_list<LogArg> args) {
        LogErrorFormat(format, std::span<const LogArg>(args.begin(), args.size()));
    }
    template <class... A>
        requires(std::constructible_from<LogArg, const A&> && ...)
    static void LogErrorFormat(std::string_view format, const A&... args) {
        const LogArg packed[] = {LogArg(args)..., LogArg("")};
        LogErrorFormat(format, std::span<const LogArg>(packed, sizeof...(A)));
    }

    // Fills "{0}", "{1}", ... with the arguments' texts; "{{" and "}}" stand for single braces, and a
    // placeholder without an argument stays as written.
    static std::string Format(std::string_view format, std::span<const LogArg> args);

    // "#ffffff" for opaque white, otherwise "#RRGGBB" in upper case (alpha is not written).
    static std::string ToHexColor(platform::Color color);

    // Starts copying every platform log line into <persistent data>/output.txt, emptied on each start.
    static void InitLogger();
    // Where the copy goes; nullopt until InitLogger has run.
    static std::optional<std::string> fullPath();
    // The handler of the copy: appends the message and its stack trace, one line each, while the file exists.
    static void logCallBack(const std::string& condition, const std::string& stackTrace, platform::LogLevel type);

    // Stops the copy, forgets the path and turns the switch back on, so a new game world starts clean.
    static void Shutdown();
    static void ResetForTests() { Shutdown(); }
};
