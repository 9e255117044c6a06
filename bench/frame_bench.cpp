// A whole drawn frame of the full bar with the upgrade panel open, through the real renderer on an offscreen GL
// context (Mesa's llvmpipe here): the renderer's own CPU time (scene walk, instance buffers, UI batches and the GL
// calls that queue them), the frame finished by the rasteriser, draw calls, and allocations per frame; at each
// quality level (0 low, 1 medium, 2 high) and at the window's 540 x 960 and a phone's 1080 x 1920. The
// rasteriser's threads are LP_NUM_THREADS's.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "bar/BarManager.h"
#include "bar/GuestManager.h"
#include "data/PlayerDataManager.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/scene/World.h"
#include "platform/backend/sdl/FrameRenderer.h"
#include "platform/backend/sdl/GlWindow.h"
#include "platform/render/RenderQuality.h"
#include "service/DanceSystem.h"
#include "service/WineSystem.h"
#include "shell/GameRunner.h"
#include "ui/UIPanelManager.h"

#include "support/CountingAllocator.h"
#include "support/FullBar.h"

namespace {

constexpr int kFrameBenchWidth = 540, kFrameBenchHeight = 960;

std::unique_ptr<GameRunner> FrameBenchFullBar(int width, int height) {
    auto runner = benchsupport::StartFullBar("nightcap-frame-bench", 50, [width, height](LaunchOptions& options) {
        options.width = width;
        options.height = height;
        options.sizeGiven = true;
    });
    if (runner == nullptr) return nullptr;
    benchsupport::HireEveryone();
    // Two minutes of play, the seats kept full, then the upgrade panel over it.
    for (int i = 0; i < 120 * 60; ++i) {
        benchsupport::FillSeats();
        runner->StepFrame();
    }
    UIPanelManager::instance().PushPanel(UIPanelLayer::Middle_0, UIPanelType::UpgradePanel);
    for (int i = 0; i < 60; ++i) runner->StepFrame();
    return runner;
}

struct FrameBenchScene {
    std::unique_ptr<GameRunner> runner;
    std::unique_ptr<platform::sdl::GlWindow> window;
    std::unique_ptr<platform::sdl::FrameRenderer> renderer;
    std::string error;
    int width = kFrameBenchWidth;
    int height = kFrameBenchHeight;
};

// The benchmark's arguments: the level, then the frame's width (its height is 16:9 of it).
FrameBenchScene FrameBenchOpen(const benchmark::State& state) {
    FrameBenchScene scene;
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver == nullptr || *driver == '\0') {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    const auto quality = static_cast<platform::RenderQuality>(state.range(0));
    scene.width = static_cast<int>(state.range(1));
    scene.height = scene.width * 16 / 9;
    scene.runner = FrameBenchFullBar(scene.width, scene.height);
    if (!scene.runner) {
        scene.error = "the game did not start";
        return scene;
    }
    scene.window = platform::sdl::GlWindow::Create(
        {.width = kFrameBenchWidth, .height = kFrameBenchHeight, .shown = false, .resizable = false, .vsync = false},
        &scene.error);
    if (!scene.window) return scene;
    scene.renderer = std::make_unique<platform::sdl::FrameRenderer>();
    scene.error = scene.renderer->Init();
    scene.renderer->SetQuality(quality);
    return scene;
}

// The renderer's CPU side: Render queues the frame; glFinish (outside the timing) lets the rasteriser catch up so
// the next frame's calls do not wait on it.
void BM_FrameRendererCpu(benchmark::State& state) {
    platform::Log::SetEcho(false);
    FrameBenchScene scene = FrameBenchOpen(state);
    if (!scene.error.empty() || !scene.renderer) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    platform::World& world = scene.runner->game().world();
    for (int i = 0; i < 5; ++i) {
        scene.renderer->Render(world, scene.width, scene.height);
        glFinish();
    }
    long frames = 0;
    long allocations = 0;
    for (auto _ : state) {
        const long before = static_cast<long>(benchsupport::Allocations());
        const auto start = std::chrono::steady_clock::now();
        scene.renderer->Render(world, scene.width, scene.height);
        const auto end = std::chrono::steady_clock::now();
        allocations += static_cast<long>(benchsupport::Allocations()) - before;
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        ++frames;
    }
    state.counters["drawCalls"] = scene.renderer->stats().drawCalls;
    state.counters["triangles"] = scene.renderer->stats().triangles;
    state.counters["allocsPerFrame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
void FrameBenchLevels(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"quality", "width"});
    for (int width : {kFrameBenchWidth, 2 * kFrameBenchWidth}) {
        for (int quality = 0; quality <= 2; ++quality) bench->Args({quality, width});
    }
}

BENCHMARK(BM_FrameRendererCpu)->Unit(benchmark::kMicrosecond)->UseManualTime()->Apply(FrameBenchLevels);

// The frame as the rasteriser finishes it: what a window on llvmpipe can show per second.
void BM_FrameRasterised(benchmark::State& state) {
    platform::Log::SetEcho(false);
    FrameBenchScene scene = FrameBenchOpen(state);
    if (!scene.error.empty() || !scene.renderer) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    platform::World& world = scene.runner->game().world();
    for (auto _ : state) {
        scene.renderer->Render(world, scene.width, scene.height);
        glFinish();
    }
    state.counters["drawCalls"] = scene.renderer->stats().drawCalls;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameRasterised)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(FrameBenchLevels);

}  // namespace
