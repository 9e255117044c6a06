// Tests of the player data manager: start-up, the save file and store entry, damaged saves, saving, currencies.
#include "data/PlayerDataManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "data/DataTestSupport.h"
#include "data/Extension.h"
#include "data/LocalizationManager.h"
#include "framework/EventDefine.h"
#include "framework/Messenger.h"
#include "framework/SoundSystem.h"
#include "guide/GuideManager.h"

namespace {

using datatest::AnyLineContains;
using datatest::kFreshRecord;
using platform::KeyValueStore;


GameConfiguration Config(SaveDataWay way, bool encrypt = false, bool clear = false) {
    GameConfiguration config;
    config.saveDataWay = way;
    config.isEncrypt = encrypt;
    config.isClearData = clear;
    return config;
}

const char* WayName(SaveDataWay way) { return way == SaveDataWay::Txt ? "Txt" : "KeyValueStore"; }

// Counts the gold broadcasts and keeps the last amount.
struct GoldListener {
    int calls = 0;
    int last = -1;
    void OnGold(int gold) {
        ++calls;
        last = gold;
    }
};

class PlayerDataManagerTest : public testing::Test {
protected:
    PlayerDataManagerTest() : previousLanguage_(platform::Application::deviceLanguage()) {
        platform::Application::SetDeviceLanguage("en_US");
    }
    ~PlayerDataManagerTest() override {
        world_.reset();
        platform::Application::SetDeviceLanguage(previousLanguage_);
    }

    PlayerDataManager& manager() { return PlayerDataManager::instance(); }
    GuideManager& guide() { return GuideManager::instance(); }
    KeyValueStore& store() { return KeyValueStore::Shared(); }

    // A new world, as at the next start of the game: every singleton and the store connection are gone.
    void Restart() {
        world_.reset();
        world_ = std::make_unique<test::TestWorld>();
    }
    void Start(const GameConfiguration& config) { manager().Setup(config); }
    void FinishSendWine() { guide().SetGuideState(GuideDefine::SendWine, GuideState::Finish); }
    std::string SaveFile() const { return dir_.File("PlayerData.txt"); }

    // Puts a save text where the configured way keeps it.
    void StoreSaveText(SaveDataWay way, const std::string& text) {
        if (way == SaveDataWay::Txt) {
            ASSERT_TRUE(platform::fs::AtomicWrite(SaveFile(), text));
            // As a save leaves it: the store's committed copy beside the file.
            ASSERT_TRUE(store().SetString(PlayerDataManager::kSavedRecordKey, text));
        } else {
            ASSERT_TRUE(store().SetString(PlayerDataManager::kPlayerDataKey, text));
        }
    }

    datatest::TempDataDir dir_;
    datatest::QuietLog quiet_;
    std::string previousLanguage_;
    std::unique_ptr<test::TestWorld> world_ = std::make_unique<test::TestWorld>();
};

class PlayerDataManagerWays : public PlayerDataManagerTest, public testing::WithParamInterface<SaveDataWay> {};

TEST_P(PlayerDataManagerWays, FreshStartMakesTheInitialRecord) {
    LogCapture log;
    Start(Config(GetParam()));
    EXPECT_EQ(ToJsonText(manager().GetPlayerData()), kFreshRecord);
    EXPECT_TRUE(AnyLineContains(log, PlayerDataManager::kNoSaveLog));
    EXPECT_FALSE(AnyLineContains(log, PlayerDataManager::kHasSaveLog));
    EXPECT_TRUE(datatest::Errors(log).empty());
    EXPECT_EQ(manager().dataFilePath, SaveFile());
}

TEST_P(PlayerDataManagerWays, NothingIsStoredBeforeSendWineFinishes) {
    Start(Config(GetParam()));
    manager().RegisterPartSaver(0, [this] { (void)store().SetString("WINE", "{}"); });  // as the bar's savers do
    ASSERT_TRUE(manager().ChangeCurrency(CurrencyType::Gold, 100));
    for (GuideState state : {GuideState::Ready, GuideState::Underway}) {
        guide().SetGuideState(GuideDefine::SendWine, state);
        EXPECT_TRUE(manager().SaveData());
    }
    EXPECT_FALSE(platform::fs::Exists(SaveFile()));
    EXPECT_FALSE(platform::fs::Exists(dir_.File(KeyValueStore::kFileName)));
    Restart();
    Start(Config(GetParam()));
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), 0);
}

