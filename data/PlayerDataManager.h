// The player's record and the bank of the game: loading and saving the record, currencies, the sound switch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameConfiguration.h"
#include "data/PlayerData.h"
#include "framework/Singleton.h"

// What the player data needs to know about the bar; the bar installs it when it is built.
struct BarProgress {
    // More than five wine seats unlocked. Empty until installed, which counts as false.
    std::function<bool()> IsUnlockFirstDesk;
};

class PlayerDataManager : public Framework::Singleton<PlayerDataManager> {
public:
    static constexpr const char* kPlayerDataKey = "PlayerData";
    // With the save file: the committed copy of the record, in the same transaction as the parts and the guide.
    static constexpr const char* kSavedRecordKey = "PlayerData.saved";
    // How many saves were committed; one more each save.
    static constexpr const char* kSaveGenerationKey = "SaveGeneration";
    // When the save was made: wall clock, UTC seconds since 1970, in the same transaction.
    static constexpr const char* kSaveTimeKey = "SaveTime";
    // The save file is refused above this size.
    static constexpr std::size_t kMaxSaveFileBytes = 4u << 20;
    // Seconds of play between two automatic saves.
    static constexpr float kAutoSaveSeconds = 60.0f;
    static constexpr const char* kCorruptSuffix = ".corrupt";
    static constexpr const char* kNoSaveLog = "无保存数据nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn";
    static constexpr const char* kHasSaveLog = "有已保存数据yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy";

    // Connects the sounds' switches to the record's isSound, isSound_BGM and isSound_Effect.
    PlayerDataManager();

    // Loads the configuration asset and then does Setup with it. A missing asset logs "gameConfiguration == null"
    // and the defaults are used, so the game goes on.
    void OnInit() override;
    // Start-up with a given configuration (nullopt = missing): save path, ClearData, InitData.
    void Setup(std::optional<GameConfiguration> configuration);

    void ClearData();
    // Loads the record, or makes a fresh one; a save that cannot be read, deciphered or parsed is kept aside
    // under a name of its own (file: "<file>.corrupt-<stamp>[-N]"; store: "PlayerData.corrupt-<stamp>[-N]"; the
    // ten newest are kept) with an error log. Unsound values (see FromJson of PlayerData) are mended, logged at
    // error level and a copy of the save kept the same way. Then picks the language.
    void InitData();
    static void DeletePath(const std::string& path);

    // One save, all or nothing: the hooks run first (gold in flight is credited), then the record, the
    // registered parts in order and the guide go into one key-value transaction with the save's generation and,
    // with the save file, a copy of the record. The new file is written and synced beside the old one first, the
    // transaction committed, and only then the file put in place, so a crash at any point leaves one whole save
    // (a file older than the committed copy yields to it at the next start). Nothing at all while the guide step
    // SendWine is not Finish. False, with an error log, when any step failed; the previous save then stands,
    // except when only the last step (putting the file in place) failed: the committed save stands then.
    [[nodiscard]] bool SaveData();
    // Committed saves so far (the stored generation).
    std::int64_t saveGeneration() const { return saveGeneration_; }
    // Why the last SaveData failed, as one line; empty when it went through or had nothing to save.
    const std::string& lastSaveFailure() const { return lastSaveFailure_; }
    // When the loaded save was made (UTC seconds); nullopt for a fresh record, a save older than the stamp or a
    // damaged stamp (logged). Kept from the load: the saves of this run do not change it.
    std::optional<std::int64_t> savedAt() const { return savedAt_; }
    // The wall clock as the save stamps it: UTC seconds since 1970.
    static std::int64_t WallClockSeconds();

    // Automatic saves (configuration "autoSave"): every kAutoSaveSeconds of play, and at the next play tick after
    // RequestSave (a purchase). Called once per frame of play with the frame's time.
    void OnPlayTime(float seconds);
    void RequestSave() { saveRequested_ = true; }

    // Start-up check of the save's files, before anything is read or written: a save file or store that exists
    // but cannot be opened for lack of permission stops the start. The reason, naming the file; empty when fine.
    static std::string CheckSaveAccess(const std::string& dataFolder, const GameConfiguration& configuration);

