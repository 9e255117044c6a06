// The plan of the time away (how long the bar works through, from the save's stamp, the wall clock and --away) and
// the dialog's body built from a result.
#include "shell/OfflineRun.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kNow = 1'800'000'000;

struct PlanCase {
    const char* name;
    std::optional<double> asked;
    bool fromClock;
    std::optional<std::int64_t> savedAt;
    double capHours;
    double seconds;     // what the bar runs through
    bool capped;
    bool problem;
};

class OfflinePlanTable : public testing::TestWithParam<PlanCase> {};

TEST_P(OfflinePlanTable, RunsWhatTheSaveAndTheClockOwe) {
    const PlanCase& c = GetParam();
    const OfflinePlan plan = OfflineRun::Plan(c.asked, c.fromClock, c.savedAt, kNow, c.capHours);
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
        PlanCase{"WindowAnHourAfterTheSave", std::nullopt, true, kNow - 3600, 8, 3600, false, false},
        PlanCase{"WindowAMinuteAfter", std::nullopt, true, kNow - 60, 8, 60, false, false},
        PlanCase{"WindowUnderAMinute", std::nullopt, true, kNow - 59, 8, 0, false, false},
        PlanCase{"WindowADayAfterIsCappedAtEightHours", std::nullopt, true, kNow - 86400, 8, 8 * 3600, true, false},
        PlanCase{"WindowOnAnOldSaveWithoutStamp", std::nullopt, true, std::nullopt, 8, 0, false, false},
        PlanCase{"HeadlessWithoutAwayRunsNone", std::nullopt, false, kNow - 3600, 8, 0, false, false},
        PlanCase{"AwayHeadless", 600.0, false, std::nullopt, 8, 600, false, false},
        PlanCase{"AwayOverTheClocksGap", 600.0, true, kNow - 3600, 8, 600, false, false},
        PlanCase{"AwayMoreThanEightHours", 8 * 3600 + 1.0, false, kNow - 10, 8, 8 * 3600, true, false},
        PlanCase{"AwayExactlyTheCap", 8 * 3600.0, false, std::nullopt, 8, 8 * 3600, false, false},
        PlanCase{"AwayUnderAMinute", 30.0, false, std::nullopt, 8, 0, false, false},
        PlanCase{"AnotherCap", 7200.0, false, std::nullopt, 0.5, 1800, true, false},
        PlanCase{"CapZeroTurnsItOff", 7200.0, false, std::nullopt, 0, 0, true, false},
        PlanCase{"StampInTheFuture", 3600.0, false, kNow + 1, 8, 0, false, true},
        PlanCase{"ClockPutBackInAWindow", std::nullopt, true, kNow + 7200, 8, 0, false, true}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// The body as the dialog's text shows it once the ids are filled in.
std::string Filled(const OfflineRun::Body& body, const std::vector<std::string>& texts) {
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

const std::vector<std::string> kTexts{"Away ", "Served ", "Gold ", "Boxes ", "h ", "m", "Cap ", "Rest ", ".", "s", ": boxes full."};

TEST(OfflineDialogBody, NamesTheTimeTheGuestsAndTheGold) {
    OfflineResult result;
    result.awaySeconds = 2 * 3600 + 5 * 60 + 30;
    result.seconds = result.awaySeconds;
    result.guestsServed = 57;
    result.goldToPurse = 900;
    result.goldToBoxes = 330;
    result.goldInBoxes = 340;
    EXPECT_EQ(Filled(OfflineRun::DialogBody(result), kTexts), "Away 2h 5m\nServed 57\nGold 1230\nBoxes 340");
}

TEST(OfflineDialogBody, SaysWhenTheCapOrTheRestCutItShort) {
    OfflineResult result;
    result.awaySeconds = 30 * 3600;
    result.capSeconds = 8 * 3600;
    result.capped = true;
    result.seconds = 45;
    result.stoppedEarly = true;
    EXPECT_EQ(Filled(OfflineRun::DialogBody(result), kTexts),
              "Away 30h \nServed 0\nGold 0\nBoxes 0\nCap 8h \nRest 45s.");
    result.seatsClosedByGold = true;
    result.capped = false;
    EXPECT_EQ(Filled(OfflineRun::DialogBody(result), kTexts), "Away 30h \nServed 0\nGold 0\nBoxes 0\nRest 45s: boxes full.");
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