TEST_P(PlayerDataManagerWays, SavedRecordLoadsAtTheNextStart) {
    for (bool encrypt : {false, true}) {
        SCOPED_TRACE(encrypt ? "enciphered" : "plain");
        Restart();
        ASSERT_TRUE(store().DeleteAll());
        platform::fs::Remove(SaveFile());
        Start(Config(GetParam(), encrypt));
        ASSERT_TRUE(manager().ChangeCurrency(CurrencyType::Gold, 123));
        ASSERT_TRUE(manager().ChangeCurrency(CurrencyType::Diamond, 4));
        FinishSendWine();
        ASSERT_TRUE(manager().SaveData());
        const std::string json = ToJsonText(manager().GetPlayerData());

        // The stored text: the record's JSON, or its Base64 cipher, where the way says.
        const std::string expected = encrypt ? Extension::EncryptString(json, "QuillMop") : json;
        if (GetParam() == SaveDataWay::Txt) {
            EXPECT_EQ(platform::fs::ReadFile(SaveFile()).value_or(""), expected);
            EXPECT_FALSE(store().HasKey(PlayerDataManager::kPlayerDataKey));
        } else {
            EXPECT_EQ(store().GetString(PlayerDataManager::kPlayerDataKey), expected);
            EXPECT_FALSE(platform::fs::Exists(SaveFile()));
        }

        Restart();
        LogCapture log;
        Start(Config(GetParam(), encrypt));
        EXPECT_TRUE(AnyLineContains(log, PlayerDataManager::kHasSaveLog));
        EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), 123);
        EXPECT_EQ(manager().GetCurrency(CurrencyType::Diamond), 4);
        EXPECT_TRUE(datatest::Errors(log).empty());
    }
}

TEST_P(PlayerDataManagerWays, LoadedRecordHasGameStateNoneAndMissingCurrenciesZero) {
    StoreSaveText(GetParam(), R"({"gameState":3,"isVibrate":false,"currencyDic":{"Gold":9}})");
    Start(Config(GetParam()));
    EXPECT_EQ(manager().GetPlayerData().gameState, GameState::None);
    EXPECT_FALSE(manager().GetPlayerData().isVibrate);
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), 9);
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Diamond), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, PlayerDataManagerWays, testing::Values(SaveDataWay::Txt, SaveDataWay::KeyValueStore),
                         [](const auto& info) { return std::string(WayName(info.param)); });

// ---- Damaged saves: a fresh game, the old text kept aside, an error in the log.

struct CorruptCase {
    const char* name;
    SaveDataWay way;
    bool encrypt;
    std::string text;
};

std::string Truncated(std::string text, std::size_t cut) { return text.substr(0, text.size() - cut); }

std::vector<CorruptCase> CorruptCases() {
    const std::string cipher = Extension::EncryptString(R"({"currencyDic":{"Gold":500,"Diamond":2}})", "QuillMop");
    const std::string wrongKey = Extension::EncryptString(R"({"currencyDic":{"Gold":500,"Diamond":2}})", "NotMine");
    std::vector<CorruptCase> cases;
    for (SaveDataWay way : {SaveDataWay::Txt, SaveDataWay::KeyValueStore}) {
        const std::string w = WayName(way);
        cases.push_back({"", way, false, "\x01\x02 garbage, not a record"});
        cases.push_back({"", way, false, Truncated(R"({"gameState":0,"currencyDic":{"Gold":500}})", 9)});
        cases.push_back({"", way, false, "[1,2,3]"});
        cases.push_back({"", way, true, "@@@ not base64 @@@"});
        cases.push_back({"", way, true, Truncated(cipher, 4)});
        cases.push_back({"", way, true, wrongKey});
        cases.push_back({"", way, true, Extension::EncryptString("plain words", "QuillMop")});
    }
    static const char* const kNames[] = {"GarbagePlain",       "TruncatedPlain", "ArrayPlain",         "GarbageEnciphered",
                                         "TruncatedEnciphered", "WrongKey",      "EncipheredNotJson"};
    for (std::size_t i = 0; i < cases.size(); ++i) cases[i].name = kNames[i % 7];
    return cases;
}

