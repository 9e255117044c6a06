// Start-up, loading and saving of the player's record, the currency rules and the sound switch.
#include "data/PlayerDataManager.h"

#include "data/GameSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "data/Extension.h"
#include "data/LocalizationManager.h"
#include "framework/EventDefine.h"
#include "framework/Messenger.h"
#include "framework/MyDebuger.h"
#include "framework/SoundSystem.h"
#include "framework/TimeUtils.h"
#include "guide/GuideManager.h"
#include "platform/io/Application.h"
#include "platform/core/Json.h"
#include "platform/io/FileSystem.h"
#include "platform/io/KeptCopies.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"

namespace {

// Joins pieces of a log line (GCC 12 warns falsely on long chains of string +).
std::string Concat(std::initializer_list<std::string_view> pieces) {
    std::string out;
    for (std::string_view piece : pieces) out.append(piece);
    return out;
}

}  // namespace

PlayerDataManager::PlayerDataManager() {
    Framework::SetSoundSwitch([] { return PlayerDataManager::instance().GetPlayerData().isSound; });
    Framework::SetSoundKindSwitch([](bool music) {
        const PlayerData& record = PlayerDataManager::instance().GetPlayerData();
        return music ? record.isSound_BGM : record.isSound_Effect;
    });
}

void PlayerDataManager::OnInit() {
    Singleton::OnInit();
    Setup(GameConfiguration::Load());
}

void PlayerDataManager::Setup(std::optional<GameConfiguration> configuration) {
    hasConfiguration = configuration.has_value();
    if (!configuration) {
        // Without the asset the game still runs: the defaults say where and how to save.
        platform::Log::Error("gameConfiguration == null");
        configuration.emplace();
    }
    gameConfiguration = std::move(*configuration);
    if (const std::string problem = GameConfiguration::SaveFileNameProblem(gameConfiguration.saveDataFileName);
        !problem.empty()) {
        const std::string fallback = GameConfiguration{}.saveDataFileName;
        platform::Log::Error(Concat({"GameConfiguration: saveDataFileName \"", gameConfiguration.saveDataFileName,
                                     "\" ", problem, "; using \"", fallback, "\""}));
        gameConfiguration.saveDataFileName = fallback;
    }
    const std::string folder = platform::Application::persistentDataPath();
    dataFilePath = folder + "/" + gameConfiguration.saveDataFileName;
    // Temporaries of saves that a crash cut short are never read; they only pile up.
    for (const std::string& name : platform::fs::RemoveStaleTemporaries(folder, gameConfiguration.saveDataFileName))
        platform::Log::Info(Concat({"Removed ", folder, "/", name, ", left by an interrupted save"}));
    ClearData();
    InitData();
}

std::string PlayerDataManager::CheckSaveAccess(const std::string& dataFolder, const GameConfiguration& configuration) {
    std::string name = configuration.saveDataFileName;
    if (!GameConfiguration::SaveFileNameProblem(name).empty()) name = GameConfiguration{}.saveDataFileName;
    std::vector<std::string> files{dataFolder + "/" + platform::KeyValueStore::kFileName};
    if (configuration.saveDataWay == SaveDataWay::Txt) files.insert(files.begin(), dataFolder + "/" + name);
    for (const std::string& file : files) {
        const auto read = platform::fs::ReadStoredFile(file, 0);
        if (read.problem != platform::fs::ReadProblem::NoPermission) continue;
        return Concat({"the save cannot be opened (", read.error,
                       "); nothing was changed: give the game access to it, or move it away to start afresh"});
    }
    // Played on, every save of the session would fail.
    if (const std::string why = platform::KeyValueStore::CheckWritable(files.back()); !why.empty()) {
        return Concat({"the save cannot be written (", why,
                       "); nothing was changed: close the program holding it or give the game write access to it, "
                       "or move it away to start afresh"});
    }
    return {};
}

