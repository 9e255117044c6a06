// One frame of the full bar: every seat unlocked and busy with guests walking, drinking and dancing; once with
// the guests served by the bench itself (no staff), once with every waiter and cashier hired.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/Guest.h"
#include "bar/GuestManager.h"
#include "data/PlayerDataManager.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/World.h"
#include "service/DanceSystem.h"
#include "service/GoldBox.h"
#include "service/PropSystem.h"
#include "service/UnlockModel.h"
#include "service/WineSystem.h"
#include "shell/GameRunner.h"

namespace {

std::string BarBenchResDir() {
    if (const char* env = std::getenv("NIGHTCAP_RES_DIR"); env != nullptr && *env != '\0') return env;
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "res").string();
}

std::string BarBenchPart(int count) {
    std::string text = "{";
    for (int id = 1; id <= count; ++id) {
        if (id > 1) text += ",";
        text += "\"" + std::to_string(id) + "\":{\"id\":" + std::to_string(id) + ",\"isUnlock\":true}";
    }
    return text + "}";
}

// A finished tutorial with the whole bar unlocked.
void BarBenchPrepare(const std::string& dataDir) {
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    auto store = platform::KeyValueStore::Open(dataDir);
    store->SetString("Guide",
                     R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,)"
                     R"("UpgradePlayer":2,"UpgradeWorker":2})");
    store->SetString("WINE_SEAT", BarBenchPart(51));
    store->SetString("DANCE_SEAT", BarBenchPart(50));
    store->SetString("WINE", BarBenchPart(3));
    store->SetString("PLOT", BarBenchPart(5));
}

std::unique_ptr<GameRunner> BarBenchStart(const std::string& name) {
    LaunchOptions options;
    options.headless = true;
    options.resDir = BarBenchResDir();
    options.dataDir = (std::filesystem::temp_directory_path() / name).string();
    options.language = "en";
    options.seed = 7;
    BarBenchPrepare(options.dataDir);
    options.Check();
    auto runner = std::make_unique<GameRunner>(options);
    if (!runner->Start().empty()) return nullptr;
    runner->StepFrame();
    return runner;
}

// Every seat busy: while one is free a guest comes in at once, as a rush hour would bring them.
void BarBenchFillSeats() {
    WineSystem& wines = *BarManager::instance().wineSystem();
    DanceSystem& dance = *BarManager::instance().danceSystem();
    while (wines.seatPart().IsHasFreeSeat() || dance.seatPart().IsHasFreeSeat()) {
        if (GuestManager::instance().AddGuest() == nullptr) break;
    }
}

// The bench's own service: every seated guest gets its wine, as the player walking past would.
void BarBenchServe() {
    PropSystem* props = BarManager::instance().propSystem();
    for (Guest* guest : GuestManager::instance().guests) {
        if (!guest->GetIsCanGotWine()) continue;
        const std::int32_t wine = guest->GetWantWineId();
        if (wine < 1) continue;
        guest->GotWine(WineObjInfo(wine, props->GetWine(wine), {}), true);
    }
}

// The player's other round: full seat boxes are emptied before they close their seats for good (nobody else
// empties seat boxes), and the checkout's pile is taken now and then.
void BarBenchCollect() {
    Bar& bar = *BarManager::instance().bar();
    for (WineSeat* seat : bar.wineSeats)
        if (seat->goldBox != nullptr && seat->goldBox->IsFull()) seat->goldBox->TakeOutAllGold();
    for (DanceSeat* seat : bar.danceSeats)
        if (seat->goldBox != nullptr && seat->goldBox->IsFull()) seat->goldBox->TakeOutAllGold();
    if (bar.checkOutGoldBox->goldBases.size() >= 40) bar.checkOutGoldBox->TakeOutAllGold();
}

void BarBenchHireEveryone() {
    WineSystem& wines = *BarManager::instance().wineSystem();
    PlayerDataManager::instance().ChangeCurrency(CurrencyType::Gold, 100000000);
    for (UpgradeType type : {UpgradeType::WaiterCount, UpgradeType::WaiterCapacity, UpgradeType::WaiterMoveSpeed,
                             UpgradeType::CashierCount}) {
        for (int i = 0; i < 40 && !wines.GetUpgradeInfo(type)->upgradeData.isMax; ++i) wines.UpgradePart(type);
    }
}

void BarBenchCounters(benchmark::State& state, GameRunner& runner) {
    state.counters["guests"] = static_cast<double>(GuestManager::instance().guests.size());
    state.counters["walking"] =
        static_cast<double>(platform::NavigationSystem::Of(runner.game().world()).walkingAgentCount());
    state.SetItemsProcessed(state.iterations());
}

// Two minutes of play: the guests that came in together are spread out over walking, sitting and dancing.
constexpr int kBarBenchWarmupFrames = 120 * 60;

void BM_BarFrameGuests(benchmark::State& state) {
    platform::Log::SetEcho(false);
    auto runner = BarBenchStart("nightcap-bar-bench-guests");
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    for (int i = 0; i < kBarBenchWarmupFrames; ++i) {
        BarBenchFillSeats();
        BarBenchServe();
        BarBenchCollect();
        runner->StepFrame();
    }
    for (auto _ : state) {
        BarBenchFillSeats();
        BarBenchServe();
        BarBenchCollect();
        runner->StepFrame();
    }
    BarBenchCounters(state, *runner);
}
BENCHMARK(BM_BarFrameGuests)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_BarFrameFullService(benchmark::State& state) {
    platform::Log::SetEcho(false);
    auto runner = BarBenchStart("nightcap-bar-bench-staff");
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    BarBenchHireEveryone();
    for (int i = 0; i < kBarBenchWarmupFrames; ++i) {
        BarBenchFillSeats();
        BarBenchCollect();
        runner->StepFrame();
    }
    for (auto _ : state) {
        BarBenchFillSeats();
        BarBenchCollect();
        runner->StepFrame();
    }
    BarBenchCounters(state, *runner);
}
BENCHMARK(BM_BarFrameFullService)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
