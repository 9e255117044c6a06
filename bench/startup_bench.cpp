// Start-up to the first frame headless (settings, world, scene load, Main's start-up), and one steady frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "shell/GameRunner.h"

namespace {

std::string ResDir() {
    if (const char* env = std::getenv("NIGHTCAP_RES_DIR"); env != nullptr && *env != '\0') return env;
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "res").string();
}

LaunchOptions BenchOptions(const char* folder = "nightcap-startup-bench") {
    LaunchOptions options;
    options.headless = true;
    options.resDir = ResDir();
    options.dataDir = (std::filesystem::temp_directory_path() / folder).string();
    options.language = "en";
    options.Check();
    return options;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    platform::Log::SetEcho(false);
    const LaunchOptions options = BenchOptions();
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
    std::filesystem::remove_all(options.dataDir);
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMicrosecond);

// A returning player's start: the data folder holds a save, so the navmesh comes from the layers kept there.
void BM_StartupToFirstFrameWithSaves(benchmark::State& state) {
    platform::Log::SetEcho(false);
    const LaunchOptions options = BenchOptions("nightcap-startup-bench-saved");
    std::filesystem::remove_all(options.dataDir);
    std::filesystem::create_directories(options.dataDir);
    platform::KeyValueStore::Open(options.dataDir)
        ->SetString("Guide", R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,)"
                             R"("GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})");
    for (auto _ : state) {
        auto runner = std::make_unique<GameRunner>(options);
        if (!runner->Start().empty()) {
            state.SkipWithError("the run did not start");
            break;
        }
        runner->StepFrame();
        benchmark::DoNotOptimize(runner->frames());
        state.PauseTiming();
        runner.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(options.dataDir);
}
BENCHMARK(BM_StartupToFirstFrameWithSaves)->Unit(benchmark::kMicrosecond);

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