void PlayerDataManager::ClearData() {
    if (!gameConfiguration.isClearData) return;
    if (gameConfiguration.saveDataWay == SaveDataWay::Txt) {
        DeletePath(dataFilePath);
        // The committed copy is the same record; left behind it would bring the record back. A refused delete
        // is logged by the store, and there is nothing better to do at start-up than play on.
        (void)platform::KeyValueStore::Shared().DeleteKey(kSavedRecordKey);
        // The stamp is the record's: a wiped record was never away.
        (void)platform::KeyValueStore::Shared().DeleteKey(kSaveTimeKey);
    } else {
        (void)platform::KeyValueStore::Shared().DeleteAll();
    }
}

void PlayerDataManager::DeletePath(const std::string& path) {
    std::string error;
    if (!platform::fs::Remove(path, &error) && !error.empty())
        platform::Log::Error("Cannot delete " + path + ": " + error);
}

PlayerDataManager::LoadedSave PlayerDataManager::LoadSaveText() {
    auto& store = platform::KeyValueStore::Shared();
    saveGeneration_ = 0;
    if (store.HasKey(kSaveGenerationKey)) {
        const std::string stored = store.GetString(kSaveGenerationKey);
        const auto parsed = platform::json::ParseIntegerKey(stored);
        if (parsed && *parsed >= 0) {
            saveGeneration_ = *parsed;
        } else {
            platform::Log::Error(Concat({"Stored entry ", kSaveGenerationKey, " in ", store.path(), " is \"", stored,
                                         "\", not a count of saves; counting on from 0"}));
        }
    }
    savedAt_.reset();
    if (store.HasKey(kSaveTimeKey)) {
        const std::string stored = store.GetString(kSaveTimeKey);
        const auto parsed = platform::json::ParseIntegerKey(stored);
        if (parsed && *parsed >= 0) {
            savedAt_ = *parsed;
        } else {
            platform::Log::Error(Concat({"Stored entry ", kSaveTimeKey, " in ", store.path(), " is \"", stored,
                                         "\", not a time in seconds; the time away is not known"}));
        }
    }
    if (gameConfiguration.saveDataWay == SaveDataWay::Txt) {
        LoadedSave save = LoadSaveFileText();
        // A save made with the other saveDataWay sits in the store: found there rather than lost.
        if (save.text.empty() && !platform::fs::Exists(dataFilePath) && store.HasKey(kPlayerDataKey)) {
            std::string text = store.GetString(kPlayerDataKey);
            if (!text.empty()) {
                platform::Log::Error(Concat({"Save file ", dataFilePath, " is missing, but ", store.path(),
                                             " holds a record under ", kPlayerDataKey,
                                             " (saveDataWay was KeyValueStore): it is loaded, and saved to the file "
                                             "from now on"}));
                return {std::move(text), SaveOrigin::StoreEntry, {}};
            }
        }
        return save;
    }
    if (!store.HasKey(kPlayerDataKey)) {
        // A save made with the other saveDataWay: the copy committed with it, else its file.
        LoadedSave save;
        if (store.HasKey(kSavedRecordKey)) save = {store.GetString(kSavedRecordKey), SaveOrigin::CommittedCopy, {}};
        std::string from = Concat({"the copy under ", kSavedRecordKey});
        if (save.text.empty() && platform::fs::Exists(dataFilePath)) {
            if (auto read = platform::fs::ReadStoredFile(dataFilePath, kMaxSaveFileBytes); read.bytes) {
                save = {std::move(*read.bytes), SaveOrigin::File, {}};
                from = Concat({"the save file ", dataFilePath});
            }
        }
        if (save.text.empty()) return {};
        platform::Log::Error(Concat({"Stored entry ", kPlayerDataKey, " is missing in ", store.path(), "; ", from,
                                     " (saveDataWay was Txt) is loaded, and saved to the store from now on"}));
        return save;
    }
    std::string text = store.GetString(kPlayerDataKey);
    if (text.empty())
        platform::Log::Error(Concat({"Stored entry ", kPlayerDataKey, " in ", store.path(),
                                     " is empty; starting a fresh record"}));
    return {std::move(text), SaveOrigin::StoreEntry, {}};
}