class PlayerDataManagerCorrupt : public PlayerDataManagerTest, public testing::WithParamInterface<CorruptCase> {};

TEST_P(PlayerDataManagerCorrupt, StartsFreshAndKeepsTheDamagedCopy) {
    const auto& c = GetParam();
    if (c.way == SaveDataWay::Txt) {
        ASSERT_TRUE(platform::fs::AtomicWrite(SaveFile() + ".corrupt-20200101-000000", "an older damaged save"));
    } else {
        ASSERT_TRUE(store().SetString("PlayerData.corrupt-20200101-000000", "an older damaged save"));
    }
    StoreSaveText(c.way, c.text);
    LogCapture log;
    Start(Config(c.way, c.encrypt));

    const std::vector<std::string> kept{"an older damaged save", c.text};
    EXPECT_EQ(ToJsonText(manager().GetPlayerData()), kFreshRecord);
    EXPECT_TRUE(AnyLineContains(log, ".corrupt-", platform::LogLevel::Error));
    if (c.way == SaveDataWay::Txt) {
        EXPECT_EQ(datatest::KeptFiles(dir_.path(), "PlayerData.txt.corrupt"), kept);
        EXPECT_FALSE(platform::fs::Exists(SaveFile()));
    } else {
        EXPECT_EQ(datatest::KeptEntries(store(), "PlayerData.corrupt"), kept);
        EXPECT_FALSE(store().HasKey(PlayerDataManager::kPlayerDataKey));
    }

    // The next save writes a good record and leaves the kept copies alone.
    ASSERT_TRUE(manager().ChangeCurrency(CurrencyType::Gold, 7));
    FinishSendWine();
    ASSERT_TRUE(manager().SaveData());
    Restart();
    LogCapture second;
    Start(Config(c.way, c.encrypt));
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), 7);
    EXPECT_TRUE(datatest::Errors(second).empty());
    if (c.way == SaveDataWay::Txt) {
        EXPECT_EQ(datatest::KeptFiles(dir_.path(), "PlayerData.txt.corrupt"), kept);
    } else {
        EXPECT_EQ(datatest::KeptEntries(store(), "PlayerData.corrupt"), kept);
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, PlayerDataManagerCorrupt, testing::ValuesIn(CorruptCases()), [](const auto& info) {
    return std::string(WayName(info.param.way)) + "_" + info.param.name;
});

// ---- Unsound stored values: the nearest sound value, an error naming the save and the value, a kept copy.

struct MendCase {
    const char* name;
    const char* currencies;  // the stored currencyDic
    int gold;
    const char* logged;  // part of the error line
};

class PlayerDataManagerMend : public PlayerDataManagerTest,
                              public testing::WithParamInterface<std::tuple<SaveDataWay, MendCase>> {};

