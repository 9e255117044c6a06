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
#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/render/SceneDrawList.h"
#include "platform/scene/World.h"
#include "service/DanceSystem.h"
#include "service/PropSystem.h"
#include "service/WineSystem.h"
#include "shell/GameRunner.h"

#include "support/CountingAllocator.h"
#include "support/FullBar.h"

namespace {

// Two minutes of play: the guests are spread over walking, sitting, drinking and dancing.
constexpr int kSceneBenchWarmupFrames = 120 * 60;
constexpr int kSceneBenchWidth = 540, kSceneBenchHeight = 960;

void BM_SceneDrawListFullBar(benchmark::State& state) {
    platform::Log::SetEcho(false);
    auto runner = benchsupport::StartFullBar("nightcap-scene-render-bench");
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    benchsupport::HireEveryone();
    for (int i = 0; i < kSceneBenchWarmupFrames; ++i) {
        benchsupport::FillSeats();
        runner->StepFrame();
    }
    platform::World& world = runner->game().world();
    platform::SceneDrawList list;
    // The first frames size the buffers; the measured ones only reuse them.
    for (int i = 0; i < 3; ++i) list.Build(world, kSceneBenchWidth, kSceneBenchHeight);
    const long before = static_cast<long>(benchsupport::Allocations());
    long frames = 0;
    for (auto _ : state) {
        list.Build(world, kSceneBenchWidth, kSceneBenchHeight);
        benchmark::DoNotOptimize(list.instances().data());
        ++frames;
    }
    const long allocations = static_cast<long>(benchsupport::Allocations()) - before;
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
    auto runner = benchsupport::StartFullBar("nightcap-scene-render-bench");
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    benchsupport::HireEveryone();
    for (int i = 0; i < kSceneBenchWarmupFrames; ++i) {
        benchsupport::FillSeats();
        runner->StepFrame();
    }
    platform::World& world = runner->game().world();
    platform::SceneDrawList list;
    for (int i = 0; i < 3; ++i) list.Build(world, kSceneBenchWidth, kSceneBenchHeight);
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        benchsupport::FillSeats();
        runner->StepFrame();
        const long before = static_cast<long>(benchsupport::Allocations());
        state.ResumeTiming();
        list.Build(world, kSceneBenchWidth, kSceneBenchHeight);
        benchmark::DoNotOptimize(list.instances().data());
        state.PauseTiming();
        allocations += static_cast<long>(benchsupport::Allocations()) - before;
        ++frames;
        state.ResumeTiming();
    }
    // Growth of the reused buffers when more renderers than ever before are shown counts here too.
    state.counters["allocsPerFrame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["instances"] = static_cast<double>(list.instances().size());
}
BENCHMARK(BM_SceneDrawListFullBarInPlay)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
