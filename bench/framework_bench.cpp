// Framework hot paths: a messenger broadcast to a few listeners, and Core's drain of queued calls.
#include <benchmark/benchmark.h>

#include <memory>

#include "framework/Core.h"
#include "framework/GameWorld.h"
#include "framework/Messenger.h"
#include "platform/core/Log.h"

namespace {

struct GoldListener {
    long long total = 0;
    void OnGold(int gold) { total += gold; }
};

void BM_MessengerBroadcast(benchmark::State& state) {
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

}  // namespace
