// Reading the configuration asset: what it lacks keeps its default, what it holds must be of the right type.
#include "data/GameConfiguration.h"

#include "framework/PerGame.h"

#include <cstdlib>
#include <string_view>

#include "platform/io/InputFile.h"
#include "platform/core/Json.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/scene/Resources.h"

namespace {
struct OverrideFileTag;
// The --config file of the current game.
const Framework::PerGame<std::string, OverrideFileTag> g_overrideFile{};

constexpr const char* kConfigurationResource = "GameConfiguration";

// Reads member `key` into `out` when present; a present member of another type is the error.
template <typename T>
bool ReadConfigMember(const platform::Json& object, const char* key, const char* expected, T& out,
                      std::string* error) {
    const platform::Json* member = platform::json::Find(object, key);
    if (member == nullptr) return true;
    if (platform::json::FromJson(*member, out)) return true;
    if (error) *error = platform::json::MemberTypeProblem(key, expected, *member);
    return false;
}

bool KnownConfigMember(std::string_view name) {
    static constexpr std::string_view kMembers[] = {"isClearData",     "saveDataWay",      "isEncrypt",
                                                    "key",             "saveDataFileName", "isFormalPackage",
                                                    "maxBundleVersion", "minBundleVersion", "bundleVersionCode",
                                                    "autoSave",        "offlineCapHours"};
    for (std::string_view known : kMembers)
        if (known == name) return true;
    return false;
}

// The asset's text and a name for messages; nullopt (with `problem`, or `missing` set) when it cannot be read.
std::optional<std::string> ReadConfigurationText(std::string& source, std::string* problem, bool& missing) {
    missing = false;
    if (!g_overrideFile.get().empty()) {
        source = g_overrideFile.get();
        std::string error;
        auto text = platform::input_file::Read(source, &error);
        if (!text && problem) *problem = error;
        return text;
    }
    const auto file = platform::Resources::ResolveFile(kConfigurationResource);
    if (file.empty()) {
        source = kConfigurationResource;
        missing = true;
        return std::nullopt;
    }
    source = file.generic_string();
    std::string error;
    auto text = platform::input_file::Read(file.string(), &error);
    if (!text && problem) *problem = error;
    return text;
}

// The parsed asset, or nullopt with "<file>: <problem>" (empty when the resource is simply absent).
std::optional<GameConfiguration> ReadConfiguration(std::string* problem) {
    std::string source;
    std::string error;
    bool missing = false;
    const auto text = ReadConfigurationText(source, &error, missing);
    if (!text) {
        if (!missing && problem) *problem = error;
        return std::nullopt;
    }
    auto config = GameConfiguration::FromJsonText(*text, &error);
    if (!config && problem) *problem = source + ": " + error;
    return config;
}

}  // namespace

std::optional<GameConfiguration> GameConfiguration::FromJsonText(const std::string& text, std::string* error) {
    std::string parseError;
    auto parsed = platform::json::Parse(text, &parseError);
    if (!parsed || !parsed->is_object()) {
        if (error) *error = parseError.empty() ? "not a JSON object" : "not valid JSON: " + parseError;
        return std::nullopt;
    }
    for (const auto& [name, value] : parsed->items()) {
        if (KnownConfigMember(name)) continue;
        if (error) *error = "unknown member \"" + name + "\"";
        return std::nullopt;
    }
    GameConfiguration config;
    std::int32_t way = static_cast<std::int32_t>(config.saveDataWay);
    if (!ReadConfigMember(*parsed, "isClearData", "true or false", config.isClearData, error) ||
        !ReadConfigMember(*parsed, "saveDataWay", "0 (text file) or 1 (key-value store)", way, error) ||
        !ReadConfigMember(*parsed, "isEncrypt", "true or false", config.isEncrypt, error) ||
        !ReadConfigMember(*parsed, "key", "a string", config.key, error) ||
        !ReadConfigMember(*parsed, "saveDataFileName", "a file name", config.saveDataFileName, error) ||
        !ReadConfigMember(*parsed, "isFormalPackage", "true or false", config.isFormalPackage, error) ||
        !ReadConfigMember(*parsed, "maxBundleVersion", "a whole number", config.maxBundleVersion, error) ||
        !ReadConfigMember(*parsed, "minBundleVersion", "a number", config.minBundleVersion, error) ||
        !ReadConfigMember(*parsed, "bundleVersionCode", "a whole number", config.bundleVersionCode, error) ||
        !ReadConfigMember(*parsed, "autoSave", "true or false", config.autoSave, error) ||
        !ReadConfigMember(*parsed, "offlineCapHours", "a number of hours", config.offlineCapHours, error)) {
        return std::nullopt;
    }
    // A negative cap or one beyond a year is a typing slip, not a wish.
    if (!(config.offlineCapHours >= 0 && config.offlineCapHours <= 8760)) {
        if (error) *error = "\"offlineCapHours\" must be a number of hours in 0..8760, not " + std::to_string(config.offlineCapHours);
        return std::nullopt;
    }
    if (way != 0 && way != 1) {
        if (error) *error = "\"saveDataWay\" must be 0 (text file) or 1 (key-value store), not " + std::to_string(way);
        return std::nullopt;
    }
    config.saveDataWay = static_cast<SaveDataWay>(way);
    const std::string& name = config.saveDataFileName;
    // The save goes into the data folder under this name; a path would put it elsewhere, the store's name over the store.
    if (const std::string problem = SaveFileNameProblem(name); !problem.empty()) {
        if (error) {
            *error = "\"saveDataFileName\" must be a plain file name other than the store's, not ";
            *error += platform::json::DumpShort(platform::Json(name));
            *error += " (it ";
            *error += problem;
            *error += ")";
        }
        return std::nullopt;
    }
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
    // The other files the game writes in the data folder: a save under one of their names would be overwritten
    // by them, or deleted as a leftover.
    if (name == kNavmeshCacheName || name.rfind(std::string(kNavmeshCacheName) + ".", 0) == 0)
        return "names the navmesh cache's own file";
    if (name.size() >= 5 && name.compare(name.size() - 5, 5, ".lock") == 0) return "is a lock file's name";
    if (name.front() == '.' && name.find(".tmp-") != std::string::npos) return "is a temporary file's name";
    if (name.find(".corrupt-") != std::string::npos) return "is a kept copy's name";
    // The temporaries and kept copies add to the name, and every one of them must fit in NAME_MAX.
    if (name.size() > kMaxSaveFileNameBytes)
        return "is " + std::to_string(name.size()) + " bytes long, more than the " +
               std::to_string(kMaxSaveFileNameBytes) + " that leave room for its temporary and kept copies";
    return {};
}

std::string GameConfiguration::Check() {
    std::string problem;
    ReadConfiguration(&problem);
    return problem;
}

std::optional<GameConfiguration> GameConfiguration::Load() {
    std::string problem;
    auto config = ReadConfiguration(&problem);
    if (!config) {
        if (!problem.empty()) platform::Log::Error("configuration " + problem);
        return std::nullopt;
    }
    // The pass text is a setting: the environment can replace the shipped one.
    if (const char* key = std::getenv("NIGHTCAP_SAVE_KEY"); key != nullptr && *key != '\0') config->key = key;
    return config;
}

void GameConfiguration::SetOverrideFile(std::string path) { g_overrideFile = std::move(path); }
