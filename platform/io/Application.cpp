// Application facts of the current game: where it keeps its data, the device language, the frame rate.
#include "platform/io/Application.h"

#include <cstdlib>

#include "platform/core/EngineContext.h"

namespace platform {

struct ApplicationState {
    std::string dataPath;
    std::string language;
    int targetFrameRate = 60;
};
PLATFORM_DEFINE_ENGINE_STATE(ApplicationState)

template <>
void InheritEngineSettings<ApplicationState>(ApplicationState& child, ApplicationState& parent) {
    child.dataPath = parent.dataPath.empty() ? Application::DefaultPersistentDataPath() : parent.dataPath;
    child.language = parent.language.empty() ? Application::LanguageFromEnvironment() : parent.language;
    child.targetFrameRate = parent.targetFrameRate;
}

namespace {
ApplicationState& State() { return EngineContext::Current().application(); }
}  // namespace

const std::string& Application::persistentDataPath() {
    ApplicationState& state = State();
    if (state.dataPath.empty()) state.dataPath = DefaultPersistentDataPath();
    return state.dataPath;
}

void Application::SetPersistentDataPath(std::string path) { State().dataPath = std::move(path); }

std::string Application::DefaultPersistentDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/nightcap";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/nightcap";
    return "./nightcap-data";
}

const std::string& Application::deviceLanguage() {
    ApplicationState& state = State();
    if (state.language.empty()) state.language = LanguageFromEnvironment();
    return state.language;
}

void Application::SetDeviceLanguage(std::string language) { State().language = std::move(language); }

std::string Application::LanguageFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string locale(value);
        if (locale == "C" || locale == "POSIX") return "en";
        const auto cut = locale.find_first_of("_.@");
        return locale.substr(0, cut);
    }
    return "en";
}

int Application::targetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }

}  // namespace platform
