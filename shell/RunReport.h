// The JSON summary of a run: counters the game keeps while it plays, the error lines, and the report itself.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/RunStats.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

// Keeps every error-level log line while it lives (from any thread).
class ErrorLogCollector {
public:
    ErrorLogCollector();
    ~ErrorLogCollector();
    ErrorLogCollector(const ErrorLogCollector&) = delete;
    ErrorLogCollector& operator=(const ErrorLogCollector&) = delete;

    std::vector<std::string> lines() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    platform::Log::ListenerId id_ = 0;
};

struct RunFacts {
    std::int64_t frames = 0;
    double simSeconds = 0;
    double wallSeconds = 0;
    // The random source's seed; facts put together by hand may leave it empty, and the report then omits it.
    std::optional<std::uint64_t> seed;
    std::int64_t gold = 0;
    std::string language;                            // the current language's name
    std::vector<std::pair<std::string, int>> guide;  // step key -> state, in record order
    std::map<std::string, int> unlocked;             // part tag -> unlocked items
    std::map<std::string, int> upgrades;             // upgrade type name -> level
    std::int64_t guestsArrived = 0;
    std::int64_t guestsServed = 0;
    std::int64_t ordersCompleted = 0;
    std::int64_t goldCollected = 0;
    std::int64_t waitersHired = 0;
    std::int64_t cashiersHired = 0;
    std::vector<std::string> errorLogs;
    // Layer name -> the panel names on its stack, bottom to top, for every layer; facts put together by hand may
    // leave it empty, and the report then omits it.
    std::vector<std::pair<std::string, std::vector<std::string>>> panels;
    // StateDigest of the live game; facts put together by hand may leave it empty, and the report then omits it.
    std::string stateHash;
    // From the run's observer (RunObserver); null when nobody watched, and the report then omits them.
    platform::Json milestones;
    platform::Json stuckGuests;
    // What the time away brought (OfflineRun::ReportJson); null when nobody ran the game, and the report then
    // omits it.
    platform::Json offline;
};

// Reads the live game: gold, the guide's states, the run counters, the panel stacks and the state digest. Call before the world is
// torn down.
RunFacts CollectRunFacts(std::int64_t frames, double simSeconds, double wallSeconds, std::vector<std::string> errorLogs);

// The report object: frames, simSeconds, wallSeconds, seed (when the facts carry it), gold, language, guide, unlocked, upgrades, the counters,
// errorLogs, then panels, stateHash, milestones, stuckGuests and offline when the facts carry them.
platform::Json RunReportJson(const RunFacts& facts);