std::string PlayerDataManager::RecordProblem(const std::string& text) const {
    const std::string json = gameConfiguration.isEncrypt ? Extension::DecryptString(text, gameConfiguration.key) : text;
    if (json.empty()) return "cannot be deciphered";
    std::string error;
    if (!PlayerDataFromJsonText(json, &error)) return "is not a record (" + error + ")";
    return {};
}

std::optional<std::string> PlayerDataManager::WholeCommittedCopy(std::optional<std::string> copy,
                                                                 std::string_view otherwise) {
    if (!copy) return std::nullopt;
    const std::string problem = RecordProblem(*copy);
    if (problem.empty()) return copy;
    KeepCorruptSave(SaveOrigin::CommittedCopy, *copy, problem, otherwise);
    return std::nullopt;
}

PlayerDataManager::LoadedSave PlayerDataManager::LoadSaveFileText() {
    std::optional<std::string> fileText;
    std::string fileProblem;  // the file is there but cannot be read at all
    if (platform::fs::Exists(dataFilePath) || platform::fs::IsDirectory(dataFilePath)) {
        auto read = platform::fs::ReadStoredFile(dataFilePath, kMaxSaveFileBytes);
        if (read.bytes) {
            fileText = std::move(read.bytes);
        } else if (read.problem != platform::fs::ReadProblem::Missing) {
            fileProblem = "cannot be read (" + read.error + ")";
        }
    } else if (platform::fs::IsSymlink(dataFilePath)) {
        fileProblem = "is a link to nothing";
    }
    auto& store = platform::KeyValueStore::Shared();
    std::optional<std::string> copy;
    if (store.HasKey(kSavedRecordKey)) copy = store.GetString(kSavedRecordKey);
    const std::string generation = std::to_string(saveGeneration_);

    if (!fileProblem.empty()) {
        // Kept aside (a pipe or a device is renamed, never read), so the next save can take its place.
        if (auto whole = WholeCommittedCopy(std::move(copy), "starting a fresh record (the save file cannot be read either)")) {
            KeepCorruptSave(SaveOrigin::File, {}, fileProblem, "loading the save committed in the store");
            return {std::move(*whole), SaveOrigin::CommittedCopy, {}};
        }
        KeepCorruptSave(SaveOrigin::File, {}, fileProblem);
        return {};
    }
    if (fileText && copy && *fileText == *copy) return {std::move(*fileText), SaveOrigin::File, {}};
    if (copy) {
        // Whichever of the two is whole; the committed copy when both are, since it is the newer: the store commits
        // a save before its file takes its place.
        const bool haveFile = fileText && !fileText->empty();
        if (auto whole = WholeCommittedCopy(std::move(copy), haveFile ? Concat({"loading the save file ", dataFilePath})
                                                                       : std::string("starting a fresh record"))) {
            platform::Log::Error(Concat({"Save file ", dataFilePath,
                                         fileText ? " is older than the save committed in "
                                                  : " is missing; the save committed in ",
                                         store.path(), " (save ", generation,
                                         ") is used, since the last save was interrupted before the file was replaced"}));
            if (haveFile) {
                if (const std::string problem = RecordProblem(*fileText); !problem.empty())
                    KeepCorruptSave(SaveOrigin::File, *fileText, problem, "loading the save committed in the store");
            }
            return {std::move(*whole), SaveOrigin::CommittedCopy, {}};
        }
        if (!haveFile) return {};
        return {std::move(*fileText), SaveOrigin::File, {}};
    }
    if (!fileText) return {};
    if (fileText->empty()) {
        platform::Log::Error(Concat({"Save file ", dataFilePath, " is empty (0 bytes); starting a fresh record"}));
        return {};
    }
    // A save file always has its committed copy beside it: the store was lost, or the save is from an older game.
    LoadedSave save{std::move(*fileText), SaveOrigin::File, {}};
    save.unpaired = platform::fs::Exists(store.path())
                        ? Concat({store.path(), " holds no save committed with it, so the bar's parts and the guide "
                                                "found there may be of another save"})
                        : Concat({store.path(), " is missing, so the bar's parts and the guide saved with it are gone"});
    return save;
}

