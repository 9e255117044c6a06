// Watches a run frame by frame for the report: when each tutorial step finished, the first waiter was hired,
// every seat was unlocked and every upgrade reached its last level; and guests that stopped making progress.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Json.h"

class Guest;

class RunObserver {
public:
    // A guest whose state has not changed this long, while not seated, counts as stuck.
    static constexpr double kStuckSeconds = 120.0;

    // Once per frame, after the frame's updates; `now` is the simulated time.
    void Step(double now);

    // {"guide": {step: seconds|null}, "firstWaiterHired", "allSeatsUnlocked", "upgradesMaxed": {type: ..},
    //  "allUpgradesMaxed"}: null where not reached.
    platform::Json Milestones() const;
    // {"count": n, "ids": [...]}: every guest that was stuck at some time of the run, by id.
    platform::Json StuckGuests() const;

    const std::vector<std::int32_t>& stuckIds() const { return stuckIds_; }

private:
    struct Watch {
        std::int32_t id = -1;
        int state = -1;
        double since = 0;
        bool counted = false;
    };

    std::vector<std::pair<std::string, std::optional<double>>> guide_;  // in the record's order
    std::optional<double> firstWaiter_;
    std::optional<double> allSeats_;
    std::map<std::string, std::optional<double>> upgrades_;
    std::optional<double> allUpgrades_;
    std::map<const Guest*, Watch> guests_;
    std::vector<std::int32_t> stuckIds_;
};
