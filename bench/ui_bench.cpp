// The UI of a full screen: about 200 graphics in four scroll lists of laid-out rows and a HUD of buttons. One frame
// of the world with the UI step (scalers, layout, hit testing, pointer dispatch) idle, dragging a list, tapping
// buttons and changing a label; hit tests alone. Allocations per frame are counted by a counting operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "framework/GameWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/core/Log.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRaycast.h"
#include "platform/ui/Image.h"
#include "platform/scene/World.h"

namespace {
std::atomic<long long> g_uiBenchAllocations{0};
}  // namespace

// The counting operator new hands out malloc's memory, so its delete frees it; GCC cannot see they pair up once
// they are inlined into the standard containers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_uiBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using platform::GameObject;
using platform::RectTransform;
using platform::Vector2;

constexpr int kLists = 4;
constexpr int kRows = 12;
constexpr int kHudButtons = 52;

struct UIBenchScene {
    Framework::GameWorld game;
    std::vector<platform::ScrollRect*> lists;
    std::vector<platform::Button*> hud;
    platform::Text* gold = nullptr;
    int clicks = 0;

    platform::World& world() { return game.world(); }

    RectTransform& Rect(const std::string& name, GameObject& parent, Vector2 at, Vector2 size) {
        GameObject& g = world().CreateGameObject(name, &parent.transform());
        g.transform().SetLocalPosition({at.x, at.y, 0});
        RectTransform& r = g.AddComponent<RectTransform>();
        r.sizeDelta = size;
        return r;
    }

    UIBenchScene() {
        platform::Log::SetEcho(false);
        GameObject& canvas = world().CreateGameObject("Canvas");
        canvas.AddComponent<platform::Canvas>();
        for (int l = 0; l < kLists; ++l) {
            RectTransform& view = Rect("List" + std::to_string(l), canvas, {20.0f + 260 * l, 600}, {250, 800});
            view.gameObject().AddComponent<platform::Image>();
            view.gameObject().AddComponent<platform::RectMask>();
            RectTransform& content = Rect("Content", view.gameObject(), {0, 0}, {250, 0});
            content.pivot = {0, 1};
            content.SetAnchors({0, 1}, {1, 1});
            content.SetAnchoredPosition({0, 0});
            content.sizeDelta = {0, 0};
            auto& layout = content.gameObject().AddComponent<platform::VerticalLayoutGroup>();
            layout.spacing = 8;
            layout.childControlWidth = true;
            layout.childForceExpandHeight = false;
            content.gameObject().AddComponent<platform::ContentSizeFitter>().verticalFit =
                platform::ContentSizeFitter::FitMode::PreferredSize;
            auto& scroll = view.gameObject().AddComponent<platform::ScrollRect>();
            scroll.content = &content;
            lists.push_back(&scroll);
            for (int r = 0; r < kRows; ++r) {
                RectTransform& row = Rect("Row" + std::to_string(r), content.gameObject(), {0, 0}, {250, 100});
                row.gameObject().AddComponent<platform::Image>().sprite = "Ui/row";
                row.gameObject().AddComponent<platform::Button>().onClick.AddListener([this] { ++clicks; });
                RectTransform& label = Rect("Label", row.gameObject(), {10, 10}, {150, 80});
                auto& text = label.gameObject().AddComponent<platform::Text>();
                text.text = "Upgrade " + std::to_string(r);
                text.fontSize = 28;
                text.raycastTarget = false;
                Rect("Icon", row.gameObject(), {170, 10}, {70, 70}).gameObject().AddComponent<platform::Image>().sprite =
                    "Ui/icon";
            }
        }
        for (int b = 0; b < kHudButtons; ++b) {
            RectTransform& r = Rect("Hud" + std::to_string(b), canvas, {20.0f + 80 * (b % 13), 100.0f + 100 * (b / 13)},
                                    {70, 70});
            r.gameObject().AddComponent<platform::Image>();
            auto& button = r.gameObject().AddComponent<platform::Button>();
            button.onClick.AddListener([this] { ++clicks; });
            hud.push_back(&button);
        }
        RectTransform& goldRect = Rect("Gold", canvas, {20, 1800}, {400, 60});
        gold = &goldRect.gameObject().AddComponent<platform::Text>();
        gold->text = "0";
        gold->fontSize = 40;
        for (int i = 0; i < 3; ++i) Step();
    }

