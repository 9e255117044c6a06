// A full save cut at every one of its I/O steps, by a failure or by a crash: the next start always finds one
// whole save, the old one or the new one, and the next save after it goes through.
#include "data/PlayerDataManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/DataTestSupport.h"
#include "guide/GuideManager.h"
#include "platform/io/FaultInjection.h"

namespace savefaults_test {

using platform::KeyValueStore;
using platform::fault::Plan;

enum class Cut { Fail, Kill };

// A stand-in for the bar's parts: each entry records the gold of the save it belongs to, so a mix shows.
constexpr const char* kPartTags[] = {"PLOT", "WINE_SEAT", "WINE"};

class SaveFaults : public testing::TestWithParam<SaveDataWay> {
protected:
    ~SaveFaults() override {
        world_.reset();
        if (platform::EngineContext::CurrentOrNull() != nullptr) platform::fault::Install(nullptr);
    }

    PlayerDataManager& manager() { return PlayerDataManager::instance(); }
    KeyValueStore& store() { return KeyValueStore::Shared(); }

    // A new world, as the next start of the game, with the parts registered as the bar does.
    void Start() {
        world_.reset();
        world_ = std::make_unique<test::TestWorld>();
        GameConfiguration config;
        config.saveDataWay = GetParam();
        manager().Setup(config);
        GuideManager::instance().OnInit();
        for (const char* tag : kPartTags)
            manager().RegisterPartSaver(0, [this, tag] {
                // As the bar's savers: a refused write fails the save's batch, which is what is under test.
                (void)store().SetString(tag, std::to_string(manager().GetCurrency(CurrencyType::Gold)));
            });
    }
    // Plays on to `gold` (finishing the guide's DrinkWine as a sign of progress) and saves.
    bool SaveWith(std::int32_t gold) {
        GuideManager::instance().SetGuideState(GuideDefine::SendWine, GuideState::Finish);
        GuideManager::instance().SetGuideState(GuideDefine::GotWine,
                                               gold >= 200 ? GuideState::Finish : GuideState::Underway);
        manager().ChangeCurrency(CurrencyType::Gold, gold - manager().GetCurrency(CurrencyType::Gold));
        return manager().SaveData();
    }
    // The save found at start: its gold, after checking that every part and the guide belong to the same save.
    std::int32_t LoadedSave() {
        const std::int32_t gold = manager().GetCurrency(CurrencyType::Gold);
        for (const char* tag : kPartTags) EXPECT_EQ(store().GetString(tag), std::to_string(gold)) << tag;
        EXPECT_EQ(GuideManager::instance().GetGuideState(GuideDefine::GotWine),
                  gold >= 200 ? GuideState::Finish : GuideState::Underway);
        return gold;
    }
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    }

    datatest::TempDataDir dir_;
    datatest::QuietLog quiet_;
    std::unique_ptr<test::TestWorld> world_;
};

TEST_P(SaveFaults, EveryStepOfASaveCutByAFailureOrACrashLeavesOneWholeSave) {
    // How many guarded steps one full save takes, and which.
    Start();
    ASSERT_TRUE(SaveWith(100));
    auto counter = std::make_shared<Plan>();
    platform::fault::Install(counter);
    ASSERT_TRUE(SaveWith(150));
    platform::fault::Install(nullptr);
    const std::int64_t steps = counter->steps();
    ASSERT_GE(steps, GetParam() == SaveDataWay::Txt ? 8 : 6);
    std::string trace;
    for (const auto& step : counter->trace()) trace += step + "\n";
    SCOPED_TRACE(trace);

    for (const Cut cut : {Cut::Fail, Cut::Kill}) {
        for (std::int64_t n = 1; n <= steps; ++n) {
            SCOPED_TRACE((cut == Cut::Fail ? "fail at step " : "kill at step ") + std::to_string(n));
            std::filesystem::remove_all(dir_.path());
            std::filesystem::create_directories(dir_.path());
            Start();
            ASSERT_TRUE(SaveWith(100));

            auto plan = std::make_shared<Plan>();
            (cut == Cut::Fail ? plan->FailAt(n) : plan->KillAt(n));
            platform::fault::Install(plan);
            LogCapture log;
            const bool saved = SaveWith(200);
            if (!saved) {
                EXPECT_FALSE(datatest::Errors(log).empty()) << "a failed save says so";
            }
            if (cut == Cut::Fail) {
                // The game goes on after a failure: its next save must go through whole.
                platform::fault::Install(nullptr);
                ASSERT_TRUE(SaveWith(250));
            }

            Start();
            const std::int32_t gold = LoadedSave();
            if (cut == Cut::Fail) {
                EXPECT_EQ(gold, 250);
            } else {
                EXPECT_TRUE(gold == 100 || gold == 200) << gold;
                if (saved) {
                    EXPECT_EQ(gold, 200) << "a save that reported success is never lost";
                }
            }
            EXPECT_TRUE(Temporaries().empty()) << "the start clears what a killed save left";
            // And after a crash the next save goes through as well.
            ASSERT_TRUE(SaveWith(300));
            Start();
            EXPECT_EQ(LoadedSave(), 300);
        }
    }
}