TEST_P(PlayerDataManagerMend, LoadsTheNearestSoundValueLogsAndKeepsACopy) {
    const auto& [way, c] = GetParam();
    std::string text = R"({"gameState":0,"currencyDic":)";
    text += c.currencies;
    text += "}";
    StoreSaveText(way, text);
    LogCapture log;
    Start(Config(way));

    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), c.gold);
    const auto errors = datatest::Errors(log);
    ASSERT_EQ(errors.size(), 1u);
    const std::string where = way == SaveDataWay::Txt ? SaveFile() : std::string("Stored entry PlayerData");
    EXPECT_NE(errors[0].find(where), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.logged), std::string::npos) << errors[0];
    const std::vector<std::string> kept{text};
    if (way == SaveDataWay::Txt) {
        EXPECT_EQ(datatest::KeptFiles(dir_.path(), "PlayerData.txt.corrupt"), kept);
        EXPECT_EQ(platform::fs::ReadFile(SaveFile()).value_or(""), text) << "the save itself stays until the next";
    } else {
        EXPECT_EQ(datatest::KeptEntries(store(), "PlayerData.corrupt"), kept);
        EXPECT_EQ(store().GetString(PlayerDataManager::kPlayerDataKey), text);
    }

    // The mended values are what the next save writes, and that save loads without complaint.
    FinishSendWine();
    ASSERT_TRUE(manager().SaveData());
    Restart();
    LogCapture second;
    Start(Config(way));
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), c.gold);
    EXPECT_TRUE(datatest::Errors(second).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, PlayerDataManagerMend,
    testing::Combine(
        testing::Values(SaveDataWay::Txt, SaveDataWay::KeyValueStore),
        testing::Values(
            MendCase{"TooLarge", R"({"Gold":2147483648})", 2147483647, "Gold is 2147483648"},
            MendCase{"FarTooLarge", R"({"Gold":18446744073709551615})", 2147483647, "Gold is 18446744073709551615"},
            MendCase{"NumericText", R"({"Gold":"995750"})", 995750, R"(Gold is "995750")"},
            MendCase{"Fraction", R"({"Gold":5000.7})", 5000, "Gold is 5000.7"},
            MendCase{"Words", R"({"Gold":"abc"})", 0, R"(Gold is "abc")"},
            MendCase{"NaNText", R"({"Gold":"NaN"})", 0, R"(Gold is "NaN")"},
            MendCase{"Negative", R"({"Gold":-5})", 0, "Gold is -5"},
            MendCase{"NotANumber", R"({"Gold":true})", 0, "Gold is true"},
            MendCase{"NumberAsName", R"({"Gold":300,"1":7})", 300, R"(currencyDic has "1", not a currency name)"},
            MendCase{"NumberAsNameFirst", R"({"1":7,"Gold":300})", 300, R"(currencyDic has "1")"},
            MendCase{"NotAnObject", R"([1,2])", 0, "currencyDic is [1,2]"})),
    [](const auto& info) {
        std::string name = WayName(std::get<0>(info.param));
        name += "_";
        name += std::get<1>(info.param).name;
        return name;
    });

TEST_P(PlayerDataManagerWays, SoundValuesLoadWithoutErrorOrCopy) {
    StoreSaveText(GetParam(), R"({"currencyDic":{"Free":1,"Gold":2147483647,"Diamond":0}})");
    LogCapture log;
    Start(Config(GetParam()));
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), 2147483647);
    EXPECT_TRUE(datatest::Errors(log).empty());
    EXPECT_TRUE(datatest::KeptFiles(dir_.path(), "PlayerData.txt.corrupt").empty());
    EXPECT_TRUE(datatest::KeptEntries(store(), "PlayerData.corrupt").empty());
}

// A damaged guide record must not leave SendWine unfinished: saving would be off for good.
TEST_P(PlayerDataManagerWays, ADamagedGuideRecordStillLetsTheGameSave) {
    ASSERT_TRUE(store().SetString(GuideManager::tag, R"({"DrinkWine":2,"OrderWine":2,"SendWine":3,"CheckOut":2})"));
    LogCapture log;
    Start(Config(GetParam()));
    guide().OnInit();
    EXPECT_TRUE(AnyLineContains(log, "SendWine", platform::LogLevel::Error));
    ASSERT_EQ(guide().GetGuideState(GuideDefine::SendWine), GuideState::Finish);

    ASSERT_TRUE(manager().ChangeCurrency(CurrencyType::Gold, 55));
    ASSERT_TRUE(manager().SaveData());
    Restart();
    LogCapture second;
    Start(Config(GetParam()));
    guide().OnInit();
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), 55);
    EXPECT_EQ(guide().GetGuideState(GuideDefine::SendWine), GuideState::Finish);
    EXPECT_TRUE(datatest::Errors(second).empty());
}

TEST_F(PlayerDataManagerTest, UnreadableSaveFileIsKeptAside) {
    // A folder where the file should be cannot be read as a save.
    ASSERT_TRUE(platform::fs::CreateDirectories(SaveFile()));
    LogCapture log;
    Start(Config(SaveDataWay::Txt));
    EXPECT_EQ(ToJsonText(manager().GetPlayerData()), kFreshRecord);
    const auto kept = datatest::KeptFileNames(dir_.path(), "PlayerData.txt.corrupt");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(platform::fs::IsDirectory(dir_.File(kept[0])));
    EXPECT_FALSE(platform::fs::Exists(SaveFile()));
    EXPECT_TRUE(AnyLineContains(log, kept[0], platform::LogLevel::Error));
}

