// The plan of the time away (how long the bar works through, from the save's stamp, the wall clock and --away) and
// the dialog's body built from a result.
#include "shell/OfflineRun.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kOfflinePlanNow = 1'800'000'000;

struct OfflinePlanCase {
    const char* name;
    std::optional<double> asked;
    bool fromClock;
    std::optional<std::int64_t> savedAt;
    double capHours;
    double seconds;     // what the bar runs through
    bool capped;
    bool problem;
};

class OfflinePlanTable : public testing::TestWithParam<OfflinePlanCase> {};

TEST_P(OfflinePlanTable, RunsWhatTheSaveAndTheClockOwe) {
    const OfflinePlanCase& c = GetParam();
    const OfflinePlan plan = OfflineRun::Plan(c.asked, c.fromClock, c.savedAt, kOfflinePlanNow, c.capHours);
    EXPECT_DOUBLE_EQ(plan.seconds, c.seconds);
    EXPECT_EQ(plan.capped, c.capped);
    EXPECT_EQ(!plan.problem.empty(), c.problem) << plan.problem;
    if (c.problem) {
        EXPECT_NE(plan.problem.find("from the future"), std::string::npos) << plan.problem;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfflinePlanTable,
    testing::Values(
        OfflinePlanCase{"WindowAnHourAfterTheSave", std::nullopt, true, kOfflinePlanNow - 3600, 8, 3600, false, false},
        OfflinePlanCase{"WindowAMinuteAfter", std::nullopt, true, kOfflinePlanNow - 60, 8, 60, false, false},
        OfflinePlanCase{"WindowUnderAMinute", std::nullopt, true, kOfflinePlanNow - 59, 8, 0, false, false},
        OfflinePlanCase{"WindowADayAfterIsCappedAtEightHours", std::nullopt, true, kOfflinePlanNow - 86400, 8, 8 * 3600, true, false},
        OfflinePlanCase{"WindowOnAnOldSaveWithoutStamp", std::nullopt, true, std::nullopt, 8, 0, false, false},
        OfflinePlanCase{"HeadlessWithoutAwayRunsNone", std::nullopt, false, kOfflinePlanNow - 3600, 8, 0, false, false},
        OfflinePlanCase{"AwayHeadless", 600.0, false, std::nullopt, 8, 600, false, false},
        OfflinePlanCase{"AwayOverTheClocksGap", 600.0, true, kOfflinePlanNow - 3600, 8, 600, false, false},
        OfflinePlanCase{"AwayMoreThanEightHours", 8 * 3600 + 1.0, false, kOfflinePlanNow - 10, 8, 8 * 3600, true, false},
        OfflinePlanCase{"AwayExactlyTheCap", 8 * 3600.0, false, std::nullopt, 8, 8 * 3600, false, false},
        OfflinePlanCase{"AwayUnderAMinute", 30.0, false, std::nullopt, 8, 0, false, false},
        OfflinePlanCase{"AnotherCap", 7200.0, false, std::nullopt, 0.5, 1800, true, false},
        OfflinePlanCase{"CapZeroTurnsItOff", 7200.0, false, std::nullopt, 0, 0, true, false},
        OfflinePlanCase{"StampInTheFuture", 3600.0, false, kOfflinePlanNow + 1, 8, 0, false, true},
        OfflinePlanCase{"ClockPutBackInAWindow", std::nullopt, true, kOfflinePlanNow + 7200, 8, 0, false, true}),
    [](const testing::TestParamInfo<OfflinePlanCase>& info) { return std::string(info.param.name); });

// The body as the dialog's text shows it once the ids are filled in.
std::string OfflineFilled(const OfflineRun::Body& body, const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < body.format.size(); ++i) {
        if (body.format[i] != '{') {
            out += body.format[i];
            continue;
        }
        const std::size_t close = body.format.find('}', i);
        const std::size_t index = std::stoul(body.format.substr(i + 1, close - i - 1));
        const std::int32_t id = body.ids.at(index);
        const auto known = [&](std::int32_t want, std::size_t at) { return id == want ? texts.at(at) : std::string(); };
        out += known(OfflineRun::kTimeAwayId, 0) + known(OfflineRun::kGuestsServedId, 1) +
               known(OfflineRun::kGoldEarnedId, 2) + known(OfflineRun::kInBoxesId, 3) +
               known(OfflineRun::kHoursId, 4) + known(OfflineRun::kMinutesId, 5) + known(OfflineRun::kCappedId, 6) +
               known(OfflineRun::kRestBeforeId, 7) + known(OfflineRun::kRestAfterId, 8) +
               known(OfflineRun::kSecondsId, 9) + known(OfflineRun::kRestFullBoxesId, 10);
        i = close;
    }
    return out;
}

const std::vector<std::string> kOfflineTexts{"Away ", "Served ", "Gold ", "Boxes ", "h ", "m", "Cap ", "Rest ", ".", "s", ": boxes full."};

TEST(OfflineDialogBody, NamesTheTimeTheGuestsAndTheGold) {
    OfflineResult result;
    result.awaySeconds = 2 * 3600 + 5 * 60 + 30;
    result.seconds = result.awaySeconds;
    result.guestsServed = 57;
    result.goldToPurse = 900;
    result.goldToBoxes = 330;
    result.goldInBoxes = 340;
    EXPECT_EQ(OfflineFilled(OfflineRun::DialogBody(result), kOfflineTexts), "Away 2h 5m\nServed 57\nGold 1230\nBoxes 340");
}

TEST(OfflineDialogBody, SaysWhenTheCapOrTheRestCutItShort) {
    OfflineResult result;
    result.awaySeconds = 30 * 3600;
    result.capSeconds = 8 * 3600;
    result.capped = true;
    result.seconds = 45;
    result.stoppedEarly = true;
    EXPECT_EQ(OfflineFilled(OfflineRun::DialogBody(result), kOfflineTexts),
              "Away 30h \nServed 0\nGold 0\nBoxes 0\nCap 8h \nRest 45s.");
    result.seatsClosedByGold = true;
    result.capped = false;
    EXPECT_EQ(OfflineFilled(OfflineRun::DialogBody(result), kOfflineTexts), "Away 30h \nServed 0\nGold 0\nBoxes 0\nRest 45s: boxes full.");
}

TEST(OfflineReport, GoldIsWhatThePurseAndTheBoxesGained) {
    OfflineResult result;
    result.awaySeconds = 4000;
    result.seconds = 3600;
    result.goldToPurse = 500;
    result.goldToBoxes = -120;
    result.goldInBoxes = 30;
    const platform::Json json = OfflineRun::ReportJson(result);
    EXPECT_EQ(json["gold"], 380);
    EXPECT_EQ(json["goldToPurse"], 500);
    EXPECT_EQ(json["goldToBoxes"], -120);
    EXPECT_EQ(json["seconds"], 3600.0);
    EXPECT_EQ(json["awaySeconds"], 4000.0);
}

}  // namespace
