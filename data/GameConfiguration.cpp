// Reading the configuration asset, leniently: what it lacks keeps its default.
#include "data/GameConfiguration.h"

#include "framework/PerGame.h"

#include <cstdlib>

#include "platform/FileSystem.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Resources.h"

namespace {
struct OverrideFileTag;
// The --config file of the current game.
const Framework::PerGame<std::string, OverrideFileTag> g_overrideFile{};
}

std::optional<GameConfiguration> GameConfiguration::FromJsonText(const std::string& text, std::string* error) {
    auto parsed = platform::json::Parse(text, error);
    if (!parsed || !parsed->is_object()) {
        if (error && error->empty()) *error = "not a JSON object";
        return std::nullopt;
    }
    GameConfiguration config;
    using platform::json::Read;
    Read(*parsed, "isClearData", config.isClearData);
    Read(*parsed, "saveDataWay", config.saveDataWay);
    Read(*parsed, "isEncrypt", config.isEncrypt);
    Read(*parsed, "key", config.key);
    Read(*parsed, "saveDataFileName", config.saveDataFileName);
    Read(*parsed, "isFormalPackage", config.isFormalPackage);
    Read(*parsed, "maxBundleVersion", config.maxBundleVersion);
    Read(*parsed, "minBundleVersion", config.minBundleVersion);
    Read(*parsed, "bundleVersionCode", config.bundleVersionCode);
    Read(*parsed, "autoSave", config.autoSave);
    return config;
}

std::string GameConfiguration::SaveFileNameProblem(const std::string& name) {
    if (name.empty()) return "is empty";
    if (name == "." || name == "..") return "is not a file name";
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return "is a path, not a plain file name in the data folder";
    if (name.find('\0') != std::string::npos) return "holds a NUL character";
    const std::string store = platform::KeyValueStore::kFileName;
    if (name == store || name.rfind(store + "-", 0) == 0) return "names the key-value store's own file";
    return {};
}

std::optional<GameConfiguration> GameConfiguration::Load() {
    std::optional<std::string> text;
    if (!g_overrideFile.get().empty()) {
        text = platform::fs::ReadFile(g_overrideFile.get());
    } else {
        text = platform::Resources::LoadText("GameConfiguration");
    }
    if (!text) return std::nullopt;
    auto config = FromJsonText(*text);
    if (!config) return std::nullopt;
    // The pass text is a setting: the environment can replace the shipped one.
    if (const char* key = std::getenv("NIGHTCAP_SAVE_KEY"); key != nullptr && *key != '\0') config->key = key;
    return config;
}

void GameConfiguration::SetOverrideFile(std::string path) { g_overrideFile = std::move(path); }
const std::string& GameConfiguration::overrideFile() { return g_overrideFile.get(); }
