// The real game, headless, played by its own bot across quits: two quits at any pair of step boundaries and a
// last restart must still finish the tutorial; so must a start from a guide record that such quits leave. And the
// guests let in before DrinkWine ends (gold from the debug key, a seat bought at once) take their seats.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "platform/io/KeyValueStore.h"
#include "shell/ShellTestSupport.h"

namespace autoplayrestarts {

namespace stdfs = std::filesystem;

struct Played {
    e2e::RunResult run;
    platform::Json report;
};

Played Play(const std::string& dataDir, const std::string& reportFile, double seconds,
            const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"--headless", "--autoplay", "--seconds", std::to_string(seconds),
                                  "--seed",     "1",          "--data-dir", dataDir,
                                  "--report",   reportFile};
    args.insert(args.end(), more.begin(), more.end());
    Played played;
    played.run = e2e::RunNightcap(args);
    EXPECT_EQ(played.run.exitCode, 0) << played.run.err;
    const auto parsed = platform::json::Parse(shelltest::ReadFile(reportFile));
    EXPECT_TRUE(parsed.has_value()) << reportFile;
    if (parsed) played.report = *parsed;
    return played;
}

constexpr const char* kSteps[] = {"DrinkWine", "CheckOut",      "OrderWine",    "SendWine",
                                   "UnlockChair", "GotWine", "UpgradePlayer", "UpgradeWorker"};
// Long enough for the whole tutorial from any point, in simulated seconds (a fresh game ends it in under 120).
constexpr double kTutorialSeconds = 300;
// The very frame a step ends in: a quit there can leave what a quit half a second either side does not (SendWine
// done with the gold still short of UnlockChair). Quits beside the boundaries are AutoplayQuit's.
constexpr double kSides[] = {0.0};

// A run that must have ended the tutorial cleanly.
void ExpectFinished(const Played& played, const std::string& what) {
    for (const char* step : kSteps)
        EXPECT_EQ(played.report["guide"][step], 2) << what << ", " << step << ": " << played.report["guide"].dump();
    EXPECT_TRUE(played.report["errorLogs"].empty()) << what << ": " << played.report["errorLogs"].dump();
    EXPECT_EQ(played.report["stuckGuests"]["count"], 0) << what << ": " << played.report["stuckGuests"].dump();
}

// The seconds into a run at which each step ended there, for the steps not already done when it started.
std::vector<std::pair<std::string, double>> BoundariesOf(const Played& played) {
    std::vector<std::pair<std::string, double>> boundaries;
    const platform::Json& at = played.report["milestones"]["guide"];
    for (const char* step : kSteps) {
        // A step already done at the start is seen in the first frame.
        if (at[step].is_number() && at[step].get<double>() > 0.1) boundaries.emplace_back(step, at[step].get<double>());
    }
    return boundaries;
}

void CopyFolder(const std::string& from, const std::string& to) {
    stdfs::remove_all(to);
    stdfs::create_directories(to);
    if (stdfs::exists(from)) stdfs::copy(from, to, stdfs::copy_options::recursive);
}

struct FirstQuit {
    const char* step;
    double side;
};

void PrintTo(const FirstQuit& quit, std::ostream* os) { *os << quit.step << " " << quit.side << " s"; }

class AutoplayTwoQuits : public ::testing::TestWithParam<FirstQuit> {};

// Play from a fresh folder to the first boundary and quit; restart and play to any boundary of that second game
// and quit; restart and play on: the tutorial ends, no guest stands stuck, nothing is logged as an error.
TEST_P(AutoplayTwoQuits, ASecondQuitAtAnyLaterStepAndARestartStillFinishTheTutorial) {
    const FirstQuit first = GetParam();
    shelltest::TempFolder folder;
    const Played fresh = Play(folder / "fresh", folder / "fresh.json", kTutorialSeconds);
    const platform::Json& at = fresh.report["milestones"]["guide"];
    ASSERT_TRUE(at[first.step].is_number()) << fresh.report["milestones"].dump();
    const double firstQuit = std::max(1.0, at[first.step].get<double>() + first.side);

    const std::string afterFirst = folder / "afterFirst";
    Play(afterFirst, folder / "first.json", firstQuit);
    // Where the second game's steps end, played from a copy of what the first quit left.
    const std::string secondPlan = folder / "secondPlan";
    CopyFolder(afterFirst, secondPlan);
    const Played second = Play(secondPlan, folder / "secondPlan.json", kTutorialSeconds);
    ExpectFinished(second, "one quit at " + std::to_string(firstQuit));
    auto boundaries = BoundariesOf(second);
    // A first quit after the tutorial's end leaves no step to end: the second quit comes a while into the game.
    if (boundaries.empty()) boundaries.emplace_back("no step left", 30.0);

    for (const auto& [step, end] : boundaries) {
        for (const double side : kSides) {
            const double secondQuit = std::max(1.0, end + side);
            const std::string what = "quits at " + std::to_string(firstQuit) + " s (" + first.step + ") and " +
                                     std::to_string(secondQuit) + " s (" + step + ")";
            const std::string data = folder / "game";
            CopyFolder(afterFirst, data);
            Play(data, folder / "second.json", secondQuit);
            const Played last = Play(data, folder / "last.json", kTutorialSeconds);
            ExpectFinished(last, what);
        }
    }
}

