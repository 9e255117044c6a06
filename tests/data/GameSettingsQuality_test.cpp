// The drawing's quality among the settings: stored as window.quality, read back by the next game, a stored word
// it does not know taken as automatic, and the run's own choice (--quality) shown over the stored one without
// being stored, until the player picks one.
#include "data/GameSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/DataTestSupport.h"

namespace gamesettings_quality_test {

using platform::QualityChoice;

class GameSettingsQuality : public testing::Test {
protected:
    GameSettings& settings() { return GameSettings::instance(); }
    platform::KeyValueStore& store() { return platform::KeyValueStore::Shared(); }
    // The next start: every singleton and the store connection are made anew.
    void Restart() {
        world_.reset();
        world_ = std::make_unique<test::TestWorld>();
    }

    datatest::TempDataDir dir_;
    datatest::QuietLog quiet_;
    std::unique_ptr<test::TestWorld> world_ = std::make_unique<test::TestWorld>();
};

TEST_F(GameSettingsQuality, NothingStoredIsAutomatic) {
    EXPECT_EQ(settings().storedQuality(), std::nullopt);
    EXPECT_EQ(settings().quality(), QualityChoice::Auto);
    EXPECT_FALSE(store().HasKey(GameSettings::kQuality));
}

TEST_F(GameSettingsQuality, APickIsStoredAndTheNextGameReadsIt) {
    for (QualityChoice choice : {QualityChoice::Low, QualityChoice::Medium, QualityChoice::High, QualityChoice::Auto}) {
        settings().SetQuality(choice);
        EXPECT_EQ(store().GetString(GameSettings::kQuality), platform::QualityChoiceName(choice));
        Restart();
        EXPECT_EQ(settings().storedQuality(), choice) << platform::QualityChoiceName(choice);
        EXPECT_EQ(settings().quality(), choice);
    }
}

TEST_F(GameSettingsQuality, AStoredWordItDoesNotKnowIsAutomatic) {
    for (const char* word : {"ultra", "LOW", "", "2"}) {
        ASSERT_TRUE(store().SetString(GameSettings::kQuality, word));
        Restart();
        EXPECT_EQ(settings().storedQuality(), std::nullopt) << "'" << word << "'";
        EXPECT_EQ(settings().quality(), QualityChoice::Auto) << "'" << word << "'";
    }
}

struct RunCase {
    std::optional<QualityChoice> stored;
    std::optional<QualityChoice> run;
    QualityChoice shown;
};

TEST_F(GameSettingsQuality, TheRunsChoiceIsShownOverTheStoredOneAndNeverStored) {
    const std::vector<RunCase> cases = {
        {std::nullopt, std::nullopt, QualityChoice::Auto},
        {QualityChoice::Medium, std::nullopt, QualityChoice::Medium},
        {std::nullopt, QualityChoice::High, QualityChoice::High},
        {QualityChoice::Low, QualityChoice::High, QualityChoice::High},
        {QualityChoice::High, QualityChoice::Auto, QualityChoice::Auto},
    };
    for (const RunCase& c : cases) {
        if (c.stored) {
            ASSERT_TRUE(store().SetString(GameSettings::kQuality, platform::QualityChoiceName(*c.stored)));
        } else {
            ASSERT_TRUE(store().DeleteKey(GameSettings::kQuality));
        }
        Restart();
        settings().SetQualityForRun(c.run);
        EXPECT_EQ(settings().quality(), c.shown);
        EXPECT_EQ(settings().storedQuality(), c.stored);
        EXPECT_EQ(store().GetString(GameSettings::kQuality, "<none>"),
                  c.stored ? platform::QualityChoiceName(*c.stored) : "<none>");
    }
}

TEST_F(GameSettingsQuality, APickReplacesTheRunsChoiceAndTellsTheWindow) {
    int told = 0;
    settings().SetWindowListener([&told] { ++told; });
    settings().SetQualityForRun(QualityChoice::High);
    EXPECT_EQ(told, 0);
    settings().SetQuality(QualityChoice::Medium);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(settings().runQuality(), std::nullopt);
    EXPECT_EQ(settings().quality(), QualityChoice::Medium);
    EXPECT_EQ(store().GetString(GameSettings::kQuality), "medium");
}

}  // namespace gamesettings_quality_test
