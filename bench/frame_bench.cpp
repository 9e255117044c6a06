// A whole drawn frame of the full bar with the upgrade panel open, through the real renderer on an offscreen GL
// context (Mesa's llvmpipe here): the renderer's own CPU time (scene walk, instance buffers, UI batches and the GL
// calls that queue them), the frame finished by the rasteriser, draw calls, and allocations per frame.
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
#include "framework/UIPanelManager.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/backend/sdl/FrameRenderer.h"
#include "platform/backend/sdl/GlWindow.h"
#include "service/DanceSystem.h"
#include "service/WineSystem.h"
#include "shell/GameRunner.h"

namespace {

std::atomic<long> frameBenchAllocations{0};

[[gnu::noinline]] void* FrameBenchAllocate(std::size_t size) {
    frameBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void FrameBenchRelease(void* p) { std::free(p); }

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = FrameBenchAllocate(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { FrameBenchRelease(p); }
void operator delete(void* p, std::size_t) noexcept { FrameBenchRelease(p); }

namespace {

constexpr int kFrameBenchWidth = 540, kFrameBenchHeight = 960;

std::string FrameBenchResDir() {
    if (const char* env = std::getenv("NIGHTCAP_RES_DIR"); env != nullptr && *env != '\0') return env;
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "res").string();
}

std::string FrameBenchPart(int count) {
    std::string text = "{";
    for (int id = 1; id <= count; ++id) {
        if (id > 1) text += ",";
        text += "\"" + std::to_string(id) + "\":{\"id\":" + std::to_string(id) + ",\"isUnlock\":true}";
    }
    return text + "}";
}

std::unique_ptr<GameRunner> FrameBenchFullBar() {
    LaunchOptions options;
    options.headless = true;
    options.resDir = FrameBenchResDir();
    options.dataDir = (std::filesystem::temp_directory_path() / "nightcap-frame-bench").string();
    options.language = "en";
    options.seed = 7;
    options.width = kFrameBenchWidth;
    options.height = kFrameBenchHeight;
    options.sizeGiven = true;
    std::filesystem::remove_all(options.dataDir);
    std::filesystem::create_directories(options.dataDir);
    {
        auto store = platform::KeyValueStore::Open(options.dataDir);
        store->SetString("Guide",
                         R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,)"
                         R"("UpgradePlayer":2,"UpgradeWorker":2})");
        store->SetString("WINE_SEAT", FrameBenchPart(51));
        store->SetString("DANCE_SEAT", FrameBenchPart(50));
        store->SetString("WINE", FrameBenchPart(3));
        store->SetString("PLOT", FrameBenchPart(5));
    }
    options.Check();
    auto runner = std::make_unique<GameRunner>(options);
    if (!runner->Start().empty()) return nullptr;
    runner->StepFrame();
    WineSystem& wines = *BarManager::instance().wineSystem();
    DanceSystem& dance = *BarManager::instance().danceSystem();
    PlayerDataManager::instance().ChangeCurrency(CurrencyType::Gold, 100000000);
    for (UpgradeType type : {UpgradeType::WaiterCount, UpgradeType::WaiterCapacity, UpgradeType::CashierCount}) {
        for (int i = 0; i < 40 && !wines.GetUpgradeInfo(type)->upgradeData.isMax; ++i) wines.UpgradePart(type);
    }
    // Two minutes of play, the seats kept full, then the upgrade panel over it.
    for (int i = 0; i < 120 * 60; ++i) {
        while (wines.seatPart().IsHasFreeSeat() || dance.seatPart().IsHasFreeSeat()) {
            if (GuestManager::instance().AddGuest() == nullptr) break;
        }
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
};

FrameBenchScene FrameBenchOpen() {
    FrameBenchScene scene;
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver == nullptr || *driver == '\0') {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    scene.runner = FrameBenchFullBar();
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
    return scene;
}

// The renderer's CPU side: Render queues the frame; glFinish (outside the timing) lets the rasteriser catch up so
// the next frame's calls do not wait on it.
void BM_FrameRendererCpu(benchmark::State& state) {
    platform::Log::SetEcho(false);
    FrameBenchScene scene = FrameBenchOpen();
    if (!scene.error.empty() || !scene.renderer) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    platform::World& world = scene.runner->game().world();
    for (int i = 0; i < 5; ++i) {
        scene.renderer->Render(world, kFrameBenchWidth, kFrameBenchHeight);
        glFinish();
    }
    long frames = 0;
    long allocations = 0;
    for (auto _ : state) {
        const long before = frameBenchAllocations.load();
        const auto start = std::chrono::steady_clock::now();
        scene.renderer->Render(world, kFrameBenchWidth, kFrameBenchHeight);
        const auto end = std::chrono::steady_clock::now();
        allocations += frameBenchAllocations.load() - before;
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        ++frames;
    }
    state.counters["drawCalls"] = scene.renderer->stats().drawCalls;
    state.counters["triangles"] = scene.renderer->stats().triangles;
    state.counters["allocsPerFrame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_FrameRendererCpu)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The frame as the rasteriser finishes it at 540 x 960: what a window on llvmpipe can show per second.
void BM_FrameRasterised(benchmark::State& state) {
    platform::Log::SetEcho(false);
    FrameBenchScene scene = FrameBenchOpen();
    if (!scene.error.empty() || !scene.renderer) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    platform::World& world = scene.runner->game().world();
    for (auto _ : state) {
        scene.renderer->Render(world, kFrameBenchWidth, kFrameBenchHeight);
        glFinish();
    }
    state.counters["drawCalls"] = scene.renderer->stats().drawCalls;
}
BENCHMARK(BM_FrameRasterised)->Unit(benchmark::kMillisecond);

}  // namespace