void PlayerDataManager::KeepCorruptSave(SaveOrigin origin, const std::string& text, const std::string& reason,
                                        std::string_view then) {
    if (origin == SaveOrigin::File) {
        std::string error;
        if (const auto aside = platform::kept::KeepFileAside(dataFilePath, kCorruptSuffix, &error)) {
            platform::Log::Error(Concat({"Save file ", dataFilePath, " ", reason, "; kept as ", *aside, ", ", then}));
        } else {
            platform::Log::Error(Concat({"Save file ", dataFilePath, " ", reason, "; could not keep a ",
                                         kCorruptSuffix, " copy (", error, "), ", then}));
        }
        return;
    }
    const char* key = origin == SaveOrigin::CommittedCopy ? kSavedRecordKey : kPlayerDataKey;
    auto& store = platform::KeyValueStore::Shared();
    platform::KeyValueStore::Batch batch(store);
    const auto aside = platform::kept::KeepEntryAside(store, key, kCorruptSuffix, text);
    if (aside && store.DeleteKey(key)) {
        platform::Log::Error(Concat({"Stored entry ", key, " ", reason, "; kept as ", *aside, ", ", then, " (in ",
                                     store.path(), ")"}));
    } else {
        platform::Log::Error(Concat({"Stored entry ", key, " ", reason, "; could not keep a ", kCorruptSuffix,
                                     " copy, ", then, " (in ", store.path(), ")"}));
    }
}

void PlayerDataManager::KeepMendedSave(const std::string& text, const std::vector<std::string>& problems) {
    std::string what;
    for (const std::string& problem : problems) {
        if (!what.empty()) what += "; ";
        what += problem;
    }
    // The save stays where it is (the mended record replaces it at the next save); a copy keeps the old values.
    std::optional<std::string> aside;
    std::string where;
    if (gameConfiguration.saveDataWay == SaveDataWay::Txt) {
        where = Concat({"Save file ", dataFilePath});
        std::string error;
        aside = platform::kept::KeepFileCopy(dataFilePath, kCorruptSuffix, text, &error);
        if (!aside) what += Concat({" (could not keep a copy: ", error, ")"});
    } else {
        auto& store = platform::KeyValueStore::Shared();
        where = Concat({"Stored entry ", kPlayerDataKey});
        what += Concat({" (in ", store.path(), ")"});
        aside = platform::kept::KeepEntryAside(store, kPlayerDataKey, kCorruptSuffix, text);
    }
    platform::Log::Error(Concat({where, " mended: ", what, aside ? "; the old text is kept as " : "; no copy kept",
                                 aside ? std::string_view(*aside) : std::string_view()}));
}

void PlayerDataManager::KeepUnpairedSave(const LoadedSave& save) {
    std::string error;
    const auto copy = platform::kept::KeepFileCopy(dataFilePath, kCorruptSuffix, save.text, &error);
    platform::Log::Error(Concat({"Save file ", dataFilePath, " has no save committed beside it: ", save.unpaired,
                                 copy ? "; a copy of the file is kept as " : "; no copy of the file could be kept (",
                                 copy ? std::string_view(*copy) : std::string_view(error), copy ? "" : ")",
                                 "; going on with its record"}));
}

