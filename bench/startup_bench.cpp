// Start-up to the first frame headless (settings, world, scene load, Main's start-up), and one steady frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneDocument.h"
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
    // The same game every time, so that runs measure alike.
    options.seed = 1;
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
    if (auto store = platform::KeyValueStore::Open(options.dataDir);
        !store || !store->SetString("Guide", R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,)"
                                             R"("UnlockChair":2,"GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})")) {
        state.SkipWithError("the save could not be stored");
        return;
    }
    RunStartups(state, options);
    std::filesystem::remove_all(options.dataDir);
}
BENCHMARK(BM_StartupToFirstFrameWithSaves)->Unit(benchmark::kMicrosecond);

std::string BarSceneText() {
    std::ifstream in(std::filesystem::path(ResDir()) / "Scenes" / "Bar.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The bar's scene file read by the scene loader's own reader, and by the general parser it falls back to.
void BM_ReadBarSceneText(benchmark::State& state) {
    const std::string text = BarSceneText();
    for (auto _ : state) {
        std::string input = text;
        const std::unique_ptr<platform::SceneDocument> doc = platform::SceneDocument::Parse(input);
        if (doc == nullptr) {
            state.SkipWithError("the reader left the shipped scene to the general parser");
            break;
        }
        benchmark::DoNotOptimize(doc->root().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadBarSceneText)->Unit(benchmark::kMicrosecond);

void BM_ReadBarSceneGeneralParser(benchmark::State& state) {
    const std::string text = BarSceneText();
    for (auto _ : state) {
        const auto json = nlohmann::ordered_json::parse(text, nullptr, true, true);
        benchmark::DoNotOptimize(json.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadBarSceneGeneralParser)->Unit(benchmark::kMicrosecond);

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
