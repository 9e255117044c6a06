// One frame of the full bar: every seat unlocked and busy with guests walking, drinking and dancing; once with
// the guests served by the bench itself (no staff), once with every waiter and cashier hired; once in a bigger bar
// with more dance rows and some 800 guests; and the full-service bar with more and more extra guests, to see the
// frame grow with them. Every frame benchmark counts the allocations it makes per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/Guest.h"
#include "bar/GuestManager.h"
#include "data/PlayerDataManager.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/World.h"
#include "service/DanceSystem.h"
#include "service/GoldBox.h"
#include "service/PropSystem.h"
#include "service/UnlockModel.h"
#include "service/WineSystem.h"
#include "shell/GameRunner.h"

// Every allocation of the process is counted, to see that steady play makes none.
#include "support/CountingAllocator.h"
#include "support/FullBar.h"

namespace {

std::string BarBenchShippedResDir() { return benchsupport::ResDir(); }

std::string BarBenchResDir() { return BarBenchShippedResDir(); }

struct BarBenchSpot {
    float x, z;
};

// Places for extra dance seats on a grid over the bar's floor (guests pass through one another, so they may stand
// among the tables), off the walls, the counter and the checkout desk, row by row: `fineness` cuts the grid's
// 0.8 m by 1 m cells that many times each way, so a crowd of thousands still finds a place.
std::vector<BarBenchSpot> BarBenchFloorSpots(int fineness) {
    struct Keep {
        float minX, maxX, minZ, maxZ;
    };
    const Keep blocked[] = {{-7.3f, 3.3f, -9.3f, -7.3f}, {0.7f, 4.3f, 7.4f, 9.4f}};
    const float k = static_cast<float>(fineness);
    std::vector<BarBenchSpot> spots;
    for (int row = 0; row < 17 * fineness + 1; ++row) {
        const float z = -9.0f + 1.0f * static_cast<float>(row) / k;
        for (int column = 0; column < 26 * fineness + 1; ++column) {
            const float x = -10.6f + 0.8f * static_cast<float>(column) / k;
            bool free = true;
            for (const Keep& b : blocked) free = free && !(x > b.minX && x < b.maxX && z > b.minZ && z < b.maxZ);
            if (free) spots.push_back({x, z});
        }
    }
    return spots;
}

// Extra dance seats at `spots`; the seats after the shipped fifty are numbered on. The number of dance seats after.
int BarBenchAddDanceSeats(nlohmann::ordered_json& scene, const std::vector<BarBenchSpot>& spots) {
    nlohmann::ordered_json* bar = nullptr;
    for (auto& object : scene["objects"])
        if (object["name"] == "Bar") bar = &object;
    if (bar == nullptr) return 0;
    nlohmann::ordered_json* seats = nullptr;
    for (auto& child : (*bar)["children"])
        if (child["name"] == "DanceSeats") seats = &child;
    if (seats == nullptr) return 0;
    nlohmann::ordered_json* refs = nullptr;
    for (auto& component : (*bar)["components"])
        if (component["type"] == "Bar") refs = &component["danceSeats"];
    if (refs == nullptr) return 0;
    const nlohmann::ordered_json model = (*seats)["children"][0];
    int id = static_cast<int>((*seats)["children"].size());
    for (const BarBenchSpot& spot : spots) {
        nlohmann::ordered_json seat = model;
        ++id;
        seat["name"] = "DanceSeat" + std::to_string(id);
        seat["position"] = {spot.x, 0.0f, spot.z};
        seat["components"][0]["TemplateId"] = id;
        seat["components"][0]["matchingUnlockSwitch"] = nullptr;
        seat["components"][0]["matchingObj"] = nullptr;
        (*seats)["children"].push_back(seat);
        refs->push_back("Bar/DanceSeats/DanceSeat" + std::to_string(id));
    }
    return id;
}

// `rows` rows of extra dance seats, 27 places a row (fewer where something stands), from the far wall on.
int BarBenchAddDanceRows(nlohmann::ordered_json& scene, int rows) {
    std::vector<BarBenchSpot> spots = BarBenchFloorSpots(1);
    const float lastZ = -9.0f + 1.0f * static_cast<float>(rows - 1);
    spots.erase(std::remove_if(spots.begin(), spots.end(), [&](const BarBenchSpot& s) { return s.z > lastZ + 0.01f; }),
                spots.end());
    return BarBenchAddDanceSeats(scene, spots);
}

// `count` extra dance seats spread evenly over the floor, on the coarsest grid that holds them all.
int BarBenchAddSpreadDanceSeats(nlohmann::ordered_json& scene, int count) {
    std::vector<BarBenchSpot> grid;
    for (int fineness = 1; static_cast<int>(grid.size()) < count; ++fineness) grid = BarBenchFloorSpots(fineness);
    std::vector<BarBenchSpot> spots;
    for (int i = 0; i < count; ++i) spots.push_back(grid[static_cast<std::size_t>(i) * grid.size() / count]);
    return BarBenchAddDanceSeats(scene, spots);
}

// A resource folder `name` beside the shipped one whose bar scene is changed by `change` (which returns the number
// of dance seats after); everything else links back.
template <typename Change>
std::string BarBenchChangedResDir(const std::string& name, int& danceSeats, Change change) {
    namespace fs = std::filesystem;
    const fs::path shipped = BarBenchShippedResDir();
    const fs::path root = fs::temp_directory_path() / name;
    fs::remove_all(root);
    fs::create_directories(root / "Scenes");
    for (const auto& entry : fs::directory_iterator(shipped)) {
        if (entry.path().filename() == "Scenes") continue;
        fs::create_directory_symlink(fs::absolute(entry.path()), root / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(shipped / "Scenes")) {
        if (entry.path().filename() == "Bar.json") continue;
        fs::create_symlink(fs::absolute(entry.path()), root / "Scenes" / entry.path().filename());
    }
    std::ifstream in(shipped / "Scenes" / "Bar.json");
    nlohmann::ordered_json scene = nlohmann::ordered_json::parse(in);
    danceSeats = change(scene);
    std::ofstream(root / "Scenes" / "Bar.json") << scene.dump();
    return root.string();
}

std::string BarBenchBigResDir(int rows, int& danceSeats) {
    return BarBenchChangedResDir("nightcap-bar-bench-big-res", danceSeats,
                                 [rows](nlohmann::ordered_json& scene) { return BarBenchAddDanceRows(scene, rows); });
}

std::unique_ptr<GameRunner> BarBenchStart(const std::string& name, std::string resDir = BarBenchResDir(),
                                          int danceSeats = 50) {
    return benchsupport::StartFullBar(name, danceSeats, [&](LaunchOptions& options) { options.resDir = resDir; });
}

void BarBenchFillSeats() { benchsupport::FillSeats(); }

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

void BarBenchHireEveryone() { benchsupport::HireEveryone(); }

// One frame of rush hour: seats refilled, the seated served, full boxes emptied, then the game's own frame.
void BarBenchRushHourFrame(GameRunner& runner) {
    BarBenchFillSeats();
    BarBenchServe();
    BarBenchCollect();
    runner.StepFrame();
}

// Every guest object made so far: those in the bar and those pooled after walking out.
std::size_t BarBenchGuestObjects() {
    std::size_t count = GuestManager::instance().guests.size();
    for (const auto& [type, pool] : GuestManager::instance().guestPool) count += pool.size();
    return count;
}

// What the measured frames are compared with: allocations so far, guest objects made, saves done. Steady play makes
// no allocation; what is left comes with a new guest object (a type's pool ran dry) or an automatic save.
struct BarBenchMark {
    std::uint64_t allocations = benchsupport::Allocations();
    std::size_t guestObjects = BarBenchGuestObjects();
    std::int64_t saves = PlayerDataManager::instance().saveGeneration();
};

void BarBenchCounters(benchmark::State& state, GameRunner& runner, const BarBenchMark& before) {
    const std::uint64_t allocations = benchsupport::Allocations() - before.allocations;
    state.counters["allocsPerFrame"] = benchmark::Counter(static_cast<double>(allocations),
                                                          benchmark::Counter::kAvgIterations);
    state.counters["guestsMade"] = static_cast<double>(BarBenchGuestObjects() - before.guestObjects);
    state.counters["saves"] = static_cast<double>(PlayerDataManager::instance().saveGeneration() - before.saves);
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
        BarBenchRushHourFrame(*runner);
    }
    const BarBenchMark before;
    for (auto _ : state) {
        BarBenchRushHourFrame(*runner);
    }
    BarBenchCounters(state, *runner, before);
}
BENCHMARK(BM_BarFrameGuests)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// The bigger bar: 18 more rows of dance seats, some 550 seats and 800 guests.
void BM_BarFrameBigBar(benchmark::State& state) {
    platform::Log::SetEcho(false);
    int danceSeats = 0;
    const std::string resDir = BarBenchBigResDir(18, danceSeats);
    auto runner = BarBenchStart("nightcap-bar-bench-big", resDir, danceSeats);
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    for (int i = 0; i < kBarBenchWarmupFrames; ++i) {
        BarBenchRushHourFrame(*runner);
    }
    const BarBenchMark before;
    for (auto _ : state) {
        BarBenchRushHourFrame(*runner);
    }
    BarBenchCounters(state, *runner, before);
}
BENCHMARK(BM_BarFrameBigBar)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// Every worker hired and every seat kept full: the warm-up frames, then the measured ones and their counters.
void BarBenchFullServiceFrames(benchmark::State& state, GameRunner& runner) {
    BarBenchHireEveryone();
    for (int i = 0; i < kBarBenchWarmupFrames; ++i) {
        BarBenchFillSeats();
        BarBenchCollect();
        runner.StepFrame();
    }
    const BarBenchMark before;
    for (auto _ : state) {
        BarBenchFillSeats();
        BarBenchCollect();
        runner.StepFrame();
    }
    BarBenchCounters(state, runner, before);
}

void BM_BarFrameFullService(benchmark::State& state) {
    platform::Log::SetEcho(false);
    auto runner = BarBenchStart("nightcap-bar-bench-staff");
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    BarBenchFullServiceFrames(state, *runner);
}
BENCHMARK(BM_BarFrameFullService)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// The full-service bar with more and more guests: each extra dance seat keeps a guest dancing and more walking in
// and out (some 1.4 guests a seat), from about 140 guests to some three thousand. Time per frame should grow with
// the guests and no faster (the `guests` counter says how many were in).
void BM_BarFrameScaling(benchmark::State& state) {
    platform::Log::SetEcho(false);
    const int extra = static_cast<int>(state.range(0));
    int danceSeats = 50;
    std::string resDir = BarBenchResDir();
    if (extra > 0) {
        resDir = BarBenchChangedResDir("nightcap-bar-bench-scaling-res", danceSeats,
                                       [extra](nlohmann::ordered_json& scene) {
                                           return BarBenchAddSpreadDanceSeats(scene, extra);
                                       });
    }
    auto runner = BarBenchStart("nightcap-bar-bench-scaling", resDir, danceSeats);
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    BarBenchFullServiceFrames(state, *runner);
}
BENCHMARK(BM_BarFrameScaling)
    ->Arg(0)
    ->Arg(50)
    ->Arg(175)
    ->Arg(450)
    ->Arg(1000)
    ->Arg(2100)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

// An hour of the full bar left to itself: every seat unlocked, every waiter and cashier hired, nobody at the
// controls. Guests come at the game's own pace, and a seat whose gold box fills stays closed, as nobody empties it.
void BM_BarUnattendedHour(benchmark::State& state) {
    platform::Log::SetEcho(false);
    auto runner = BarBenchStart("nightcap-bar-bench-hour");
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    BarBenchHireEveryone();
    constexpr int kFrames = 60 * 60 * 60;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int lastBusyFrame = 0;
        for (int i = 0; i < kFrames; ++i) {
            runner->StepFrame();
            if (!GuestManager::instance().guests.empty()) lastBusyFrame = i;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["realTimeFactor"] = 3600.0 / seconds;
        // The seats close one by one as their boxes fill: the last simulated second with a guest in the bar.
        state.counters["lastGuestAtSecond"] = static_cast<double>(lastBusyFrame) / 60.0;
    }
}
BENCHMARK(BM_BarUnattendedHour)->Unit(benchmark::kMillisecond)->Iterations(1);

// An hour of rush hour with every worker hired: the bench keeps every seat busy and empties full gold boxes, so
// the bar stays full all hour (the full-service frame, an hour long).
void BM_BarRushHourHour(benchmark::State& state) {
    platform::Log::SetEcho(false);
    auto runner = BarBenchStart("nightcap-bar-bench-rush-hour");
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    BarBenchHireEveryone();
    constexpr int kFrames = 60 * 60 * 60;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) {
            BarBenchFillSeats();
            BarBenchCollect();
            runner->StepFrame();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["realTimeFactor"] = 3600.0 / seconds;
    }
}
BENCHMARK(BM_BarRushHourHour)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