void PlayerDataManager::InitData() {
    const LoadedSave save = LoadSaveText();
    const std::string& text = save.text;
    PlayerData record;
    if (text.empty()) {
        MyDebuger::Log(kNoSaveLog);
    } else {
        MyDebuger::Log(kHasSaveLog);
        std::string json = gameConfiguration.isEncrypt ? Extension::DecryptString(text, gameConfiguration.key) : text;
        std::string error;
        std::vector<std::string> problems;
        std::optional<PlayerData> loaded;
        if (json.empty()) {
            error = "cannot be deciphered";
        } else {
            loaded = PlayerDataFromJsonText(json, &error, &problems);
            if (!loaded) error = "is not a record (" + error + ")";
        }
        if (loaded) {
            record = std::move(*loaded);
            if (!problems.empty()) KeepMendedSave(text, problems);
            if (!save.unpaired.empty()) KeepUnpairedSave(save);
        } else {
            KeepCorruptSave(save.origin, text, error);
        }
    }
    playerData_ = std::move(record);
    playerData_.gameState = GameState::None;
    ApplyStoredSoundSwitches();
    ApplyDeviceLanguage();
}

void PlayerDataManager::ApplyStoredSoundSwitches() {
    const GameSettings& settings = GameSettings::instance();
    const std::optional<bool> effects = settings.storedSoundEffects(), music = settings.storedMusic();
    if (!effects && !music) return;
    const bool effectsOn = effects.value_or(playerData_.isSound && playerData_.isSound_Effect);
    const bool musicOn = music.value_or(playerData_.isSound && playerData_.isSound_BGM);
    playerData_.isSound_Effect = effectsOn;
    playerData_.isSound_BGM = musicOn;
    playerData_.isSound = effectsOn || musicOn;
}

std::string PlayerDataManager::SystemLanguageName(const std::string& deviceLanguage) {
    std::string code;
    for (char c : deviceLanguage) code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string primary = code.substr(0, code.find_first_of("_-.@"));
    if (primary == "zh") {
        const std::string region = code.size() > 3 ? code.substr(3, 2) : "";
        if (region == "tw" || region == "hk" || region == "mo") return "ChineseTraditional";
        if (region == "cn" || region == "sg") return "ChineseSimplified";
        return "Chinese";
    }
    static constexpr std::pair<const char*, const char*> kNames[] = {
        {"en", "English"},  {"de", "German"},    {"fr", "French"},     {"es", "Spanish"}, {"it", "Italian"},
        {"ja", "Japanese"}, {"ko", "Korean"},    {"pt", "Portuguese"}, {"ru", "Russian"}, {"nl", "Dutch"},
        {"sv", "Swedish"},  {"pl", "Polish"},    {"tr", "Turkish"},    {"ar", "Arabic"},  {"th", "Thai"},
        {"vi", "Vietnamese"}, {"id", "Indonesian"}, {"uk", "Ukrainian"}, {"cs", "Czech"}, {"fi", "Finnish"},
    };
    for (const auto& [prefix, name] : kNames)
        if (primary == prefix) return name;
    return "Unknown";
}

void PlayerDataManager::ApplyDeviceLanguage() {
    if (const std::optional<LanguageType> chosen = GameSettings::instance().chosenLanguage()) {
        MyDebuger::LogFormat("language chosen in the settings = {0}", GameSettings::LanguageCode(*chosen));
        LocalizationManager::CutLanguageType(*chosen);
        return;
    }
    const std::string name = SystemLanguageName(platform::Application::deviceLanguage());
    MyDebuger::LogFormat("systemLanguage = {0}", name);
    LocalizationManager::CutLanguageType(name.find("Chinese") != std::string::npos ? LanguageType::Chinese
                                                                                   : LanguageType::English);
}