TEST_F(PlayerDataManagerTest, EmptySaveFileIsNoSavedDataWithAnErrorNamingIt) {
    ASSERT_TRUE(platform::fs::AtomicWrite(SaveFile(), ""));
    LogCapture log;
    Start(Config(SaveDataWay::Txt));
    EXPECT_TRUE(AnyLineContains(log, PlayerDataManager::kNoSaveLog));
    const auto errors = datatest::Errors(log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(SaveFile()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("empty"), std::string::npos) << errors[0];
    EXPECT_TRUE(datatest::KeptFileNames(dir_.path(), "PlayerData.txt.corrupt").empty());
}

// Damaged saves one after another, each at its own start: every one is kept with its bytes, the newest ten.
TEST_P(PlayerDataManagerWays, EveryDamagedSaveIsKeptUnderANameOfItsOwn) {
    const SaveDataWay way = GetParam();
    auto kept = [&] {
        return way == SaveDataWay::Txt ? datatest::KeptFiles(dir_.path(), "PlayerData.txt.corrupt")
                                       : datatest::KeptEntries(store(), "PlayerData.corrupt");
    };
    std::vector<std::string> texts;
    for (int i = 0; i < 11; ++i) {
        std::string text = "damaged save number ";
        text += std::to_string(i);
        texts.push_back(text);
        StoreSaveText(way, text);
        Restart();
        Start(Config(way));
        if (i == 2) {
            EXPECT_EQ(kept(), std::vector<std::string>(texts.begin(), texts.end())) << "three distinct copies";
        }
    }
    EXPECT_EQ(kept(), std::vector<std::string>(texts.begin() + 1, texts.end())) << "the oldest is dropped";
}

// ---- Wiping at start.

class PlayerDataManagerClear : public PlayerDataManagerTest {
protected:
    // A first run that saves the record, one part and the guide.
    void SaveEverything(SaveDataWay way) {
        Start(Config(way));
        manager().RegisterPartSaver(0, [this] { (void)store().SetString("WINE", R"({"unlocked":3})"); });
        ASSERT_TRUE(manager().ChangeCurrency(CurrencyType::Gold, 50));
        FinishSendWine();
        ASSERT_TRUE(manager().SaveData());
        Restart();
    }
};

TEST_F(PlayerDataManagerClear, TxtDeletesTheFileButKeepsTheStoredParts) {
    SaveEverything(SaveDataWay::Txt);
    ASSERT_TRUE(platform::fs::Exists(SaveFile()));
    Start(Config(SaveDataWay::Txt, false, true));
    EXPECT_FALSE(platform::fs::Exists(SaveFile()));
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), 0);
    EXPECT_EQ(store().GetString("WINE"), R"({"unlocked":3})");
    EXPECT_TRUE(store().HasKey(GuideManager::tag));
}

TEST_F(PlayerDataManagerClear, KeyValueStoreWipesEverythingStored) {
    SaveEverything(SaveDataWay::KeyValueStore);
    ASSERT_TRUE(store().HasKey(PlayerDataManager::kPlayerDataKey));
    Start(Config(SaveDataWay::KeyValueStore, false, true));
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), 0);
    for (const char* key : {PlayerDataManager::kPlayerDataKey, "WINE", GuideManager::tag})
        EXPECT_FALSE(store().HasKey(key)) << key;
}

TEST_F(PlayerDataManagerClear, WithoutTheSwitchNothingIsWiped) {
    SaveEverything(SaveDataWay::Txt);
    Start(Config(SaveDataWay::Txt));
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), 50);
}

// ---- SaveData.

TEST_F(PlayerDataManagerTest, PartsSaveInOrderThenTheGuideInOneTransaction) {
    Start(Config(SaveDataWay::KeyValueStore));
    std::vector<std::string> calls;
    auto saver = [&](std::string name) {
        return [&, name] {
            calls.push_back(name + (store().inBatch() ? "" : " outside the transaction") +
                                    (store().HasKey(GuideManager::tag) ? " after the guide" : ""));
        };
    };
    manager().RegisterPartSaver(5, saver("DANCE_SEAT"));
    manager().RegisterPartSaver(1, saver("WINE_SEAT"));
    manager().RegisterPartSaver(0, saver("PLOT"));
    manager().RegisterPartSaver(1, saver("WINE"));
    FinishSendWine();
    ASSERT_TRUE(manager().SaveData());
    EXPECT_EQ(calls, (std::vector<std::string>{"PLOT", "WINE_SEAT", "WINE", "DANCE_SEAT"}));
    EXPECT_FALSE(store().inBatch());
    EXPECT_EQ(store().GetString(GuideManager::tag), guide().ToJsonText());
}

