// The configuration asset: where and how the player record is saved, and two program-wide constants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

enum class SaveDataWay : std::int32_t { Txt = 0, KeyValueStore = 1 };

struct GameConfig {
    static constexpr float baseWorkerMoveSpeed = 2.0f;
};

struct GameConfiguration {
    bool isClearData = false;
    SaveDataWay saveDataWay = SaveDataWay::Txt;
    bool isEncrypt = false;
    std::string key = "QuillMop";
    std::string saveDataFileName = "PlayerData.txt";
    bool isFormalPackage = true;
    std::int32_t maxBundleVersion = 1;
    float minBundleVersion = 0;
    std::int32_t bundleVersionCode = 0;
    bool autoSave = true;  // also save every minute of play and after each purchase
    // The longest time away the bar works through at the next start, in hours; 0 turns it off.
    double offlineCapHours = 8;

    // The navmesh cache the game keeps in the data folder.
    static constexpr const char* kNavmeshCacheName = "navmesh.cache";
    // NAME_MAX (255) less the longest name made from the save's: "<name>.corrupt-YYYYMMDD-HHMMSS-NN" adds 28.
    static constexpr std::size_t kMaxSaveFileNameBytes = 227;

    // Why `name` cannot be the save file's name (not a plain file name in the data folder, the name of another
    // file the game writes there (the store, the navmesh cache, a lock, a temporary or kept copy), or too long
    // for its temporaries and copies); empty when it can.
    static std::string SaveFileNameProblem(const std::string& name);

    // The asset: the file given with SetOverrideFile (--config), else the resource "GameConfiguration".
    // Members the asset lacks keep their defaults. nullopt when it is missing, unreadable or damaged; a damaged one
    // is an error-level log line naming the file and what is wrong. The environment variable NIGHTCAP_SAVE_KEY,
    // when set, replaces `key`.
    [[nodiscard]] static std::optional<GameConfiguration> Load();
    // What Load would find wrong, without logging: "" when the asset is sound, or when it is the resource and the
    // resources have none (the defaults stand in, as Load's caller logs); else "<file>: <problem>".
    static std::string Check();
    // A JSON object whose members are all known and of their type: a value of another type is refused, never
    // read as 0 or false, since it decides where and how the player's record is saved. saveDataWay is 0 or 1;
    // saveDataFileName is a plain file name. nullopt with `error` naming the member otherwise.
    [[nodiscard]] static std::optional<GameConfiguration> FromJsonText(const std::string& text,
                                                                       std::string* error = nullptr);
    static void SetOverrideFile(std::string path);  // "" = use the shipped resource
};
