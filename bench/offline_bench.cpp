// The time away run through a built-up bar: every seat unlocked and busy, every waiter and cashier hired at their
// last levels, the player idle. With every box in a cashier's reach the seats never close, so the bar does not come
// to rest and the whole time is simulated: the worst case of the start after a long absence.
#include <benchmark/benchmark.h>

#include <memory>

#include "bar/GuestManager.h"
#include "platform/core/Log.h"
#include "shell/GameRunner.h"
#include "shell/OfflineRun.h"
#include "support/FullBar.h"

namespace {

void BM_OfflineHours(benchmark::State& state) {
    platform::Log::SetEcho(false);
    auto runner = benchsupport::StartFullBar("nightcap-offline-bench");
    if (runner == nullptr) {
        state.SkipWithError("the run did not start");
        return;
    }
    benchsupport::HireEveryone();
    benchsupport::FillSeats();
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
BENCHMARK(BM_OfflineHours)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
