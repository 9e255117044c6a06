// Facts about the running application: its persistent data folder and the device language.
#pragma once

#include <string>

namespace platform {

class Application {
public:
    // The persistent data folder (saves, prefs.db, the optional log copy). Set by the app at start.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // Default: $XDG_DATA_HOME/nightcap, else ~/.local/share/nightcap.
    static std::string DefaultPersistentDataPath();

    // "zh", "en", ... from --language or the environment's locale (LC_ALL, then LANG).
    static const std::string& deviceLanguage();
    static void SetDeviceLanguage(std::string language);
    static std::string LanguageFromEnvironment();

    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
};

}  // namespace platform