TEST_F(PlayerDataManagerTest, FailedFileWriteSavesNothingElseAndReports) {
    Start(Config(SaveDataWay::Txt));
    // A non-empty folder in the file's place cannot be replaced.
    ASSERT_TRUE(platform::fs::CreateDirectories(SaveFile() + "/inside"));
    bool partSaved = false;
    manager().RegisterPartSaver(0, [&] { partSaved = true; });
    FinishSendWine();
    LogCapture log;
    EXPECT_FALSE(manager().SaveData());
    EXPECT_FALSE(partSaved);
    EXPECT_FALSE(store().HasKey(GuideManager::tag));
    EXPECT_TRUE(AnyLineContains(log, SaveFile(), platform::LogLevel::Error));
}

TEST_F(PlayerDataManagerTest, MissingConfigurationLogsAndGoesOnWithDefaults) {
    GameConfiguration::SetOverrideFile(dir_.File("no-such-config.json"));
    LogCapture log;
    manager().OnInit();
    GameConfiguration::SetOverrideFile("");
    EXPECT_TRUE(AnyLineContains(log, "gameConfiguration == null", platform::LogLevel::Error));
    EXPECT_FALSE(manager().hasConfiguration);
    EXPECT_EQ(manager().dataFilePath, SaveFile());
    EXPECT_EQ(manager().gameConfiguration.saveDataWay, SaveDataWay::Txt);
    EXPECT_EQ(ToJsonText(manager().GetPlayerData()), kFreshRecord);
    EXPECT_TRUE(manager().ChangeCurrency(CurrencyType::Gold, 5));
}

TEST_F(PlayerDataManagerTest, ConfigurationAssetIsRead) {
    ASSERT_TRUE(platform::fs::AtomicWrite(dir_.File("config.json"),
                                          R"({"saveDataWay":1,"saveDataFileName":"Other.txt"})"));
    GameConfiguration::SetOverrideFile(dir_.File("config.json"));
    manager().OnInit();
    GameConfiguration::SetOverrideFile("");
    EXPECT_TRUE(manager().hasConfiguration);
    EXPECT_EQ(manager().gameConfiguration.saveDataWay, SaveDataWay::KeyValueStore);
    EXPECT_EQ(manager().dataFilePath, dir_.File("Other.txt"));
}

// ---- The device language.

struct LanguageCase {
    const char* device;
    const char* name;
    LanguageType language;
};

class PlayerDataManagerLanguage : public PlayerDataManagerTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(PlayerDataManagerLanguage, PicksChineseForEveryChineseVariant) {
    const auto& c = GetParam();
    LocalizationManager::CutLanguageType(c.language == LanguageType::Chinese ? LanguageType::English
                                                                              : LanguageType::Chinese);
    platform::Application::SetDeviceLanguage(c.device);
    LogCapture log;
    Start(Config(SaveDataWay::Txt));
    EXPECT_EQ(LocalizationManager::languageType(), c.language);
    EXPECT_TRUE(AnyLineContains(log, std::string("systemLanguage = ") + c.name)) << c.device;
    EXPECT_EQ(PlayerDataManager::SystemLanguageName(c.device), c.name);
}

INSTANTIATE_TEST_SUITE_P(Devices, PlayerDataManagerLanguage,
                         testing::Values(LanguageCase{"zh", "Chinese", LanguageType::Chinese},
                                         LanguageCase{"zh_CN", "ChineseSimplified", LanguageType::Chinese},
                                         LanguageCase{"zh_TW", "ChineseTraditional", LanguageType::Chinese},
                                         LanguageCase{"en", "English", LanguageType::English},
                                         LanguageCase{"en_GB", "English", LanguageType::English},
                                         LanguageCase{"fr", "French", LanguageType::English},
                                         LanguageCase{"xx", "Unknown", LanguageType::English}),
                         [](const auto& info) { return std::string(info.param.device); });

