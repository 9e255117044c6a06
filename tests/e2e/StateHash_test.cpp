// The report's state digest end to end: an open bar played for a minute of game time, from fresh data folders
// prepared alike. The same seed and script give the same digest; another seed or another script do not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "shell/ShellTestSupport.h"

namespace {

constexpr const char* kOpenBarGuide =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})";

// The player takes a few steps and stands again; the guests come on their own.
constexpr const char* kShortWalk = "0.5 down 0.5 0.5\n0.6 move 0.45 0.5\n2.5 up\n";

class StateHashRun : public ::testing::Test {
protected:
    // One minute of an open bar in a data folder of its own; the parsed report. An empty seed leaves --seed out.
    platform::Json Play(const std::string& seed, const std::string& script) {
        const std::string data = folder / ("data" + std::to_string(runs_));
        const std::string scriptFile = folder / ("script" + std::to_string(runs_) + ".txt");
        ++runs_;
        shelltest::StoreGuideRecord(data, kOpenBarGuide);
        shelltest::WriteFile(scriptFile, script);
        std::vector<std::string> args{"--headless", "--seconds", "60", "--data-dir", data, "--script", scriptFile,
                                      "--report", "-"};
        if (!seed.empty()) args.insert(args.end(), {"--seed", seed});
        const auto run = e2e::RunNightcap(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        auto report = platform::json::Parse(run.out);
        EXPECT_TRUE(report.has_value()) << run.out;
        return report.value_or(platform::Json::object());
    }
    static std::string HashOf(const platform::Json& report) {
        return report.contains("stateHash") && report["stateHash"].is_string() ? report["stateHash"].get<std::string>()
                                                                               : std::string();
    }

    shelltest::TempFolder folder;
    int runs_ = 0;
};

TEST_F(StateHashRun, SameSeedAndScriptAgreeAnotherSeedOrScriptDoesNot) {
    const platform::Json first = Play("11", kShortWalk);
    const platform::Json again = Play("11", kShortWalk);
    const platform::Json otherSeed = Play("12", kShortWalk);
    const platform::Json standing = Play("11", "");

    // The guests came and took their seats, so the random choices had their say.
    ASSERT_GE(first["guestsArrived"].get<std::int64_t>(), 2) << platform::json::Dump(first);
    EXPECT_TRUE(first["errorLogs"].empty()) << platform::json::Dump(first);

    const std::string hash = HashOf(first);
    EXPECT_EQ(hash.size(), 16u) << hash;
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos) << hash;
    EXPECT_EQ(HashOf(again), hash);
    EXPECT_NE(HashOf(otherSeed), hash);
    EXPECT_NE(HashOf(standing), hash);
}

// Without --seed every run is a game of its own; the report names the seed, which plays the same game again.
TEST_F(StateHashRun, WithoutASeedEachRunDrawsItsOwnAndItsReportNamesItForAReplay) {
    const platform::Json first = Play("", kShortWalk);
    const platform::Json second = Play("", kShortWalk);
    ASSERT_TRUE(first.contains("seed") && first["seed"].is_number_unsigned()) << platform::json::Dump(first);
    ASSERT_TRUE(second.contains("seed") && second["seed"].is_number_unsigned()) << platform::json::Dump(second);
    EXPECT_NE(first["seed"], second["seed"]);
    ASSERT_GE(first["guestsArrived"].get<std::int64_t>(), 2) << platform::json::Dump(first);
    EXPECT_NE(HashOf(first), HashOf(second));

    const platform::Json replay = Play(std::to_string(first["seed"].get<std::uint64_t>()), kShortWalk);
    EXPECT_EQ(replay["seed"], first["seed"]);
    EXPECT_EQ(HashOf(replay), HashOf(first));
    EXPECT_EQ(replay["gold"], first["gold"]);
}

TEST_F(StateHashRun, AGivenSeedIsTheReportsSeed) {
    EXPECT_EQ(Play("11", kShortWalk)["seed"], 11);
}

TEST_F(StateHashRun, TheEarlierFieldsKeepTheirNames) {
    const platform::Json report = Play("1", kShortWalk);
    for (const char* key : {"frames", "simSeconds", "wallSeconds", "gold", "language", "guide", "unlocked", "upgrades",
                            "guestsArrived", "guestsServed", "ordersCompleted", "goldCollected", "waitersHired",
                            "cashiersHired", "errorLogs", "stateHash", "seed"}) {
        EXPECT_TRUE(report.contains(key)) << key;
    }
    EXPECT_EQ(report["frames"], 3600);
}

}  // namespace
