// MyDebuger's lines, colour texts and the file copy of the platform log.
#include "framework/MyDebuger.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <utility>

#include "framework/GameContext.h"
#include "platform/io/Application.h"

namespace {

using FileCopy = Framework::DebugLogCopy;

FileCopy& Copy() { return *Framework::GameContext::Current().debugLog(); }

void AppendToCopy(FileCopy& copy, const std::string& condition, const std::string& stackTrace) {
    std::lock_guard lock(copy.mutex);
    std::error_code ec;
    if (!copy.fullPath || !std::filesystem::is_regular_file(*copy.fullPath, ec)) return;
    // Opened and closed per message, so no handle is held between lines. A failed write loses only this
    // line: reporting it here would log again from inside the log.
    std::ofstream file(*copy.fullPath, std::ios::out | std::ios::app);
    file << condition << '\n' << stackTrace << '\n';
}

template <class F>
std::string ShortestText(F value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string Prefixed(std::string_view text) {
    std::string line(MyDebuger::kPrefix);
    line += text;
    return line;
}

// Two upper-case hex digits of a colour channel: times 255, fraction dropped, kept within 0..255.
void AppendChannel(std::string& out, float channel) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const float scaled = channel * 255.0f;
    int value = 0;
    if (scaled >= 255.0f) {
        value = 255;
    } else if (scaled > 0.0f) {
        value = static_cast<int>(scaled);
    }
    out += kDigits[value >> 4];
    out += kDigits[value & 0xF];
}

}  // namespace

std::string LogArg::ToString() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<V, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_floating_point_v<V>) {
                return ShortestText(v);
            } else {
                return std::to_string(v);
            }
        },
        m_Value);
}

bool MyDebuger::UseLog() {
    // Asking makes no game state: a line logged before any game (or after its framework went) is sent.
    const Framework::GameContext* game = Framework::GameContext::CurrentOrNull();
    return game == nullptr || game->debugLog()->useLog.load(std::memory_order_relaxed);
}

void MyDebuger::SetUseDebuger(bool use) { Copy().useLog.store(use, std::memory_order_relaxed); }

void MyDebuger::Log(std::string_view info) { Log(info, platform::Color::White()); }

void MyDebuger::Log(std::string_view message, platform::Color color) {
    if (!UseLog()) return;
    // The prefixed message goes in whole: braces inside it are not placeholders.
    platform::Log::Info("<color=" + ToHexColor(color) + ">" + Prefixed(message) + "</color>");
}

void MyDebuger::LogWarning(std::string_view warningInfo) {
    if (!UseLog()) return;
    platform::Log::Warning(Prefixed(warningInfo));
}

void MyDebuger::LogError(std::string_view errorInfo) {
    if (!UseLog()) return;
    platform::Log::Error(Prefixed(errorInfo));
}

void MyDebuger::LogFormat(std::string_view format, std::span<const LogArg> args) {
    if (!UseLog()) return;
    platform::Log::Info(Prefixed(Format(format, args)));
}

void MyDebuger::LogErrorFormat(std::string_view format, std::span<const LogArg> args) {
    if (!UseLog()) return;
    platform::Log::Error(Prefixed(Format(format, args)));
}

std::string MyDebuger::Format(std::string_view format, std::span<const LogArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{') {
            const std::size_t close = format.find('}', i + 1);
            if (close != std::string_view::npos && close > i + 1) {
                const std::string_view digits = format.substr(i + 1, close - i - 1);
                std::size_t index = 0;
                auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
                if (ec == std::errc() && end == digits.data() + digits.size() && index < args.size()) {
                    out += args[index].ToString();
                    i = close + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

std::string MyDebuger::ToHexColor(platform::Color color) {
    if (color == platform::Color::White()) return "#ffffff";
    std::string text = "#";
    AppendChannel(text, color.r);
    AppendChannel(text, color.g);
    AppendChannel(text, color.b);
    return text;
}

void MyDebuger::InitLogger() {
    namespace fs = std::filesystem;
    FileCopy& copy = Copy();
    std::unique_lock lock(copy.mutex);
    const std::string folder = platform::Application::persistentDataPath();
    copy.fullPath = folder + "/output.txt";
    std::error_code ec;
    fs::remove(*copy.fullPath, ec);  // each start begins an empty log
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        lock.unlock();  // the report below reaches logCallBack when a copy is already running
        platform::Log::Error("directory is not exist");
        return;
    }
    std::ofstream(*copy.fullPath, std::ios::out | std::ios::trunc);
    // One subscription for the run, however often the copy is restarted.
    if (!copy.listener) {
        // The listener keeps this game's copy, whichever game is current when a line is logged.
        copy.listener = platform::Log::AddListener(
            [shared = Framework::GameContext::Current().debugLog()](const std::string& condition,
                                                                     const std::string& stackTrace,
                                                                     platform::LogLevel) {
                AppendToCopy(*shared, condition, stackTrace);
            });
    }
}

std::optional<std::string> MyDebuger::fullPath() {
    FileCopy& copy = Copy();
    std::lock_guard lock(copy.mutex);
    return copy.fullPath;
}

void MyDebuger::logCallBack(const std::string& condition, const std::string& stackTrace, platform::LogLevel) {
    AppendToCopy(Copy(), condition, stackTrace);
}

void MyDebuger::Shutdown() {
    FileCopy& copy = Copy();
    std::optional<platform::Log::ListenerId> listener;
    {
        std::lock_guard lock(copy.mutex);
        listener = std::exchange(copy.listener, std::nullopt);
        copy.fullPath.reset();
    }
    if (listener) platform::Log::RemoveListener(*listener);
    SetUseDebuger(true);
}