// The store committed but the file never took its place: the committed copy wins, with an error naming the file.
TEST_P(SaveFaults, AFileOlderThanTheCommittedSaveYieldsToIt) {
    if (GetParam() != SaveDataWay::Txt) GTEST_SKIP() << "only the save file can fall behind the store";
    Start();
    ASSERT_TRUE(SaveWith(100));
    const std::string oldFile = platform::fs::ReadFile(dir_.File("PlayerData.txt")).value_or("");
    ASSERT_TRUE(SaveWith(200));
    ASSERT_TRUE(platform::fs::AtomicWrite(dir_.File("PlayerData.txt"), oldFile));
    LogCapture log;
    Start();
    EXPECT_EQ(LoadedSave(), 200);
    EXPECT_TRUE(datatest::AnyLineContains(log, dir_.File("PlayerData.txt"), platform::LogLevel::Error));
    EXPECT_EQ(manager().saveGeneration(), 2);
}

// One of the two copies of a save damaged: the whole one loads, and the damaged one is kept aside from its own
// place (the file renamed, the entry moved to a key of its own); both damaged, a fresh record and both kept.
struct DamagedCopy {
    const char* name;
    bool fileDamaged;
    bool copyDamaged;
};

TEST_P(SaveFaults, OneDamagedCopyOfTheSaveYieldsToTheWholeOne) {
    if (GetParam() != SaveDataWay::Txt) GTEST_SKIP() << "only the save file has a committed copy beside it";
    for (const DamagedCopy c : {DamagedCopy{"file", true, false}, DamagedCopy{"committed copy", false, true},
                                DamagedCopy{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        world_.reset();  // closes the store of the case before
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            std::filesystem::remove_all(entry.path());
        Start();
        ASSERT_TRUE(SaveWith(200));
        const std::string whole = platform::fs::ReadFile(dir_.File("PlayerData.txt")).value_or("");
        // Cut at different places, as two separate accidents would.
        const std::string damagedFile = whole.substr(0, whole.size() / 2);
        const std::string damagedCopy = whole.substr(0, whole.size() / 3);
        if (c.fileDamaged) {
            ASSERT_TRUE(platform::fs::AtomicWrite(dir_.File("PlayerData.txt"), damagedFile));
        }
        if (c.copyDamaged) {
            ASSERT_TRUE(store().SetString(PlayerDataManager::kSavedRecordKey, damagedCopy));
        }
        LogCapture log;
        Start();
        const bool fresh = c.fileDamaged && c.copyDamaged;
        EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), fresh ? 0 : 200);
        if (!fresh) LoadedSave();
        EXPECT_EQ(datatest::KeptFiles(dir_.path(), "PlayerData.txt.corrupt"),
                  c.fileDamaged ? std::vector<std::string>{damagedFile} : std::vector<std::string>{});
        EXPECT_EQ(datatest::KeptEntries(store(), "PlayerData.saved.corrupt"),
                  c.copyDamaged ? std::vector<std::string>{damagedCopy} : std::vector<std::string>{});
        EXPECT_FALSE(datatest::Errors(log).empty());
        // The next save makes both whole again.
        ASSERT_TRUE(SaveWith(300));
        Start();
        EXPECT_EQ(LoadedSave(), 300);
    }
}

// Saves written before the store held a copy of the record load from the file as they always did; since a save file
// alone may also be one whose store was lost, the start says so and keeps a copy of the file first.
TEST_P(SaveFaults, ASaveWithoutACommittedCopyLoadsFromWhereItIs) {
    Start();
    ASSERT_TRUE(SaveWith(200));
    ASSERT_TRUE(store().DeleteKey(PlayerDataManager::kSavedRecordKey));
    ASSERT_TRUE(store().DeleteKey(PlayerDataManager::kSaveGenerationKey));
    const std::string file = platform::fs::ReadFile(dir_.File("PlayerData.txt")).value_or("");
    LogCapture log;
    Start();
    EXPECT_EQ(LoadedSave(), 200);
    EXPECT_EQ(manager().saveGeneration(), 0);
    if (GetParam() == SaveDataWay::Txt) {
        EXPECT_TRUE(datatest::AnyLineContains(log, "has no save committed beside it", platform::LogLevel::Error));
        EXPECT_EQ(datatest::KeptFiles(dir_.path(), "PlayerData.txt.corrupt"), std::vector<std::string>{file});
    } else {
        EXPECT_TRUE(datatest::Errors(log).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, SaveFaults, testing::Values(SaveDataWay::Txt, SaveDataWay::KeyValueStore),
                         [](const auto& info) { return info.param == SaveDataWay::Txt ? "Txt" : "KeyValueStore"; });

}  // namespace savefaults_test
