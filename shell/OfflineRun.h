// The time away: at the start of a game from a save made a while ago, the bar first works through the time that
// passed (hired staff serve, guests come and pay, the player stands idle) behind the loading bar, and a dialog then
// tells what it earned.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"

// How much time away to run through, decided once the save is loaded.
struct OfflinePlan {
    double awaySeconds = 0;  // the time since the save (or --away's)
    double seconds = 0;      // what the bar runs through: 0 for none
    bool capped = false;     // the time away was longer than the cap
    std::string problem;     // why a time away could not be honoured (a save from the future); empty when fine
};

// What the time away brought, for the dialog and the report.
struct OfflineResult {
    double awaySeconds = 0;
    double seconds = 0;  // simulated
    double capSeconds = 0;
    bool capped = false;
    bool stoppedEarly = false;  // the bar came to rest before the time was up
    bool seatsClosedByGold = false;  // at the end some seat is closed by its full box
    std::int64_t guestsServed = 0;
    std::int64_t goldToPurse = 0;  // the purse's gain
    std::int64_t goldToBoxes = 0;  // the boxes' gain (less when cashiers emptied boxes filled before the save)
    std::int64_t goldInBoxes = 0;  // what lies in the boxes at the end
    std::int64_t gold() const { return goldToPurse + goldToBoxes; }
};

class OfflineRun {
public:
    // A shorter time away earns nothing: a quick restart is not an absence.
    static constexpr double kMinSeconds = 60;
    // Every simulated second the bar is asked whether it came to rest.
    static constexpr double kRestCheckSeconds = 1;
    // The loading bar moves in steps of this fraction.
    static constexpr double kProgressStep = 0.01;
    static constexpr std::int32_t kTitleId = 900008;
    static constexpr std::int32_t kOkId = 900006;
    static constexpr std::int32_t kTimeAwayId = 930003;
    static constexpr std::int32_t kGuestsServedId = 930004;
    static constexpr std::int32_t kGoldEarnedId = 930005;
    static constexpr std::int32_t kInBoxesId = 930006;
    static constexpr std::int32_t kHoursId = 930007;
    static constexpr std::int32_t kMinutesId = 930008;
    static constexpr std::int32_t kCappedId = 930009;
    static constexpr std::int32_t kRestBeforeId = 930010;
    static constexpr std::int32_t kRestAfterId = 930011;
    static constexpr std::int32_t kSecondsId = 930012;
    static constexpr std::int32_t kRestFullBoxesId = 930013;

    // `asked`: --away's seconds; `fromClock`: whether the wall clock counts without it (a window); `savedAt`: the
    // save's stamp; `now`: the wall clock; both UTC seconds. A stamp later than `now` (a save from the future, or a
    // clock put back) gives nothing and says so in `problem`. Otherwise the time since the save, or --away's, when
    // at least kMinSeconds, capped at `capHours`.
    static OfflinePlan Plan(std::optional<double> asked, bool fromClock, std::optional<std::int64_t> savedAt,
                            std::int64_t now, double capHours);

    // Before the first frame of the time away: the loading bar goes up, automatic saves wait.
    OfflineRun(OfflinePlan plan, double capHours, float step);
    OfflineRun(const OfflineRun&) = delete;
    OfflineRun& operator=(const OfflineRun&) = delete;

    // After each frame of the time away; true while there is more to run.
    bool AfterFrame();
    // Once it is over: gold in flight credited, the loading bar down, the dialog up, the result saved.
    void End();

    const OfflineResult& result() const { return result_; }
    // The seconds the world's clock ran ahead during the time away.
    double simulated() const { return static_cast<double>(frames_) * step_; }

    // The dialog's body: the format with the numbers in it, the language ids in its placeholders' order.
    struct Body {
        std::string format;
        std::vector<std::int32_t> ids;
    };
    static Body DialogBody(const OfflineResult& result);
    // The report's "offline" object.
    static platform::Json ReportJson(const OfflineResult& result);

private:
    // Gold in the boxes now (checkout, seats, and seats' piles waiting for their box).
    static std::int64_t GoldInBoxes();
    // Whether a seat's full box keeps it closed.
    static bool AnySeatBoxFull();

    OfflineResult result_;
    float step_;
    std::int64_t frames_ = 0;
    std::int64_t totalFrames_ = 0;
    std::int64_t checkEvery_ = 1;
    int shownPercent_ = 0;
    std::int64_t purseBefore_ = 0;
    std::int64_t boxesBefore_ = 0;
    std::int64_t servedBefore_ = 0;
    bool autoSave_ = true;
};
