// Test helpers for the game shell: a scratch folder, the shipped resources root, files in and out.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace shelltest {

using TempFolder = test::TempFolder;

inline std::string ResDir() {
    if (const char* env = std::getenv("NIGHTCAP_RES_DIR"); env != nullptr && *env != '\0') return env;
    return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "res").string();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Names in a folder (none when it does not exist).
inline int EntryCount(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return 0;
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder, ec)) ++count;
    return count;
}

}  // namespace shelltest

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "data/GameConfiguration.h"
#include "framework/GameWorld.h"
#include "platform/scene/Analytics.h"
#include "platform/io/Application.h"
#include "platform/io/KeyValueStore.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Resources.h"
#include "shell/ShellComponents.h"
#include "support/TestWorld.h"

namespace shelltest {

// The stored guide record of a player past the whole tutorial: the open bar.
inline constexpr const char* kGuideDone =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})";

// The stored guide record of a player who has just finished the SendWine step: from here on saves happen.
inline constexpr const char* kGuideAfterSendWine =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":0,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})";

inline void StoreGuideRecord(const std::string& dataDir, const std::string& record) {
    std::filesystem::create_directories(dataDir);
    auto store = platform::KeyValueStore::Open(dataDir);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->SetString("Guide", record));
}

// The player record as a save leaves it (plain, the shipped configuration): the save file and the store's committed
// copy beside it.
inline void StorePlayerRecord(const std::string& dataDir, const std::string& record) {
    std::filesystem::create_directories(dataDir);
    WriteFile(dataDir + "/PlayerData.txt", record);
    auto store = platform::KeyValueStore::Open(dataDir);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->SetString("PlayerData.saved", record));
}

// A player record with `gold` and the shipped switches, as the game stores it.
inline std::string PlayerRecordWithGold(int gold) {
    std::string record = R"({"gameState":0,"isSound_BGM":true,"isSound_Effect":true,"isSound":true,)";
    record += R"("isVibrate":true,"defaultLanguage":0,"currencyDic":{"Gold":)";
    record += std::to_string(gold);
    record += R"(,"Diamond":0}})";
    return record;
}

// A fresh data folder holding a game at the guide record `guide`: the first table's six seats open, the others not
// yet (so gold decides the upgrade steps), and `gold`; nothing else stored.
inline void StoreBarAtGuide(const std::string& dataDir, const std::string& guide, int gold) {
    std::filesystem::remove_all(dataDir);
    StoreGuideRecord(dataDir, guide);
    {
        auto store = platform::KeyValueStore::Open(dataDir);
        ASSERT_NE(store, nullptr);
        std::string seats = "{";
        for (int id = 1; id <= 51; ++id) {
            if (id > 1) seats += ",";
            seats += "\"" + std::to_string(id) + "\":{\"id\":" + std::to_string(id) + ",\"isUnlock\":";
            seats += id <= 6 ? "true}" : "false}";
        }
        seats += "}";
        ASSERT_TRUE(store->SetString("WINE_SEAT", seats));
    }
    StorePlayerRecord(dataDir, PlayerRecordWithGold(gold));
}

// Rows of the data folder's prefs.db; 0 when there is no store.
inline int StoredRowCount(const std::string& dataDir) {
    const auto file = std::filesystem::path(dataDir) / platform::KeyValueStore::kFileName;
    if (!std::filesystem::exists(file)) return 0;
    auto store = platform::KeyValueStore::Open(file.string());
    if (store == nullptr) return -1;
    int rows = 0;
    for (const char* key : {"PlayerData", "Guide", "PLOT", "WINE_SEAT", "WINE", "PLAYER", "CASHIER", "WAITER",
                            "DANCE_SEAT"}) {
        rows += store->HasKey(key) ? 1 : 0;
    }
    return rows;
}

// The game's shipped scene in a clean world, with the data folder and analytics file in a scratch folder.
class ShellSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = folder / "data";
        analyticsFile = folder / "events.jsonl";
        std::filesystem::create_directories(dataDir);
        platform::Resources::SetRoot(ResDir());
        platform::Application::SetPersistentDataPath(dataDir);
        platform::Application::SetDeviceLanguage("zh");
        GameConfiguration::SetOverrideFile("");
        platform::Analytics::Reset();
        platform::Analytics::SetFile(analyticsFile);
    }
    void TearDown() override {
        world.reset();
        platform::Analytics::Reset();
        platform::Resources::SetRoot({});
    }
    // Builds the world and loads the scene; Main wakes, its start waits for the first frame.
    void LoadMainScene() {
        world = std::make_unique<test::TestWorld>();
        RegisterGameComponents(world->world().registry());
        const auto loaded = world->world().LoadScene("Scenes/Main");
        ASSERT_TRUE(loaded) << loaded.error;
    }
    // The shipped bar on the main scene, its navmesh built and two frames stepped: the bar with its player and
    // upgrade switch, or null after a failure saying what went wrong.
    Bar* LoadShippedBar() {
        LoadMainScene();
        if (::testing::Test::HasFatalFailure()) return nullptr;
        const auto loaded = world->world().LoadScene("Scenes/Bar");
        EXPECT_TRUE(loaded) << loaded.error;
        EXPECT_TRUE(platform::NavigationSystem::Of(world->world()).Build());
        world->StepFrames(2);
        Bar* bar = BarManager::instance().bar();
        if (bar == nullptr || bar->upgradeSwitch == nullptr || bar->player == nullptr) {
            ADD_FAILURE() << "no bar";
            return nullptr;
        }
        return bar;
    }

    TempFolder folder;
    std::string dataDir;
    std::string analyticsFile;
    std::unique_ptr<test::TestWorld> world;
};

}  // namespace shelltest
