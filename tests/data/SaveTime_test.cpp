// The save's stamp: when the save was made, stored with it in the same transaction, read back at the next start;
// saves from before the stamp existed load as they always did.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/DataTestSupport.h"
#include "data/PlayerDataManager.h"
#include "guide/GuideManager.h"

namespace {

using platform::KeyValueStore;

class SaveTimeTest : public testing::TestWithParam<SaveDataWay> {
protected:
    SaveTimeTest() : previousLanguage_(platform::Application::deviceLanguage()) {
        platform::Application::SetDeviceLanguage("en_US");
    }
    ~SaveTimeTest() override {
        world_.reset();
        platform::Application::SetDeviceLanguage(previousLanguage_);
    }
    void Restart() {
        world_.reset();
        world_ = std::make_unique<test::TestWorld>();
    }
    void Start() {
        GameConfiguration config;
        config.saveDataWay = GetParam();
        PlayerDataManager::instance().Setup(config);
    }
    PlayerDataManager& manager() { return PlayerDataManager::instance(); }
    KeyValueStore& store() { return KeyValueStore::Shared(); }

    datatest::TempDataDir dir_;
    datatest::QuietLog quiet_;
    std::string previousLanguage_;
    std::unique_ptr<test::TestWorld> world_ = std::make_unique<test::TestWorld>();
};

TEST_P(SaveTimeTest, TheSaveStoresItsTimeAndTheNextStartReadsIt) {
    Start();
    EXPECT_FALSE(manager().savedAt().has_value());
    GuideManager::instance().SetGuideState(GuideDefine::SendWine, GuideState::Finish);
    const std::int64_t before = PlayerDataManager::WallClockSeconds();
    ASSERT_TRUE(manager().SaveData());
    const std::int64_t after = PlayerDataManager::WallClockSeconds();
    ASSERT_TRUE(store().HasKey(PlayerDataManager::kSaveTimeKey));
    const std::int64_t stored = std::stoll(store().GetString(PlayerDataManager::kSaveTimeKey));
    EXPECT_GE(stored, before);
    EXPECT_LE(stored, after);
    // The run's own saves leave the loaded stamp as it was: the time away is the one since the previous run.
    EXPECT_FALSE(manager().savedAt().has_value());

    Restart();
    LogCapture log;
    Start();
    ASSERT_TRUE(manager().savedAt().has_value());
    EXPECT_EQ(*manager().savedAt(), stored);
    EXPECT_TRUE(datatest::Errors(log).empty());
}

TEST_P(SaveTimeTest, ASaveWithoutTheStampLoadsAsBeforeWithNoTimeAway) {
    Start();
    GuideManager::instance().SetGuideState(GuideDefine::SendWine, GuideState::Finish);
    ASSERT_TRUE(manager().ChangeCurrency(CurrencyType::Gold, 321));
    ASSERT_TRUE(manager().SaveData());
    // As an older game left it: the same save, no stamp.
    ASSERT_TRUE(store().DeleteKey(PlayerDataManager::kSaveTimeKey));

    Restart();
    LogCapture log;
    Start();
    EXPECT_FALSE(manager().savedAt().has_value());
    EXPECT_EQ(manager().GetCurrency(CurrencyType::Gold), 321);
    EXPECT_TRUE(datatest::AnyLineContains(log, PlayerDataManager::kHasSaveLog));
    EXPECT_TRUE(datatest::Errors(log).empty());
}

TEST_P(SaveTimeTest, ADamagedStampIsAnErrorAndNoTimeAway) {
    for (const char* stamp : {"yesterday", "-5", "12.5", ""}) {
        SCOPED_TRACE(stamp);
        Restart();
        ASSERT_TRUE(store().SetString(PlayerDataManager::kSaveTimeKey, stamp));
        LogCapture log;
        Start();
        EXPECT_FALSE(manager().savedAt().has_value());
        EXPECT_TRUE(datatest::AnyLineContains(log, "not a time in seconds", platform::LogLevel::Error));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, SaveTimeTest, testing::Values(SaveDataWay::Txt, SaveDataWay::KeyValueStore),
                         [](const auto& info) { return info.param == SaveDataWay::Txt ? "Txt" : "KeyValueStore"; });

}  // namespace
