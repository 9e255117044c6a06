// The 3D pass's CPU side for the full bar (every seat unlocked and busy, every worker hired): walking the mesh
// renderers, posing the characters and filling the instance buffers, with the allocations it makes per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "bar/BarManager.h"
#include "bar/Guest.h"
#include "bar/GuestManager.h"
#include "data/PlayerDataManager.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/SceneDrawList.h"
#include "platform/World.h"
#include "service/DanceSystem.h"
#include "service/PropSystem.h"
#include "service/WineSystem.h"
#include "shell/GameRunner.h"

namespace {

std::atomic<long> sceneBenchAllocations{0};

// Out of line: GCC 12 takes an inlined malloc / free pair behind operator new and delete for a mismatch.
[[gnu::noinline]] void* SceneBenchAllocate(std::size_t size) {
    sceneBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void SceneBenchRelease(void* p) { std::free(p); }

}  // namespace

// Every allocation of the program counts, so a frame that allocates shows.
void* operator new(std::size_t size) {
    if (void* p = SceneBenchAllocate(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { SceneBenchRelease(p); }
void operator delete(void* p, std::size_t) noexcept { SceneBenchRelease(p); }

namespace {

std::string SceneBenchResDir() {
    if (const char* env = std::getenv("NIGHTCAP_RES_DIR"); env != nullptr && *env != '\0') return env;
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "res").string();
}

std::string SceneBenchPart(int count) {
    std::string text = "{";
    for (int id = 1; id <= count; ++id) {
        if (id > 1) text += ",";
        text += "\"" + std::to_string(id) + "\":{\"id\":" + std::to_string(id) + ",\"isUnlock\":true}";
    }
    return text + "}";
}

// A finished tutorial with the whole bar unlocked.
void SceneBenchPrepare(const std::string& dataDir) {
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    auto store = platform::KeyValueStore::Open(dataDir);
    store->SetString("Guide",
                     R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,)"
                     R"("UpgradePlayer":2,"UpgradeWorker":2})");
    store->SetString("WINE_SEAT", SceneBenchPart(51));
    store->SetString("DANCE_SEAT", SceneBenchPart(50));
    store->SetString("WINE", SceneBenchPart(3));
    store->SetString("PLOT", SceneBenchPart(5));
}

std::unique_ptr<GameRunner> SceneBenchStart() {
    LaunchOptions options;
    options.headless = true;
    options.resDir = SceneBenchResDir();
    options.dataDir = (std::filesystem::temp_directory_path() / "nightcap-scene-render-bench").string();
    options.language = "en";
    options.seed = 7;
    SceneBenchPrepare(options.dataDir);
    options.Check();
    auto runner = std::make_unique<GameRunner>(options);
    if (!runner->Start().empty()) return nullptr;
    runner->StepFrame();
    return runner;
}

void SceneBenchFillSeats() {
    WineSystem& wines = *BarManager::instance().wineSystem();
    DanceSystem& dance = *BarManager::instance().danceSystem();
    while (wines.seatPart().IsHasFreeSeat() || dance.seatPart().IsHasFreeSeat()) {
        if (GuestManager::instance().AddGuest() == nullptr) break;
    }
}

void SceneBenchHireEveryone() {
    WineSystem& wines = *BarManager::instance().wineSystem();
    PlayerDataManager::instance().ChangeCurrency(CurrencyType::Gold, 100000000);
    for (UpgradeType type : {UpgradeType::WaiterCount, UpgradeType::WaiterCapacity, UpgradeType::CashierCount}) {
        for (int i = 0; i < 40 && !wines.GetUpgradeInfo(type)->upgradeData.isMax; ++i) wines.UpgradePart(type);
    }
}

// Two minutes of play: the guests are spread over walking, sitting, drinking and dancing.
constexpr int kSceneBenchWarmupFrames = 120 * 60;
constexpr int kSceneBenchWidth = 540, kSceneBenchHeight = 960;

void BM_SceneDrawListFullBar(benchmark::State& state) {
    platform::Log::SetEcho(false);
    auto runner = SceneBenchStart();
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    SceneBenchHireEveryone();
    for (int i = 0; i < kSceneBenchWarmupFrames; ++i) {
        SceneBenchFillSeats();
        runner->StepFrame();
    }
    platform::World& world = runner->game().world();
    platform::SceneDrawList list;
    // The first frames size the buffers; the measured ones only reuse them.
    for (int i = 0; i < 3; ++i) list.Build(world, kSceneBenchWidth, kSceneBenchHeight);
    const long before = sceneBenchAllocations.load();
    long frames = 0;
    for (auto _ : state) {
        list.Build(world, kSceneBenchWidth, kSceneBenchHeight);
        benchmark::DoNotOptimize(list.instances().data());
        ++frames;
    }
    const long allocations = sceneBenchAllocations.load() - before;
    state.counters["allocsPerFrame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["instances"] = static_cast<double>(list.instances().size());
    state.counters["batches"] = static_cast<double>(list.batches().size());
    state.counters["renderers"] = static_cast<double>(list.rendererCount());
    state.counters["guests"] = static_cast<double>(GuestManager::instance().guests.size());
}
BENCHMARK(BM_SceneDrawListFullBar)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same while the game runs between frames, so the hierarchy changes (guests come and go, bottles change
// hands) and the renderer registry is refreshed as it would be in play. The game's own step is timed out.
void BM_SceneDrawListFullBarInPlay(benchmark::State& state) {
    platform::Log::SetEcho(false);
    auto runner = SceneBenchStart();
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    SceneBenchHireEveryone();
    for (int i = 0; i < kSceneBenchWarmupFrames; ++i) {
        SceneBenchFillSeats();
        runner->StepFrame();
    }
    platform::World& world = runner->game().world();
    platform::SceneDrawList list;
    for (int i = 0; i < 3; ++i) list.Build(world, kSceneBenchWidth, kSceneBenchHeight);
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SceneBenchFillSeats();
        runner->StepFrame();
        const long before = sceneBenchAllocations.load();
        state.ResumeTiming();
        list.Build(world, kSceneBenchWidth, kSceneBenchHeight);
        benchmark::DoNotOptimize(list.instances().data());
        state.PauseTiming();
        allocations += sceneBenchAllocations.load() - before;
        ++frames;
        state.ResumeTiming();
    }
    // Growth of the reused buffers when more renderers than ever before are shown counts here too.
    state.counters["allocsPerFrame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["instances"] = static_cast<double>(list.instances().size());
}
BENCHMARK(BM_SceneDrawListFullBarInPlay)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
