// Start-up to the first frame headless (settings, world, scene load, Main's start-up), and one steady frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "shell/GameRunner.h"

namespace {

std::string ResDir() {
    if (const char* env = std::getenv("NIGHTCAP_RES_DIR"); env != nullptr && *env != '\0') return env;
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "res").string();
}

LaunchOptions BenchOptions(const char* folder = "nightcap-startup-bench", std::string resDir = ResDir()) {
    LaunchOptions options;
    options.headless = true;
    options.resDir = std::move(resDir);
    options.dataDir = (std::filesystem::temp_directory_path() / folder).string();
    options.language = "en";
    options.Check();
    return options;
}

// Start-ups to the first frame, the teardown of each left out.
void RunStartups(benchmark::State& state, const LaunchOptions& options) {
    for (auto _ : state) {
        auto runner = std::make_unique<GameRunner>(options);
        if (!runner->Start().empty()) {
            state.SkipWithError("the run did not start");
            break;
        }
        runner->StepFrame();
        benchmark::DoNotOptimize(runner->frames());
        state.PauseTiming();  // teardown is not start-up
        runner.reset();
        state.ResumeTiming();
    }
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    platform::Log::SetEcho(false);
    const LaunchOptions options = BenchOptions();
    RunStartups(state, options);
    std::filesystem::remove_all(options.dataDir);
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMicrosecond);

// A returning player's start: the data folder holds a save.
void BM_StartupToFirstFrameWithSaves(benchmark::State& state) {
    platform::Log::SetEcho(false);
    const LaunchOptions options = BenchOptions("nightcap-startup-bench-saved");
    std::filesystem::remove_all(options.dataDir);
    std::filesystem::create_directories(options.dataDir);
    platform::KeyValueStore::Open(options.dataDir)
        ->SetString("Guide", R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,)"
                             R"("GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})");
    RunStartups(state, options);
    std::filesystem::remove_all(options.dataDir);
}
BENCHMARK(BM_StartupToFirstFrameWithSaves)->Unit(benchmark::kMicrosecond);

// A fresh start without the shipped navmesh (resources of a changed scene): the navmesh is built from scratch.
void BM_StartupToFirstFrameBuildingTheNavmesh(benchmark::State& state) {
    platform::Log::SetEcho(false);
    const std::filesystem::path res = std::filesystem::temp_directory_path() / "nightcap-startup-bench-res";
    std::filesystem::remove_all(res);
    std::filesystem::copy(ResDir(), res, std::filesystem::copy_options::recursive);
    std::filesystem::remove(res / "Scenes" / "Bar.navmesh");
    const LaunchOptions options = BenchOptions("nightcap-startup-bench-build", res.string());
    RunStartups(state, options);
    std::filesystem::remove_all(options.dataDir);
    std::filesystem::remove_all(res);
}
BENCHMARK(BM_StartupToFirstFrameBuildingTheNavmesh)->Unit(benchmark::kMicrosecond);

void BM_HeadlessFrame(benchmark::State& state) {
    platform::Log::SetEcho(false);
    GameRunner runner(BenchOptions());
    if (!runner.Start().empty()) {
        state.SkipWithError("the run did not start");
        return;
    }
    runner.StepFrame();
    for (auto _ : state) runner.StepFrame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