bool PlayerDataManager::SaveData() {
    // Until the tutorial has served its first wines every start is a fresh start.
    lastSaveFailure_.clear();
    if (GuideManager::instance().GetGuideState(GuideDefine::SendWine) != GuideState::Finish) return true;
    saveRequested_ = false;
    playSinceSave_ = 0;
    for (const auto& hook : beforeSave_) hook();

    saveText_.clear();
    AppendJsonText(saveText_, playerData_);
    if (gameConfiguration.isEncrypt) {
        saveText_ = Extension::EncryptString(saveText_, gameConfiguration.key);
        if (saveText_.empty()) {
            platform::Log::Error("SaveData: the record could not be enciphered; nothing saved");
            lastSaveFailure_ = "the record could not be enciphered; the previous save stands";
            return false;
        }
    }
    const std::string& text = saveText_;
    const bool toFile = gameConfiguration.saveDataWay == SaveDataWay::Txt;
    // Saturates: a stored count near the top of the range must not overflow.
    const std::int64_t generation =
        saveGeneration_ < std::numeric_limits<std::int64_t>::max() ? saveGeneration_ + 1 : saveGeneration_;
    const std::string generationText = std::to_string(generation);
    auto failed = [&](std::string_view what) {
        platform::Log::Error(Concat({"SaveData: save ", generationText, " failed: ", what,
                                     "; nothing of it was kept, the previous save stands"}));
        lastSaveFailure_ = Concat({"save ", generationText, " failed: ", what, "; the previous save stands"});
        return false;
    };

    // The new file first, complete and synced but not yet in place: a full disk stops the save here.
    std::optional<platform::fs::StagedFile> staged;
    if (toFile) {
        std::string error;
        staged = platform::fs::StagedFile::Stage(dataFilePath, text, &error);
        if (!staged) return failed(Concat({"cannot write ", dataFilePath, ": ", error}));
    }

    auto& store = platform::KeyValueStore::Shared();
    platform::KeyValueStore::Batch batch(store);
    // A refused write fails the whole batch, which is checked once everything is in.
    (void)store.SetString(toFile ? kSavedRecordKey : kPlayerDataKey, text);
    (void)store.SetString(kSaveGenerationKey, generationText);
    for (const auto& [order, saver] : partSavers_) saver();
    GuideManager::instance().SaveData();
    if (store.batchFailed()) {
        batch.Rollback();
        return failed(Concat({"a write to ", store.path(), " failed"}));
    }
    const std::string digest = store.BatchDigest(kSaveGenerationKey);
    // The stamp goes in after the digest, which names what the game saved: the wall clock is another each run.
    if (!store.SetString(kSaveTimeKey, std::to_string(WallClockSeconds()))) {
        batch.Rollback();
        return failed(Concat({"a write to ", store.path(), " failed"}));
    }
    if (!batch.Commit()) return failed(Concat({"cannot commit to ", store.path()}));
    saveGeneration_ = generation;

    if (toFile) {
        std::string error;
        if (!staged->Replace(&error)) {
            platform::Log::Error(Concat({"SaveData: save ", generationText, " is committed in ", store.path(),
                                         " but the file could not be replaced (", error,
                                         "); the next start loads the committed copy"}));
            lastSaveFailure_ = Concat({"save ", generationText, " is committed in ", store.path(), " but ",
                                       dataFilePath, " could not be replaced (", error,
                                       "); the next start loads the committed copy"});
            return false;
        }
    }
    platform::Log::Info(Concat({"SaveData: save ", generationText, " done (digest ", digest, ")"}));
    return true;
}

std::int64_t PlayerDataManager::WallClockSeconds() { return TimeUtils::GetCurrTimestampMs() / 1000; }

void PlayerDataManager::OnPlayTime(float seconds) {
    if (!gameConfiguration.autoSave) return;
    playSinceSave_ += seconds;
    if (!saveRequested_ && playSinceSave_ < kAutoSaveSeconds) return;
    // SaveData itself waits for the guide; until then the clock keeps running, so the first save comes soon after.
    if (GuideManager::instance().GetGuideState(GuideDefine::SendWine) != GuideState::Finish) return;
    (void)SaveData();  // a failed save has logged why; the previous one stands and the next comes on the clock
}