    void Step() { game.Step(1.0f / 60.0f); }
    void StepWith(void (*feed)(Vector2), Vector2 p) {
        world().RunOnce(platform::FramePhase::PollInput, [feed, p] { feed(p); });
        Step();
    }
};

void ReportAllocations(benchmark::State& state, long long before) {
    const long long frames = std::max<long long>(1, state.iterations());
    state.counters["allocs/frame"] =
        static_cast<double>(g_uiBenchAllocations.load(std::memory_order_relaxed) - before) / static_cast<double>(frames);
}

void BM_UIFrameIdle(benchmark::State& state) {
    UIBenchScene scene;
    const long long before = g_uiBenchAllocations.load();
    for (auto _ : state) scene.Step();
    ReportAllocations(state, before);
}
BENCHMARK(BM_UIFrameIdle);

// A finger held on the first list, moving up and down by 30 px every frame: the list scrolls each frame.
void BM_UIFrameDragList(benchmark::State& state) {
    UIBenchScene scene;
    scene.StepWith([](Vector2 p) { platform::Input::PointerDown(p); }, {100, 1000});
    scene.StepWith([](Vector2 p) { platform::Input::PointerMove(p); }, {100, 1040});
    // The moves go through the backend's feed, which the drag reads in the UI step; no per-frame closure.
    scene.world().AddPhaseHook(platform::FramePhase::PollInput, [] {
        const platform::Vector3 p = platform::Input::mousePosition();
        platform::Input::PointerMove({p.x, p.y > 1040 ? 1010.0f : 1070.0f});
    });
    for (int i = 0; i < 3; ++i) scene.Step();
    const long long before = g_uiBenchAllocations.load();
    for (auto _ : state) scene.Step();
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(scene.lists.front()->verticalNormalizedPosition());
}
BENCHMARK(BM_UIFrameDragList);

// Every other frame a press, the others a release, on the HUD buttons in turn: a click every two frames.
void BM_UIFrameTaps(benchmark::State& state) {
    UIBenchScene scene;
    int frame = 0;
    scene.world().AddPhaseHook(platform::FramePhase::PollInput, [&frame] {
        const int button = (frame / 2) % kHudButtons;
        if (frame % 2 == 0) {
            platform::Input::PointerDown({55.0f + 80 * (button % 13), 135.0f + 100 * (button / 13)});
        } else {
            platform::Input::PointerUp();
        }
        ++frame;
    });
    for (int i = 0; i < 4; ++i) scene.Step();
    const long long before = g_uiBenchAllocations.load();
    for (auto _ : state) scene.Step();
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(scene.clicks);
}
BENCHMARK(BM_UIFrameTaps);

// The gold label counts up every frame (a short text: no allocation for the string itself).
void BM_UIFrameLabelChanges(benchmark::State& state) {
    UIBenchScene scene;
    int gold = 0;
    char digits[16];
    const long long before = g_uiBenchAllocations.load();
    for (auto _ : state) {
        const int n = std::snprintf(digits, sizeof digits, "%d", ++gold);
        scene.gold->text.assign(digits, static_cast<std::size_t>(n));
        scene.Step();
        benchmark::DoNotOptimize(scene.gold->mesh().size());
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_UIFrameLabelChanges);

// Hit tests alone over a grid of 64 points across the screen.
void BM_UIRaycastGrid(benchmark::State& state) {
    UIBenchScene scene;
    long long hits = 0;
    const long long before = g_uiBenchAllocations.load();
    for (auto _ : state) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) hits += platform::IsPointerOverUI({67.5f + 135 * x, 120 + 240.0f * y}) ? 1 : 0;
        }
    }
    ReportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * 64);
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_UIRaycastGrid);

}  // namespace
