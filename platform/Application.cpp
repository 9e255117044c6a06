// Application facts, kept as process state that the world reset leaves alone.
#include "platform/Application.h"

#include <cstdlib>

namespace platform {
namespace {
std::string g_dataPath;
std::string g_language;
int g_targetFrameRate = 60;
}  // namespace

const std::string& Application::persistentDataPath() {
    if (g_dataPath.empty()) g_dataPath = DefaultPersistentDataPath();
    return g_dataPath;
}

void Application::SetPersistentDataPath(std::string path) { g_dataPath = std::move(path); }

std::string Application::DefaultPersistentDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/nightcap";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/nightcap";
    return "./nightcap-data";
}

const std::string& Application::deviceLanguage() {
    if (g_language.empty()) g_language = LanguageFromEnvironment();
    return g_language;
}

void Application::SetDeviceLanguage(std::string language) { g_language = std::move(language); }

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

int Application::targetFrameRate() { return g_targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { g_targetFrameRate = fps; }

}  // namespace platform