std::int32_t PlayerDataManager::GetCurrency(CurrencyType currencyType) const {
    const auto it = playerData_.currencyDic.find(currencyType);
    return it != playerData_.currencyDic.end() ? it->second : 0;
}

bool PlayerDataManager::JudgeCurrencyIsEnough(CurrencyType currencyType, std::int32_t judgeCount) const {
    return GetCurrency(currencyType) >= judgeCount;
}

bool PlayerDataManager::HasCurrencyEntry(CurrencyType currencyType) const {
    if (playerData_.currencyDic.contains(currencyType)) return true;
    // Only the held currencies have entries (Free never does): a change to another is refused, not recorded.
    const std::string name = *EnumName(currencyType) != '\0' ? EnumName(currencyType)
                                                               : std::to_string(static_cast<int>(currencyType));
    MyDebuger::LogErrorFormat("currencyDic 没有此key值 {0}", name);
    return false;
}

bool PlayerDataManager::ChangeCurrency(CurrencyType currencyType, std::int32_t changeCount) {
    if (!HasCurrencyEntry(currencyType)) return false;
    const std::int64_t amount = static_cast<std::int64_t>(GetCurrency(currencyType)) + changeCount;
    if (amount < 0) return false;
    const auto gold = static_cast<std::int32_t>(std::min<std::int64_t>(amount, INT32_MAX));
    playerData_.currencyDic[currencyType] = gold;
    if (currencyType != CurrencyType::Gold) return true;

    Messenger::Broadcast<int>(EventDefine::OWNED_GOLD_INFO, gold);
    auto& guide = GuideManager::instance();
    if (gold >= 40) guide.SetGuideState(GuideDefine::UnlockChair, GuideState::Underway);
    if (IsUnlockFirstDesk())
        guide.SetGuideState(GuideDefine::UpgradePlayer, gold >= 20 ? GuideState::Underway : GuideState::Ready);
    if (guide.GetGuideState(GuideDefine::UpgradePlayer) == GuideState::Finish)
        guide.SetGuideState(GuideDefine::UpgradeWorker, gold >= 250 ? GuideState::Underway : GuideState::Ready);
    return true;
}

bool PlayerDataManager::ChangeCurrency(const CurrencyInfo& currencyInfo, std::int32_t soureType) {
    if (!HasCurrencyEntry(currencyInfo.currencyType)) return false;
    const std::int64_t amount = static_cast<std::int64_t>(GetCurrency(currencyInfo.currencyType)) +
                                static_cast<std::int64_t>(soureType) * currencyInfo.count;
    if (amount < 0) return false;
    const auto value = static_cast<std::int32_t>(std::min<std::int64_t>(amount, INT32_MAX));
    playerData_.currencyDic[currencyInfo.currencyType] = value;
    if (currencyInfo.currencyType == CurrencyType::Gold) {
        Messenger::Broadcast<int>(EventDefine::OWNED_GOLD_INFO, value);
        if (value >= 40) GuideManager::instance().SetGuideState(GuideDefine::UnlockChair, GuideState::Underway);
    }
    return true;
}

void PlayerDataManager::SetSoundToggle(bool ison) {
    playerData_.isSound = ison;
    if (ison) {
        Framework::SoundSystem::instance().UnPauseAllSound();
    } else {
        Framework::SoundSystem::instance().PauseAllSound();
    }
}

void PlayerDataManager::SetSoundSwitches(bool effects, bool music) {
    playerData_.isSound_Effect = effects;
    playerData_.isSound_BGM = music;
    playerData_.isSound = effects || music;
    Framework::SoundSystem::instance().ApplySoundSwitches();
}

void PlayerDataManager::RegisterPartSaver(int order, std::function<void()> saver) {
    if (saver) partSavers_.emplace(order, std::move(saver));
}

void PlayerDataManager::RegisterBeforeSave(std::function<void()> hook) {
    if (hook) beforeSave_.push_back(std::move(hook));
}