    const PlayerData& GetPlayerData() const { return playerData_; }
    std::int32_t GetCurrency(CurrencyType currencyType) const;
    bool JudgeCurrencyIsEnough(CurrencyType currencyType, std::int32_t judgeCount) const;
    // Adds a signed amount; false, with nothing changed or broadcast, when the result would be below 0. Gold
    // changes broadcast OWNED_GOLD_INFO and move the guide steps UnlockChair, UpgradePlayer and UpgradeWorker.
    bool ChangeCurrency(CurrencyType currencyType, std::int32_t changeCount);
    // Adds soureType x count; for gold only the UnlockChair rule runs.
    bool ChangeCurrency(const CurrencyInfo& currencyInfo, std::int32_t soureType);
    // Sets isSound and pauses or resumes all sounds.
    void SetSoundToggle(bool ison);
    // The settings' two switches: isSound_Effect, isSound_BGM, and isSound while either is on; the sounds
    // playing follow at once.
    void SetSoundSwitches(bool effects, bool music);

    // A part of the bar that saves its own key-value entry inside SaveData; lower orders save first, equal
    // orders in registration order. Cleared with the manager.
    void RegisterPartSaver(int order, std::function<void()> saver);
    // Runs at the start of every SaveData that saves, before the record is taken. Cleared with the manager.
    void RegisterBeforeSave(std::function<void()> hook);

    GameConfiguration gameConfiguration;  // the defaults until OnInit/Setup
    bool hasConfiguration = false;        // the asset was found
    std::string dataFilePath;             // persistent data folder + "/" + saveDataFileName
    BarProgress barProgress;

    // English platform name of a device language code: "zh" -> "Chinese", "zh_TW" -> "ChineseTraditional",
    // "en" -> "English", ...; "Unknown" for codes it does not know.
    static std::string SystemLanguageName(const std::string& deviceLanguage);

private:
    // Whether the record holds `currencyType`; logs the refusal when it does not.
    bool HasCurrencyEntry(CurrencyType currencyType) const;
    // Where a save text was found, so that a damaged one is kept aside from its own place.
    enum class SaveOrigin { None, File, CommittedCopy, StoreEntry };
    struct LoadedSave {
        std::string text;
        SaveOrigin origin = SaveOrigin::None;
        std::string unpaired;  // a save file with no committed copy beside it: why not; empty otherwise
    };
    [[nodiscard]] LoadedSave LoadSaveText();
    // With the save file: whichever of the file and the store's committed copy is whole, the copy when both are.
    [[nodiscard]] LoadedSave LoadSaveFileText();
    // Why the text is no record (it cannot be deciphered or parsed); empty when it loads.
    std::string RecordProblem(const std::string& text) const;
    // The committed copy when it loads; a damaged one is kept aside and logged with what happens `otherwise`.
    std::optional<std::string> WholeCommittedCopy(std::optional<std::string> copy, std::string_view otherwise);
    // Keeps the unusable save text aside from where it was found and logs why.
    void KeepCorruptSave(SaveOrigin origin, const std::string& text, const std::string& reason,
                         std::string_view then = "starting a fresh record");
    // A save file found without its committed copy: logged, and a copy of the file kept.
    void KeepUnpairedSave(const LoadedSave& save);
    // Keeps a copy of a save whose values had to be mended, and logs what was wrong.
    void KeepMendedSave(const std::string& text, const std::vector<std::string>& problems);
    // The language chosen in the settings, else the device's.
    void ApplyDeviceLanguage();
    // The sound switches stored by the settings win over the record's.
    void ApplyStoredSoundSwitches();
    bool IsUnlockFirstDesk() const { return barProgress.IsUnlockFirstDesk && barProgress.IsUnlockFirstDesk(); }

    PlayerData playerData_;
    std::multimap<int, std::function<void()>> partSavers_;
    std::vector<std::function<void()>> beforeSave_;
    std::int64_t saveGeneration_ = 0;
    std::string lastSaveFailure_;
    std::optional<std::int64_t> savedAt_;
    std::string saveText_;  // the record's text, kept from one save to the next so that a save builds no new one
    float playSinceSave_ = 0;
    bool saveRequested_ = false;
};
