// One frame of the interface in the shipped game with every panel made and the upgrade panel open: the UI step
// (canvas scaler, layout, pointer dispatch with its hit test) and the tweens, with the heap allocations each frame
// makes. Once with the finger moving over the rows (a hit test every frame), once with nothing changing, and with
// the tips dialog over it, still and laid out again every frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "platform/scene/Input.h"
#include "platform/io/KeyValueStore.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/Transform.h"
#include "platform/core/Tween.h"
#include "platform/ui/UIRaycast.h"
#include "platform/ui/UISystem.h"
#include "platform/scene/World.h"
#include "shell/GameRunner.h"
#include "shell/UIProbe.h"
#include "ui/CommonTipsPanel.h"
#include "ui/UIPanelManager.h"

namespace {

std::atomic<long long> panelsBenchAllocations{0};

// Out of line: GCC 12 takes an inlined malloc / free pair behind operator new and delete for a mismatch.
[[gnu::noinline]] void* PanelsBenchAllocate(std::size_t size) {
    panelsBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void PanelsBenchRelease(void* p) { std::free(p); }

}  // namespace

// Every heap allocation of the process is counted, so a frame's share can be read around it.
void* operator new(std::size_t size) {
    if (void* p = PanelsBenchAllocate(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { PanelsBenchRelease(p); }
void operator delete(void* p, std::size_t) noexcept { PanelsBenchRelease(p); }

namespace {

std::string PanelsBenchResDir() {
    if (const char* env = std::getenv("NIGHTCAP_RES_DIR"); env != nullptr && *env != '\0') return env;
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "res").string();
}

// The game with the tutorial done, every panel made, the upgrade panel open and its pop-in over.
std::unique_ptr<GameRunner> PanelsBenchStart(const std::string& name) {
    LaunchOptions options;
    options.headless = true;
    options.resDir = PanelsBenchResDir();
    options.dataDir = (std::filesystem::temp_directory_path() / name).string();
    options.language = "en";
    // The same game every time, so that runs measure alike.
    options.seed = 1;
    std::filesystem::remove_all(options.dataDir);
    std::filesystem::create_directories(options.dataDir);
    if (auto store = platform::KeyValueStore::Open(options.dataDir);
        !store || !store->SetString("Guide", R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,)"
                                             R"("UnlockChair":2,"GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})")) {
        return nullptr;
    }
    options.Check();
    auto runner = std::make_unique<GameRunner>(options);
    if (!runner->Start().empty()) return nullptr;
    runner->StepFrame();
    UIPanelManager& panels = UIPanelManager::instance();
    panels.PushPanel(UIPanelLayer::Later, UIPanelType::LoadingPanel);
    panels.PopPanel(UIPanelLayer::Later);
    panels.PushPanel(UIPanelLayer::Front, UIPanelType::CommonTipsPanel,
                     CommonTipsPanelInfo(CommonTipsBgStyle::Style0, 900007, 930001, "{0}", -1, 900004, nullptr, nullptr));
    panels.PopPanel(UIPanelLayer::Front);
    panels.PushPanel(UIPanelLayer::Middle_0, UIPanelType::UpgradePanel);
    for (int i = 0; i < 60; ++i) runner->StepFrame();
    return runner;
}

// The interface's part of a frame.
void PanelsBenchFrame(platform::UISystem& ui, float dt) {
    platform::Input::BeginFrame();
    ui.Step();
    platform::TweenManager::Current().Update(dt);
}

void PanelsBenchReport(benchmark::State& state, long long allocations) {
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

// A finger held on the capacity row, moving a pixel each frame: the pointer is hit tested every frame.
void BM_PanelsFrameFingerOnRows(benchmark::State& state) {
    platform::Log::SetEcho(false);
    auto runner = PanelsBenchStart("nightcap-panels-bench-finger");
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    platform::UISystem& ui = platform::UISystem::Of(runner->game().world());
    const auto centre = UIProbe::ElementCentre("Middle_0/UpgradePanel/UpgradePlayer/Viewport/Content/PlayerCapacity/name", nullptr);
    if (!centre) {
        state.SkipWithError("the upgrade panel is not shown");
        return;
    }
    // The press: its frame starts as every frame does, then the finger goes down.
    platform::Input::BeginFrame();
    platform::Input::PointerDown(*centre);
    ui.Step();
    bool right = false;
    for (int i = 0; i < 10; ++i) PanelsBenchFrame(ui, runner->frameStep());
    const long long before = panelsBenchAllocations.load();
    for (auto _ : state) {
        right = !right;
        platform::Input::PointerMove({centre->x + (right ? 1.0f : 0.0f), centre->y});
        PanelsBenchFrame(ui, runner->frameStep());
    }
    PanelsBenchReport(state, panelsBenchAllocations.load() - before);
    platform::Input::PointerUp();
}
BENCHMARK(BM_PanelsFrameFingerOnRows)->Unit(benchmark::kMicrosecond);

// Nothing moves and nothing changes: what an idle interface costs each frame.
void BM_PanelsFrameIdle(benchmark::State& state) {
    platform::Log::SetEcho(false);
    auto runner = PanelsBenchStart("nightcap-panels-bench-idle");
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    platform::UISystem& ui = platform::UISystem::Of(runner->game().world());
    for (int i = 0; i < 10; ++i) PanelsBenchFrame(ui, runner->frameStep());
    const long long before = panelsBenchAllocations.load();
    for (auto _ : state) PanelsBenchFrame(ui, runner->frameStep());
    PanelsBenchReport(state, panelsBenchAllocations.load() - before);
}
BENCHMARK(BM_PanelsFrameIdle)->Unit(benchmark::kMicrosecond);

// The tips dialog open over the upgrade panel: still, and with its card a pixel wider or narrower every frame, so
// that its texts wrap again and its stack of title, body and buttons is laid out again each time.
void PanelsBenchTips(benchmark::State& state, bool relayout) {
    platform::Log::SetEcho(false);
    auto runner = PanelsBenchStart(relayout ? "nightcap-panels-bench-relayout" : "nightcap-panels-bench-tips");
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    UIPanelManager::instance().PushPanel(
        UIPanelLayer::Front, UIPanelType::CommonTipsPanel,
        CommonTipsPanelInfo(CommonTipsBgStyle::Style1, 900007, 930002, "{0}", 900005, 900003, nullptr, nullptr));
    for (int i = 0; i < 30; ++i) runner->StepFrame();
    platform::UISystem& ui = platform::UISystem::Of(runner->game().world());
    platform::Transform* card = UIProbe::Canvas()->Find("Front/CommonTipsPanel/content");
    auto* rect = card != nullptr ? card->gameObject().GetComponent<platform::RectTransform>() : nullptr;
    auto* stack = card != nullptr ? card->gameObject().GetComponent<platform::VerticalLayoutGroup>() : nullptr;
    if (rect == nullptr || stack == nullptr) {
        state.SkipWithError("no tips dialog");
        return;
    }
    const float width = rect->sizeDelta.x;
    for (int i = 0; i < 10; ++i) PanelsBenchFrame(ui, runner->frameStep());
    const long long before = panelsBenchAllocations.load();
    bool wide = false;
    for (auto _ : state) {
        wide = relayout && !wide;
        rect->sizeDelta.x = width + (wide ? 1.0f : 0.0f);
        PanelsBenchFrame(ui, runner->frameStep());
    }
    benchmark::DoNotOptimize(stack->GetPreferredSize(1));
    PanelsBenchReport(state, panelsBenchAllocations.load() - before);
}

void BM_PanelsFrameTipsIdle(benchmark::State& state) { PanelsBenchTips(state, false); }
BENCHMARK(BM_PanelsFrameTipsIdle)->Unit(benchmark::kMicrosecond);

void BM_PanelsFrameTipsRelayout(benchmark::State& state) { PanelsBenchTips(state, true); }
BENCHMARK(BM_PanelsFrameTipsRelayout)->Unit(benchmark::kMicrosecond);

}  // namespace