// ---- Currencies and the guide rules.

class PlayerDataManagerCurrency : public PlayerDataManagerTest {
protected:
    void SetUp() override {
        Start(Config(SaveDataWay::Txt));
        Messenger::AddListener(EventDefine::OWNED_GOLD_INFO, CallBackDelegate::Bind(&gold_, &GoldListener::OnGold));
    }
    // Sets gold to an exact amount through a gold change.
    void SetGold(int amount) {
        ASSERT_TRUE(manager().ChangeCurrency(CurrencyType::Gold, amount - manager().GetCurrency(CurrencyType::Gold)));
    }
    GuideState State(const char* step) { return guide().GetGuideState(step); }
    GoldListener gold_;
};

TEST_F(PlayerDataManagerCurrency, ZeroChangeStillBroadcastsAndRunsTheRules) {
    SetGold(40);
    guide().SetGuideState(GuideDefine::UnlockChair, GuideState::Ready);
    gold_ = {};
    EXPECT_TRUE(manager().ChangeCurrency(CurrencyType::Gold, 0));
    EXPECT_EQ(gold_.calls, 1);
    EXPECT_EQ(gold_.last, 40);
    EXPECT_EQ(State(GuideDefine::UnlockChair), GuideState::Underway);
}

TEST_F(PlayerDataManagerCurrency, ExactSpendSucceedsAndOneMoreFails) {
    SetGold(100);
    EXPECT_TRUE(manager().JudgeCurrencyIsEnough(CurrencyType::Gold, 100));
    EXPECT_FALSE(manager().JudgeCurrencyIsEnough(CurrencyType::Gold, 101));
    EXPECT_TRUE(manager().ChangeCurrency(CurrencyType::Gold, -100));
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), 0);
    gold_ = {};
    EXPECT_FALSE(manager().ChangeCurrency(CurrencyType::Gold, -1));
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), 0);
    EXPECT_EQ(gold_.calls, 0);
}

TEST_F(PlayerDataManagerCurrency, DiamondsNeitherBroadcastNorMoveTheGuide) {
    EXPECT_TRUE(manager().ChangeCurrency(CurrencyType::Diamond, 500));
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Diamond), 500);
    EXPECT_EQ(gold_.calls, 0);
    EXPECT_EQ(State(GuideDefine::UnlockChair), GuideState::Ready);
    EXPECT_FALSE(manager().ChangeCurrency(CurrencyType::Diamond, -501));
}

// The record holds Gold and Diamond only: a change to any other currency is refused with an error line and leaves
// the record (and so the stored JSON) as it was, through either form of the call.
TEST_F(PlayerDataManagerCurrency, ACurrencyTheRecordDoesNotHoldIsRefusedAndNotAdded) {
    SetGold(30);
    const std::string before = ToJsonText(manager().GetPlayerData());
    gold_ = {};
    for (const CurrencyType type : {CurrencyType::Free, static_cast<CurrencyType>(7)}) {
        SCOPED_TRACE(static_cast<int>(type));
        LogCapture log;
        EXPECT_FALSE(manager().ChangeCurrency(type, 5));
        EXPECT_FALSE(manager().ChangeCurrency(CurrencyInfo{type, 5}, 1));
        EXPECT_TRUE(AnyLineContains(log, "currencyDic 没有此key值", platform::LogLevel::Error));
        EXPECT_EQ(manager().GetCurrency(type), 0);
    }
    EXPECT_EQ(ToJsonText(manager().GetPlayerData()), before);
    EXPECT_EQ(before.find("Free"), std::string::npos) << before;
    EXPECT_EQ(gold_.calls, 0);
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), 30);
}

TEST_F(PlayerDataManagerCurrency, UnlockChairAtFortyGold) {
    SetGold(39);
    EXPECT_EQ(State(GuideDefine::UnlockChair), GuideState::Ready);
    SetGold(40);
    EXPECT_EQ(State(GuideDefine::UnlockChair), GuideState::Underway);
    // Falling back does not lower it, and a finished step stays finished.
    SetGold(10);
    EXPECT_EQ(State(GuideDefine::UnlockChair), GuideState::Underway);
    guide().SetGuideState(GuideDefine::UnlockChair, GuideState::Finish);
    SetGold(60);
    EXPECT_EQ(State(GuideDefine::UnlockChair), GuideState::Finish);
}

