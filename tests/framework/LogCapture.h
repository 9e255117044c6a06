// Test helper: records every platform log line (level and text) while it is alive.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

struct LogLine {
    platform::LogLevel level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

inline void PrintTo(const LogLine& line, std::ostream* os) {
    *os << platform::ToString(line.level) << ": \"" << line.text << '"';
}

class LogCapture {
public:
    LogCapture() {
        m_Id = platform::Log::AddListener([this](const std::string& text, const std::string&, platform::LogLevel level) {
            lines.push_back({level, text});
        });
    }
    ~LogCapture() { platform::Log::RemoveListener(m_Id); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines;

private:
    platform::Log::ListenerId m_Id = 0;
};
