// Automatic saves: every minute of play once saving is allowed, at the next tick after a purchase, never with the
// configuration's autoSave off, and the configuration's switch itself.
#include "data/PlayerDataManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/DataTestSupport.h"
#include "guide/GuideManager.h"

namespace autosave_test {

class AutoSave : public testing::Test {
protected:
    PlayerDataManager& manager() { return PlayerDataManager::instance(); }
    void Start(bool autoSave) {
        GameConfiguration config;
        config.autoSave = autoSave;
        manager().Setup(config);
        GuideManager::instance().OnInit();
    }
    void AllowSaving() { GuideManager::instance().SetGuideState(GuideDefine::SendWine, GuideState::Finish); }
    // Frames of play of 1/60 s.
    void Play(int frames) {
        for (int i = 0; i < frames; ++i) manager().OnPlayTime(1.0f / 60.0f);
    }

    datatest::TempDataDir dir_;
    datatest::QuietLog quiet_;
    test::TestWorld world_;
};

TEST_F(AutoSave, EveryMinuteOfPlayOnceSavingIsAllowed) {
    Start(true);
    Play(90 * 60);
    EXPECT_EQ(manager().saveGeneration(), 0) << "nothing is saved before the tutorial allows it";
    AllowSaving();
    Play(1);
    EXPECT_EQ(manager().saveGeneration(), 1) << "the minute that passed meanwhile is due at once";
    Play(59 * 60);
    EXPECT_EQ(manager().saveGeneration(), 1);
    Play(60 + 2);
    EXPECT_EQ(manager().saveGeneration(), 2);
    ASSERT_TRUE(manager().SaveData());  // a save of its own (a pause) starts the minute again
    EXPECT_EQ(manager().saveGeneration(), 3);
    Play(59 * 60);
    EXPECT_EQ(manager().saveGeneration(), 3);
}

TEST_F(AutoSave, APurchaseIsSavedAtTheNextTick) {
    Start(true);
    AllowSaving();
    manager().RequestSave();
    EXPECT_EQ(manager().saveGeneration(), 0) << "not in the middle of the purchase";
    Play(1);
    EXPECT_EQ(manager().saveGeneration(), 1);
    Play(1);
    EXPECT_EQ(manager().saveGeneration(), 1) << "one save per request";
}

TEST_F(AutoSave, OffInTheConfigurationNothingIsSavedAutomatically) {
    Start(false);
    AllowSaving();
    manager().RequestSave();
    Play(3 * 60 * 60);
    EXPECT_EQ(manager().saveGeneration(), 0);
    EXPECT_FALSE(platform::fs::Exists(dir_.File("PlayerData.txt")));
}

TEST(AutoSaveConfiguration, OnByDefaultAndReadFromTheAsset) {
    EXPECT_TRUE(GameConfiguration{}.autoSave);
    EXPECT_TRUE(GameConfiguration::FromJsonText("{}")->autoSave);
    EXPECT_FALSE(GameConfiguration::FromJsonText(R"({"autoSave":false})")->autoSave);
}

struct SaveName {
    const char* name;
    bool sound;
};

class SaveFileName : public testing::TestWithParam<SaveName> {};

TEST_P(SaveFileName, OnlyAPlainNameOtherThanTheStoresIsTaken) {
    EXPECT_EQ(GameConfiguration::SaveFileNameProblem(GetParam().name).empty(), GetParam().sound) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Names, SaveFileName,
                         testing::Values(SaveName{"PlayerData.txt", true}, SaveName{"save.json", true},
                                         SaveName{"prefs.db", false}, SaveName{"prefs.db-journal", false},
                                         SaveName{"../elsewhere", false}, SaveName{"sub/PlayerData.txt", false},
                                         SaveName{"/etc/passwd", false}, SaveName{"", false}, SaveName{"..", false},
                                         SaveName{".", false}));

// A bad name falls back to the default with an error line naming it.
TEST_F(AutoSave, ABadSaveFileNameFallsBackToTheDefault) {
    GameConfiguration config;
    config.saveDataFileName = "../elsewhere";
    LogCapture log;
    manager().Setup(config);
    EXPECT_EQ(manager().dataFilePath, dir_.File("PlayerData.txt"));
    EXPECT_TRUE(datatest::AnyLineContains(log, "../elsewhere", platform::LogLevel::Error));
}

}  // namespace autosave_test