struct UpgradePlayerCase {
    const char* name;
    bool hookInstalled;
    bool firstDeskUnlocked;
    std::vector<int> golds;
    std::vector<GuideState> states;  // UpgradePlayer after each change
};

class PlayerDataManagerUpgradePlayer : public PlayerDataManagerCurrency,
                                       public testing::WithParamInterface<UpgradePlayerCase> {};

TEST_P(PlayerDataManagerUpgradePlayer, FollowsGoldOnceTheFirstDeskIsOpen) {
    const auto& c = GetParam();
    if (c.hookInstalled) manager().barProgress.IsUnlockFirstDesk = [&c] { return c.firstDeskUnlocked; };
    std::vector<std::string> operations;
    guide().stepObserver = [&](std::string_view op) {
        if (op.starts_with("UpgradePlayer")) operations.emplace_back(op);
    };
    std::vector<GuideState> states;
    for (int amount : c.golds) {
        SetGold(amount);
        states.push_back(State(GuideDefine::UpgradePlayer));
    }
    EXPECT_EQ(states, c.states);
    if (c.name == std::string("DownAndUp")) {
        EXPECT_EQ(operations, (std::vector<std::string>{"UpgradePlayer_CutUnderway", "UpgradePlayer_CutFinish",
                                                        "UpgradePlayer_CutUnderway"}));
    }
}

constexpr GuideState R = GuideState::Ready;
constexpr GuideState U = GuideState::Underway;

INSTANTIATE_TEST_SUITE_P(Cases, PlayerDataManagerUpgradePlayer,
                         testing::Values(UpgradePlayerCase{"NoHook", false, false, {45, 15}, {R, R}},
                                         UpgradePlayerCase{"DeskLocked", true, false, {45, 15}, {R, R}},
                                         UpgradePlayerCase{"RiseThenFall", true, true, {45, 15}, {U, R}},
                                         UpgradePlayerCase{"Threshold", true, true, {19, 20}, {R, U}},
                                         UpgradePlayerCase{"DownAndUp", true, true, {25, 15, 30}, {U, R, U}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerDataManagerCurrency, UpgradeWorkerFollowsGoldOnceUpgradePlayerIsFinished) {
    SetGold(300);
    EXPECT_EQ(State(GuideDefine::UpgradeWorker), GuideState::Ready);
    guide().SetGuideState(GuideDefine::UpgradePlayer, GuideState::Finish);
    SetGold(250);
    EXPECT_EQ(State(GuideDefine::UpgradeWorker), GuideState::Underway);
    SetGold(249);
    EXPECT_EQ(State(GuideDefine::UpgradeWorker), GuideState::Ready);
    guide().SetGuideState(GuideDefine::UpgradeWorker, GuideState::Finish);
    SetGold(0);
    EXPECT_EQ(State(GuideDefine::UpgradeWorker), GuideState::Finish);
}

TEST_F(PlayerDataManagerCurrency, CurrencyInfoTwinMultipliesAndOnlyTouchesUnlockChair) {
    manager().barProgress.IsUnlockFirstDesk = [] { return true; };
    EXPECT_TRUE(manager().ChangeCurrency(CurrencyInfo{CurrencyType::Gold, 15}, 3));
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), 45);
    EXPECT_EQ(gold_.last, 45);
    EXPECT_EQ(State(GuideDefine::UnlockChair), GuideState::Underway);
    EXPECT_EQ(State(GuideDefine::UpgradePlayer), GuideState::Ready);
    EXPECT_FALSE(manager().ChangeCurrency(CurrencyInfo{CurrencyType::Gold, 16}, -3));
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), 45);
}

TEST_F(PlayerDataManagerCurrency, SoundToggleSetsTheMasterSwitch) {
    manager().SetSoundToggle(false);
    EXPECT_FALSE(manager().GetPlayerData().isSound);
    EXPECT_FALSE(Framework::IsSoundOn());
    manager().SetSoundToggle(true);
    EXPECT_TRUE(manager().GetPlayerData().isSound);
    EXPECT_TRUE(Framework::IsSoundOn());
}

}  // namespace
