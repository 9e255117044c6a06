// Watches a run frame by frame for the report: when each tutorial step finished, the first waiter was hired,
// every seat was unlocked and every upgrade reached its last level; and guests that stopped making progress.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/DataManager.h"
#include "platform/core/Json.h"


class RunObserver {
public:
    // A guest whose state has not changed this long, while not seated, counts as stuck.
    static constexpr double kStuckSeconds = 120.0;
    static constexpr double kGuestLookInterval = 0.5;

    // Once per frame, after the frame's updates; `now` is the simulated time.
    void Step(double now);

    // {"guide": {step: seconds|null}, "firstWaiterHired", "allSeatsUnlocked", "upgradesMaxed": {type: ..},
    //  "allUpgradesMaxed"}: null where not reached.
    platform::Json Milestones() const;
    // {"count": n, "ids": [...]}: every guest that was stuck at some time of the run, by id.
    platform::Json StuckGuests() const;

private:
    std::vector<std::pair<std::string, std::optional<double>>> guide_;  // in the record's order
    std::optional<double> firstWaiter_;
    std::optional<double> allSeats_;
    std::vector<std::pair<UpgradeType, std::optional<double>>> upgrades_;
    std::optional<double> allUpgrades_;
    double nextGuestLook_ = 0;
    std::vector<std::int32_t> stuckIds_;
};
