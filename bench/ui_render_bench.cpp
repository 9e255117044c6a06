// The CPU side of drawing the interface: the frame's quads and batches (UIDrawList) with the vertex copy an upload
// makes, on the full bar (every seat unlocked and busy, labels over the switches, icons over the guests) with the
// upgrade panel open, at the reference size. Once with the world still, once with the bar playing between frames
// (only the drawing timed); the heap allocations per frame are counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bar/GuestManager.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/render/UIDrawList.h"
#include "platform/scene/World.h"
#include "service/DanceSystem.h"
#include "service/WineSystem.h"
#include "bar/BarManager.h"
#include "shell/GameRunner.h"
#include "ui/UIPanelManager.h"

#include "support/CountingAllocator.h"
#include "support/FullBar.h"

namespace {

constexpr int kUiRenderBenchWidth = 1080;
constexpr int kUiRenderBenchHeight = 1920;

// The whole bar open and full of guests, the upgrade panel open and its pop-in over.
std::unique_ptr<GameRunner> UIRenderBenchStart(const std::string& name) {
    auto runner = benchsupport::StartFullBar(name);
    if (runner == nullptr) return nullptr;
    for (int frame = 0; frame < 600; ++frame) {
        benchsupport::FillSeats();
        runner->StepFrame();
    }
    UIPanelManager::instance().PushPanel(UIPanelLayer::Middle_0, UIPanelType::UpgradePanel);
    for (int i = 0; i < 60; ++i) runner->StepFrame();
    return runner;
}

// The list, then the copy of its vertices an upload makes.
void UIRenderBenchDraw(platform::UIDrawList& list, platform::World& world, std::vector<platform::UIDrawVertex>& upload) {
    list.Build(world, kUiRenderBenchWidth, kUiRenderBenchHeight);
    const auto& vertices = list.vertices();
    if (upload.size() < vertices.size()) upload.resize(vertices.size() * 2);
    std::memcpy(upload.data(), vertices.data(), vertices.size() * sizeof(platform::UIDrawVertex));
    benchmark::DoNotOptimize(upload.data());
}

void UIRenderBenchReport(benchmark::State& state, const platform::UIDrawList& list, long long allocations) {
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["quads"] = static_cast<double>(list.quadCount());
    state.counters["batches"] = static_cast<double>(list.batches().size());
}

void BM_UiDrawListUpgradePanelStill(benchmark::State& state) {
    platform::Log::SetEcho(false);
    auto runner = UIRenderBenchStart("nightcap-ui-render-bench-still");
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    platform::World& world = runner->game().world();
    platform::UIDrawList list;
    std::vector<platform::UIDrawVertex> upload;
    for (int i = 0; i < 10; ++i) UIRenderBenchDraw(list, world, upload);
    const long long before = static_cast<long long>(benchsupport::Allocations());
    for (auto _ : state) UIRenderBenchDraw(list, world, upload);
    UIRenderBenchReport(state, list, static_cast<long long>(benchsupport::Allocations()) - before);
}
BENCHMARK(BM_UiDrawListUpgradePanelStill)->Unit(benchmark::kMicrosecond);

// The bar plays a frame between draws; only the draw is timed, and only its allocations counted.
void BM_UiDrawListUpgradePanelPlaying(benchmark::State& state) {
    platform::Log::SetEcho(false);
    auto runner = UIRenderBenchStart("nightcap-ui-render-bench-playing");
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    platform::World& world = runner->game().world();
    platform::UIDrawList list;
    std::vector<platform::UIDrawVertex> upload;
    for (int i = 0; i < 30; ++i) {
        runner->StepFrame();
        UIRenderBenchDraw(list, world, upload);
    }
    long long allocations = 0;
    for (auto _ : state) {
        runner->StepFrame();
        const long long before = static_cast<long long>(benchsupport::Allocations());
        const auto start = std::chrono::steady_clock::now();
        UIRenderBenchDraw(list, world, upload);
        const auto end = std::chrono::steady_clock::now();
        allocations += static_cast<long long>(benchsupport::Allocations()) - before;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    UIRenderBenchReport(state, list, allocations);
}
BENCHMARK(BM_UiDrawListUpgradePanelPlaying)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(2.0);

}  // namespace
