// The analytics sink behind the SDK calls: every event goes to the log and, when a file is set, to a JSON-lines file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Json.h"

namespace platform {

// No outside service exists here: an event is a name and a flat object of fields. Each one is logged at info
// level and, with a file set, appended as one line {"time":<simulated seconds>,"name":...,"fields":{...}}; the
// file is opened, appended and closed per event, so a killed run keeps every line it sent.
class Analytics {
public:
    // "" stops writing a file. The file is created on the first event, never before. Symlinks are followed and a
    // device or FIFO is written in place (see platform::output::AppendLine).
    static void SetFile(std::string path);
    static const std::string& file();

    static void Send(std::string_view name, const Json& fields = Json::object());
    // The line Send appends for an event at that time.
    static std::string Line(double time, std::string_view name, const Json& fields);

    // The first failure to append a line to the file since SetFile, as a one-line message ("" while every line
    // was written). It is logged at error level once; the game goes on, and the run ends with exit code 1.
    static const std::string& writeError();

    // Events sent since the last Reset.
    static std::int64_t sentCount();
    // No file, count zero.
    static void Reset();
};

}  // namespace platform
