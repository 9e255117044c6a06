// The analytics sink: log line, optional JSON-lines file, event count.
#include "platform/scene/Analytics.h"

#include "platform/core/EngineContext.h"

#include "platform/core/Log.h"
#include "platform/io/OutputFile.h"
#include "platform/scene/Time.h"

namespace platform {
struct AnalyticsState {
    std::string file;
    std::int64_t sent = 0;
    std::string writeError;
};
PLATFORM_DEFINE_ENGINE_STATE(AnalyticsState)

template <>
void InheritEngineSettings<AnalyticsState>(AnalyticsState& child, AnalyticsState& parent) {
    child.file = parent.file;
}

namespace {

AnalyticsState& SharedAnalyticsState() { return EngineContext::Current().analytics(); }

}  // namespace

void Analytics::SetFile(std::string path) {
    SharedAnalyticsState().file = std::move(path);
    SharedAnalyticsState().writeError.clear();
}

const std::string& Analytics::file() { return SharedAnalyticsState().file; }

std::string Analytics::Line(double time, std::string_view name, const Json& fields) {
    Json line = Json::object();
    line["time"] = time;
    line["name"] = std::string(name);
    line["fields"] = fields.is_object() ? fields : Json::object();
    return json::Dump(line);
}

void Analytics::Send(std::string_view name, const Json& fields) {
    AnalyticsState& state = SharedAnalyticsState();
    ++state.sent;
    const Json& shown = fields.is_object() ? fields : Json::object();
    Log::Info("analytics event " + std::string(name) + " " + json::Dump(shown));
    if (state.file.empty()) return;
    std::string error;
    if (!output::AppendLine(state.file, Line(Time::unscaledTime(), name, shown), &error) && state.writeError.empty()) {
        // Once per file: a full disk must not flood the log.
        state.writeError = "analytics: " + error;
        Log::Error(state.writeError);
    }
}

const std::string& Analytics::writeError() { return SharedAnalyticsState().writeError; }

std::int64_t Analytics::sentCount() { return SharedAnalyticsState().sent; }

void Analytics::Reset() { SharedAnalyticsState() = AnalyticsState{}; }

}  // namespace platform