std::vector<FirstQuit> FirstQuits() {
    std::vector<FirstQuit> quits;
    for (const char* step : kSteps)
        for (const double side : kSides) quits.push_back({step, side});
    return quits;
}

// One case per first quit, so the runner plays them side by side.
INSTANTIATE_TEST_SUITE_P(EveryPair, AutoplayTwoQuits, ::testing::ValuesIn(FirstQuits()),
                         [](const ::testing::TestParamInfo<FirstQuit>& info) {
                             return std::string(info.param.step);
                         });

// What two such quits leave: the guide past SendWine, UnlockChair not reached, GotWine under way. The stations
// and guests of that start must still carry the player through the tutorial.
TEST(AutoplayRestarts, AGuideRecordWithGotWineUnderwayBeforeUnlockChairFinishesTheTutorial) {
    shelltest::TempFolder folder;
    const std::string data = folder / "data";
    shelltest::StoreGuideRecord(
        data,
        R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":0,"GotWine":1,"UpgradePlayer":0,"UpgradeWorker":0})");
    const Played played = Play(data, folder / "report.json", kTutorialSeconds);
    ExpectFinished(played, "from the stored record");
    EXPECT_GE(played.report["guestsServed"].get<int>(), 2);
    auto store = platform::KeyValueStore::Open(data);
    ASSERT_NE(store, nullptr);
    const auto stored = platform::json::Parse(store->GetString("Guide"));
    ASSERT_TRUE(stored.has_value());
    for (const char* step : kSteps) EXPECT_EQ((*stored)[step], 2) << step;
}

// With a million gold from the debug key at once the bot buys seats before the first two guests have gone, so
// the spawning starts while DrinkWine is still under way: those early guests must take seats once it ends.
class AutoplayEarlyGuests : public ::testing::TestWithParam<int> {};

TEST_P(AutoplayEarlyGuests, GuestsLetInBeforeDrinkWineEndsTakeTheirSeats) {
    shelltest::TempFolder folder;
    const std::string script = folder / "gold.txt";
    shelltest::WriteFile(script, "0.5 key F12\n");
    const std::string data = folder / "data";
    const e2e::RunResult run = e2e::RunNightcap({"--headless", "--autoplay", "--script", script, "--seconds", "300",
                                                 "--seed", std::to_string(GetParam()), "--data-dir", data,
                                                 "--report", folder / "report.json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto report = platform::json::Parse(shelltest::ReadFile(folder / "report.json"));
    ASSERT_TRUE(report.has_value());
    const platform::Json& r = *report;
    // The seats were bought while the first guests were still there.
    ASSERT_TRUE(r["milestones"]["guide"]["UnlockChair"].is_number()) << r["milestones"].dump();
    ASSERT_TRUE(r["milestones"]["guide"]["DrinkWine"].is_number()) << r["milestones"].dump();
    EXPECT_LT(r["milestones"]["guide"]["UnlockChair"].get<double>(), r["milestones"]["guide"]["DrinkWine"].get<double>());
    EXPECT_EQ(r["stuckGuests"]["count"], 0) << r["stuckGuests"].dump();
    EXPECT_TRUE(r["errorLogs"].empty()) << r["errorLogs"].dump();
    EXPECT_GE(r["guestsServed"].get<int>(), 10);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoplayEarlyGuests, ::testing::Values(1, 2, 3, 4, 5));

}  // namespace autoplayrestarts
