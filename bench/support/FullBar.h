// The full bar the benchmarks measure: a finished tutorial with every seat unlocked, every seat kept busy, and
// every worker hired.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bar/BarManager.h"
#include "bar/GuestManager.h"
#include "data/PlayerDataManager.h"
#include "platform/io/KeyValueStore.h"
#include "service/DanceSystem.h"
#include "service/WineSystem.h"
#include "shell/GameRunner.h"

namespace benchsupport {

inline std::string ResDir() {
    if (const char* env = std::getenv("NIGHTCAP_RES_DIR"); env != nullptr && *env != '\0') return env;
    return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "res").string();
}

// A stored part entry with ids 1..count, all unlocked.
inline std::string UnlockedPart(int count) {
    std::string text = "{";
    for (int id = 1; id <= count; ++id) {
        if (id > 1) text += ",";
        text += "\"" + std::to_string(id) + "\":{\"id\":" + std::to_string(id) + ",\"isUnlock\":true}";
    }
    return text + "}";
}

// A fresh data folder holding a finished tutorial and the whole bar unlocked; false when it could not be stored
// (the bar would then not be the full one measured).
[[nodiscard]] inline bool PrepareFullBarData(const std::string& dataDir, int danceSeats = 50) {
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    auto store = platform::KeyValueStore::Open(dataDir);
    return store != nullptr &&
           store->SetString("Guide",
                            R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,)"
                            R"("UpgradePlayer":2,"UpgradeWorker":2})") &&
           store->SetString("WINE_SEAT", UnlockedPart(51)) &&
           store->SetString("DANCE_SEAT", UnlockedPart(danceSeats)) && store->SetString("WINE", UnlockedPart(3)) &&
           store->SetString("PLOT", UnlockedPart(5));
}

// The game started on the full bar's data in a temporary folder `name`, one frame in; nullptr if it did not start.
// `adjust` may change the options (the screen size, another resources root) before the start.
inline std::unique_ptr<GameRunner> StartFullBar(const std::string& name, int danceSeats = 50,
                                                const std::function<void(LaunchOptions&)>& adjust = {}) {
    LaunchOptions options;
    options.headless = true;
    options.resDir = ResDir();
    options.dataDir = (std::filesystem::temp_directory_path() / name).string();
    options.language = "en";
    options.seed = 7;
    if (adjust) adjust(options);
    if (!PrepareFullBarData(options.dataDir, danceSeats)) return nullptr;
    options.Check();
    auto runner = std::make_unique<GameRunner>(options);
    if (!runner->Start().empty()) return nullptr;
    runner->StepFrame();
    return runner;
}

// Every seat busy: while one is free a guest comes in at once, as a rush hour would bring them.
inline void FillSeats() {
    WineSystem& wines = *BarManager::instance().wineSystem();
    DanceSystem& dance = *BarManager::instance().danceSystem();
    while (wines.seatPart().IsHasFreeSeat() || dance.seatPart().IsHasFreeSeat()) {
        if (GuestManager::instance().AddGuest() == nullptr) break;
    }
}

// Every waiter and cashier hired at their last levels.
inline void HireEveryone() {
    WineSystem& wines = *BarManager::instance().wineSystem();
    PlayerDataManager::instance().ChangeCurrency(CurrencyType::Gold, 100000000);
    for (UpgradeType type : {UpgradeType::WaiterCount, UpgradeType::WaiterCapacity, UpgradeType::WaiterMoveSpeed,
                             UpgradeType::CashierCount}) {
        for (int i = 0; i < 40 && !wines.GetUpgradeInfo(type)->upgradeData.isMax; ++i) wines.UpgradePart(type);
    }
}

}  // namespace benchsupport
