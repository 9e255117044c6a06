// Framework hot paths: a messenger broadcast to a few listeners, Core's drain of queued calls, and the game's tweens
// (a frame's update of many, making and killing one through its handle, a query on a kept handle).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/Core.h"
#include "framework/GameWorld.h"
#include "framework/Messenger.h"
#include "platform/core/Log.h"
#include "platform/core/Tween.h"

namespace {

struct GoldListener {
    long long total = 0;
    void OnGold(int gold) { total += gold; }
};

// The messenger's table belongs to a game: the broadcast runs inside one, as the game's own do.
void BM_MessengerBroadcast(benchmark::State& state) {
    platform::Log::SetEcho(false);
    Framework::GameWorld game;
    const int listeners = static_cast<int>(state.range(0));
    std::vector<GoldListener> targets(static_cast<std::size_t>(listeners));
    for (auto& target : targets) {
        Messenger::AddListener("OWNED_GOLD_INFO", CallBackDelegate::Bind(&target, &GoldListener::OnGold));
    }
    int gold = 0;
    for (auto _ : state) {
        Messenger::Broadcast("OWNED_GOLD_INFO", ++gold);
    }
    benchmark::DoNotOptimize(targets.front().total);
    Messenger::ClearAllDelegate();
    state.SetItemsProcessed(state.iterations() * listeners);
}
BENCHMARK(BM_MessengerBroadcast)->Arg(1)->Arg(4)->Arg(16);

void BM_CoreDrain(benchmark::State& state) {
    platform::Log::SetEcho(false);
    Framework::GameWorld game;
    Framework::Core::instance();
    const int calls = static_cast<int>(state.range(0));
    long long ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i) Framework::Core::Invoke([&ran](const std::any&) { ++ran; });
        Framework::Core::Drain();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_CoreDrain)->Arg(1)->Arg(16)->Arg(256);

void BM_EmptyFrame(benchmark::State& state) {
    platform::Log::SetEcho(false);
    Framework::GameWorld game;
    Framework::Core::instance();
    for (auto _ : state) game.Step(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyFrame);

// Tweens looping forever, so every update advances all of them.
void BM_TweenUpdate(benchmark::State& state) {
    platform::Log::SetEcho(false);
    Framework::GameWorld game;
    const int count = static_cast<int>(state.range(0));
    std::vector<float> values(static_cast<std::size_t>(count));
    for (float& value : values) {
        platform::Tweens::To([&value] { return value; }, [&value](float v) { value = v; }, 1.0f, 0.75f)
            .SetEase(platform::Ease::OutQuad)
            .SetLoops(-1, platform::LoopType::Yoyo);
    }
    platform::TweenManager& tweens = platform::TweenManager::Current();
    for (auto _ : state) tweens.Update(1.0f / 60.0f);
    benchmark::DoNotOptimize(values.front());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenUpdate)->Arg(16)->Arg(256);

// The set-up chain and the kill of a tween, as the game's effects and panels do it.
void BM_TweenMakeAndKill(benchmark::State& state) {
    platform::Log::SetEcho(false);
    Framework::GameWorld game;
    float value = 0;
    for (auto _ : state) {
        platform::Tween tween =
            platform::Tweens::To([&value] { return value; }, [&value](float v) { value = v; }, 1.0f, 0.5f)
                .SetEase(platform::Ease::OutBack)
                .SetDelay(0.1f)
                .SetTarget(&value);
        tween.Kill();
        platform::TweenManager::Current().Update(0);
    }
    benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_TweenMakeAndKill);

// A handle kept by its owner and asked each frame.
void BM_TweenHandleQuery(benchmark::State& state) {
    platform::Log::SetEcho(false);
    Framework::GameWorld game;
    float value = 0;
    const platform::Tween tween =
        platform::Tweens::To([&value] { return value; }, [&value](float v) { value = v; }, 1.0f, 1.0f).SetLoops(-1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tween.IsPlaying());
        benchmark::DoNotOptimize(tween.Elapsed());
    }
}
BENCHMARK(BM_TweenHandleQuery);

}  // namespace
