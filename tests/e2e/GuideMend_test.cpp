// The real game, headless, played by its bot: whatever bar a game has stored, a damaged guide record (or a sound
// one that lags behind the bar) is mended so that the game goes on, the tutorial ends and guests are served.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "platform/io/KeyValueStore.h"
#include "shell/ShellTestSupport.h"

namespace guidemend {

struct Played {
    e2e::RunResult run;
    platform::Json report;
};

Played Play(const std::string& dataDir, const std::string& reportFile, double seconds) {
    Played played;
    played.run = e2e::RunNightcap({"--headless", "--autoplay", "--seconds", std::to_string(seconds), "--seed", "1",
                                   "--data-dir", dataDir, "--report", reportFile});
    EXPECT_EQ(played.run.exitCode, 0) << played.run.err;
    const auto parsed = platform::json::Parse(shelltest::ReadFile(reportFile));
    EXPECT_TRUE(parsed.has_value()) << reportFile;
    if (parsed) played.report = *parsed;
    return played;
}

constexpr const char* kSteps[] = {"DrinkWine", "CheckOut",      "OrderWine",    "SendWine",
                                   "UnlockChair", "GotWine", "UpgradePlayer", "UpgradeWorker"};
// A fresh game ends the tutorial in under 120 simulated seconds; this is ample from any stored bar.
constexpr double kGoOnSeconds = 300;
// Long after the tutorial: the bar then has some thirty seats, dance seats, staff and bought levels.
constexpr double kBuiltUpSeconds = 600;

enum class Damage { Truncated, AllReady };

struct Case {
    const char* quitAt;  // the step at whose end the first game quits, or "BuiltUp"
    Damage damage;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.quitAt << (c.damage == Damage::Truncated ? " truncated" : " all Ready");
}

class GuideMend : public ::testing::TestWithParam<Case> {};

TEST_P(GuideMend, TheGuideMendsFromTheStoredBarAndTheGameGoesOn) {
    const Case c = GetParam();
    shelltest::TempFolder folder;
    const std::string data = folder / "data";
    double quit = kBuiltUpSeconds;
    if (std::string(c.quitAt) != "BuiltUp") {
        const Played plan = Play(folder / "plan", folder / "plan.json", kGoOnSeconds);
        const platform::Json& at = plan.report["milestones"]["guide"];
        ASSERT_TRUE(at[c.quitAt].is_number()) << plan.report["milestones"].dump();
        quit = at[c.quitAt].get<double>();
    }
    Play(data, folder / "first.json", quit);

    {
        // Before SendWine's end nothing is stored yet: the damaged record is then all there is.
        std::filesystem::create_directories(data);
        auto store = platform::KeyValueStore::Open(data);
        ASSERT_NE(store, nullptr);
        std::string record =
            R"({"DrinkWine":0,"OrderWine":0,"SendWine":0,"CheckOut":0,"UnlockChair":0,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})";
        if (c.damage == Damage::Truncated) {
            // A save cut short: what a full disk or a bad sector leaves of the real record.
            const std::string stored = store->HasKey("Guide") ? store->GetString("Guide") : record;
            record = stored.substr(0, 20);
        }
        ASSERT_TRUE(store->SetString("Guide", record));
    }

    const Played goOn = Play(data, folder / "goOn.json", kGoOnSeconds);
    for (const char* step : kSteps)
        EXPECT_EQ(goOn.report["guide"][step], 2) << step << ": " << goOn.report["guide"].dump();
    EXPECT_GE(goOn.report["guestsServed"].get<int>(), 10);
    EXPECT_EQ(goOn.report["stuckGuests"]["count"], 0) << goOn.report["stuckGuests"].dump();
    // Only the mend itself is an error, named as one.
    for (const auto& line : goOn.report["errorLogs"])
        EXPECT_NE(line.get<std::string>().find("Stored guide record Guide"), std::string::npos) << line;
    if (c.damage == Damage::Truncated) {
        EXPECT_FALSE(goOn.report["errorLogs"].empty()) << "the damaged record went unreported";
    }

    // The mended record was saved sound: the next start has nothing to mend and plays on.
    const Played again = Play(data, folder / "again.json", 30);
    EXPECT_TRUE(again.report["errorLogs"].empty()) << again.report["errorLogs"].dump();
    EXPECT_GE(again.report["guestsServed"].get<int>(), 1);
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (Damage damage : {Damage::Truncated, Damage::AllReady}) {
        for (const char* step : kSteps) cases.push_back({step, damage});
        cases.push_back({"BuiltUp", damage});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryMilestone, GuideMend, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.quitAt) +
                                    (info.param.damage == Damage::Truncated ? "Truncated" : "AllReady");
                         });

}  // namespace guidemend
