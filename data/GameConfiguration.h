// The configuration asset: where and how the player record is saved, and two program-wide constants.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class SaveDataWay : std::int32_t { Txt = 0, KeyValueStore = 1 };

struct GameConfig {
    static constexpr const char* newLineCode = "\n";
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

    // Why `name` cannot be the save file's name (not a plain file name in the data folder, or the store's own
    // file); empty when it can.
    static std::string SaveFileNameProblem(const std::string& name);

    // The asset: the file given with SetOverrideFile (--config), else the resource "GameConfiguration".
    // Members the asset lacks keep their defaults. nullopt when it is missing or not a JSON object.
    // The environment variable NIGHTCAP_SAVE_KEY, when set, replaces `key`.
    static std::optional<GameConfiguration> Load();
    static std::optional<GameConfiguration> FromJsonText(const std::string& text, std::string* error = nullptr);
    static void SetOverrideFile(std::string path);  // "" = use the shipped resource
    static const std::string& overrideFile();
};
