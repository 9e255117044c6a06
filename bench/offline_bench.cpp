// The time away run through a built-up bar: every seat unlocked and busy, every waiter and cashier hired at their
// last levels, the player idle. The cashiers do not reach the seats' boxes, which fill and close their seats, so
// that bar comes to rest within minutes (BM_OfflineHours). BM_OfflineHoursBusy is the worst case: a hand outside
// the game empties the full seat boxes every second, so the bar never rests and the whole time is simulated.
#include <benchmark/benchmark.h>

#include <memory>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "platform/scene/World.h"
#include "service/GoldBox.h"
#include "service/UnlockModel.h"

#include "bar/GuestManager.h"
#include "platform/core/Log.h"
#include "shell/GameRunner.h"
#include "shell/OfflineRun.h"
#include "support/FullBar.h"

namespace {

// Every full seat box emptied, as a player walking round would.
void OfflineBenchEmptyFullBoxes() {
    Bar& bar = *BarManager::instance().bar();
    for (WineSeat* seat : bar.wineSeats)
        if (seat->goldBox != nullptr && seat->goldBox->IsFull()) seat->goldBox->TakeOutAllGold();
    for (DanceSeat* seat : bar.danceSeats)
        if (seat->goldBox != nullptr && seat->goldBox->IsFull()) seat->goldBox->TakeOutAllGold();
}

void OfflineBench(benchmark::State& state, bool busy) {
    platform::Log::SetEcho(false);
    auto runner = benchsupport::StartFullBar("nightcap-offline-bench");
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    benchsupport::HireEveryone();
    benchsupport::FillSeats();
    if (busy) {
        runner->game().world().AddPhaseHook(platform::FramePhase::LateFrame, [frame = 0]() mutable {
            if (++frame % 60 == 0) OfflineBenchEmptyFullBoxes();
        });
    }
    const double hours = static_cast<double>(state.range(0));
    OfflinePlan plan;
    plan.awaySeconds = hours * 3600;
    plan.seconds = plan.awaySeconds;
    double simulated = 0, served = 0, gold = 0, early = 0;
    for (auto _ : state) {
        const OfflineResult& result = runner->RunAway(plan);
        simulated += result.seconds;
        served += static_cast<double>(result.guestsServed);
        gold += static_cast<double>(result.gold());
        early += result.stoppedEarly ? 1 : 0;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["simSeconds"] = simulated / n;
    state.counters["guestsServed"] = served / n;
    state.counters["gold"] = gold / n;
    state.counters["stoppedEarly"] = early / n;
    state.counters["guestsInside"] = static_cast<double>(GuestManager::instance().guests.size());
}
void BM_OfflineHours(benchmark::State& state) { OfflineBench(state, false); }
BENCHMARK(BM_OfflineHours)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OfflineHoursBusy(benchmark::State& state) { OfflineBench(state, true); }
BENCHMARK(BM_OfflineHoursBusy)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
