// The run's counters, kept below the bar so its systems can count; the run report reads them.
#pragma once

#include <cstdint>

#include "framework/Singleton.h"

// What happened in the bar during the run; the bar's systems count here as things happen.
class RunStats : public Framework::Singleton<RunStats> {
public:
    std::int64_t guestsArrived = 0;
    std::int64_t guestsServed = 0;
    std::int64_t ordersCompleted = 0;
    std::int64_t goldCollected = 0;
    std::int64_t waitersHired = 0;
    std::int64_t cashiersHired = 0;
};
