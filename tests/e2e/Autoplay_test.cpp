// The real game, headless, played by its own bot from a fresh data folder: the whole tutorial including the two
// upgrades bought in the panel, saves from the end of SendWine on, a quit at any step and a restart, the same game
// for the same seed, and a long run without trouble.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/PlayerDataManager.h"
#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "platform/io/KeyValueStore.h"
#include "shell/ShellTestSupport.h"

namespace autoplaye2e {

struct BotRun {
    e2e::RunResult run;
    platform::Json report;
};

BotRun PlayFresh(const std::string& dataDir, const std::string& reportFile, double seconds, int seed = 1) {
    BotRun result;
    result.run = e2e::RunNightcap({"--headless", "--autoplay", "--seconds", std::to_string(seconds), "--seed",
                                   std::to_string(seed), "--data-dir", dataDir, "--report", reportFile});
    EXPECT_EQ(result.run.exitCode, 0) << result.run.err;
    const auto parsed = platform::json::Parse(shelltest::ReadFile(reportFile));
    EXPECT_TRUE(parsed.has_value()) << reportFile;
    if (parsed) result.report = *parsed;
    return result;
}

std::string StoredGuide(const std::string& dataDir) {
    auto store = platform::KeyValueStore::Open(dataDir);
    if (store == nullptr) return {};
    return store->GetString("Guide");
}

constexpr const char* kSteps[] = {"DrinkWine", "CheckOut",      "OrderWine",    "SendWine",
                                   "UnlockChair", "GotWine", "UpgradePlayer", "UpgradeWorker"};
// The whole tutorial, in simulated seconds.
constexpr double kTutorialSeconds = 600;

TEST(Autoplay, FinishesTheWholeTutorialAndHiresTheFirstWaiterFromAFreshDataFolder) {
    shelltest::TempFolder folder;
    const std::string data = folder / "data", report = folder / "report.json";
    const BotRun bot = PlayFresh(data, report, kTutorialSeconds);
    const platform::Json& r = bot.report;
    for (const char* step : kSteps) {
        EXPECT_EQ(r["guide"][step], 2) << step << " " << r["guide"].dump();
        ASSERT_TRUE(r["milestones"]["guide"][step].is_number()) << step << " " << r["milestones"].dump();
        EXPECT_LE(r["milestones"]["guide"][step].get<double>(), kTutorialSeconds);
    }
    // The steps end in the tutorial's order.
    const auto& at = r["milestones"]["guide"];
    EXPECT_LE(at["DrinkWine"].get<double>(), at["CheckOut"].get<double>());
    EXPECT_LE(at["CheckOut"].get<double>(), at["SendWine"].get<double>());
    EXPECT_LE(at["SendWine"].get<double>(), at["UnlockChair"].get<double>());
    EXPECT_LE(at["UnlockChair"].get<double>(), at["GotWine"].get<double>());
    EXPECT_LE(at["GotWine"].get<double>(), at["UpgradePlayer"].get<double>());
    EXPECT_LE(at["UpgradePlayer"].get<double>(), at["UpgradeWorker"].get<double>());
    // Buying the first waiter-count level is what hires the first waiter.
    ASSERT_TRUE(r["milestones"]["firstWaiterHired"].is_number()) << r["milestones"].dump();
    EXPECT_LE(r["milestones"]["firstWaiterHired"].get<double>(), kTutorialSeconds);
    EXPECT_GE(r["waitersHired"].get<int>(), 1);
    EXPECT_GE(r["upgrades"]["PlayerCapacity"].get<int>(), 1);
    EXPECT_GE(r["upgrades"]["WaiterCount"].get<int>(), 1);
    EXPECT_GE(r["unlocked"]["WINE_SEAT"].get<int>(), 6);
    EXPECT_GE(r["guestsServed"].get<int>(), 4);
    EXPECT_TRUE(r["errorLogs"].empty()) << r["errorLogs"].dump();

    // The quit saved the guide as it stood.
    const auto stored = platform::json::Parse(StoredGuide(data));
    ASSERT_TRUE(stored.has_value());
    for (const char* step : kSteps) EXPECT_EQ((*stored)[step], 2) << step;
}

// Nothing of a step's markers is stored (the tray, the arrows, the guests): a quit at the moment any step ends,
// and a restart from the same folder, must still lead through the rest of the tutorial. One case per step, so the
// runner plays the steps side by side.
class AutoplayQuit : public ::testing::TestWithParam<const char*> {};

TEST_P(AutoplayQuit, AQuitAroundTheStepsEndAndARestartStillFinishTheTutorial) {
    const char* step = GetParam();
    shelltest::TempFolder folder;
    const BotRun reference = PlayFresh(folder / "reference", folder / "reference.json", kTutorialSeconds);
    const platform::Json& at = reference.report["milestones"]["guide"];
    ASSERT_TRUE(at[step].is_number()) << step << " " << reference.report["milestones"].dump();
    const double quitAt = at[step].get<double>();
    for (const double offset : {-0.5, 0.0, 0.5}) {
        const std::string data = folder / (std::string(step) + std::to_string(static_cast<int>(offset * 10 + 10)));
        const double seconds = std::max(1.0, quitAt + offset);
        const BotRun first = PlayFresh(data, folder / "first.json", seconds);
        const BotRun second = PlayFresh(data, folder / "second.json", kTutorialSeconds);
        for (const char* later : kSteps)
            EXPECT_EQ(second.report["guide"][later], 2)
                << "quit at " << seconds << " s (" << step << "), then " << later << ": "
                << second.report["guide"].dump();
        EXPECT_TRUE(second.report["errorLogs"].empty()) << seconds << " " << second.report["errorLogs"].dump();
        EXPECT_EQ(second.report["stuckGuests"]["count"], 0) << seconds;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStep, AutoplayQuit, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(Autoplay, SavesNothingBeforeSendWineIsFinished) {
    shelltest::TempFolder folder;
    const std::string report = folder / "report.json";
    // A first run that quits before the guests of OrderWine are served: nothing stored.
    const BotRun early = PlayFresh(folder / "early", report, 8);
    ASSERT_NE(early.report["guide"]["SendWine"], 2) << early.report["milestones"].dump();
    EXPECT_EQ(shelltest::StoredRowCount(folder / "early"), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder / "early") / "PlayerData.txt"));

    // One that quits just after: the record is there, with SendWine done.
    const BotRun later = PlayFresh(folder / "later", report, 30);
    ASSERT_EQ(later.report["guide"]["SendWine"], 2);
    const auto stored = platform::json::Parse(StoredGuide(folder / "later"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["SendWine"], 2);
    EXPECT_EQ((*stored)["DrinkWine"], 2);
}

TEST(Autoplay, TheSameSeedPlaysTheSameGame) {
    shelltest::TempFolder folder;
    const BotRun a = PlayFresh(folder / "a", folder / "a.json", 240, 7);
    const BotRun b = PlayFresh(folder / "b", folder / "b.json", 240, 7);
    ASSERT_TRUE(a.report["stateHash"].is_string());
    EXPECT_EQ(a.report["stateHash"], b.report["stateHash"]);
    EXPECT_EQ(a.report["milestones"], b.report["milestones"]);
    EXPECT_EQ(a.report["gold"], b.report["gold"]);
    EXPECT_EQ(shelltest::ReadFile(folder / "a/PlayerData.txt"), shelltest::ReadFile(folder / "b/PlayerData.txt"));
    auto storeA = platform::KeyValueStore::Open(folder / "a");
    auto storeB = platform::KeyValueStore::Open(folder / "b");
    ASSERT_NE(storeA, nullptr);
    ASSERT_NE(storeB, nullptr);
    for (const char* key : {"Guide", "PLOT", "WINE_SEAT", "WINE", "PLAYER", "CASHIER", "WAITER", "DANCE_SEAT"}) {
        EXPECT_FALSE(storeA->GetString(key).empty()) << key;
        EXPECT_EQ(storeA->GetString(key), storeB->GetString(key)) << key;
    }
}

// The game's stored files and entries with their contents (the store itself is a file whose bytes may differ).
// The save's stamp is the wall clock's: only whether it is there counts.
std::map<std::string, std::string> StoredGame(const std::string& dataDir) {
    std::map<std::string, std::string> stored;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
        const std::string name = entry.path().filename().string();
        if (name != "prefs.db") stored["file " + name] = shelltest::ReadFile(entry.path().string());
    }
    auto store = platform::KeyValueStore::Open(dataDir);
    if (store == nullptr) return stored;
    for (const std::string& key : store->KeysWithPrefix("")) {
        stored[key] = key == PlayerDataManager::kSaveTimeKey ? "stamped" : store->GetString(key);
    }
    return stored;
}

// What the recording's header line "# replay: nightcap ..." gives an option ("--seed" -> "123"), or "".
std::string HeaderValue(const std::string& recording, const std::string& option) {
    const auto at = recording.find("# replay: nightcap ");
    if (at == std::string::npos) return {};
    const std::string line = recording.substr(at, recording.find('\n', at) - at) + " ";
    const auto opt = line.find(" " + option + " ");
    if (opt == std::string::npos) return {};
    const auto from = opt + option.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
}

// The bot plays only through the pointer: a recording of a bot's run from a fresh folder, through the whole
// tutorial, replayed without the bot (with the seed and screen its header names) ends in the same game with the same
// stored data; the same seed without the recording does not.
TEST(Autoplay, ItsRecordingReplaysWithoutTheBotToTheSameGameAndStoredData) {
    shelltest::TempFolder folder;
    const std::string recording = folder / "bot.txt";
    const auto run = e2e::RunNightcap({"--headless", "--autoplay", "--seconds", std::to_string(kTutorialSeconds),
                                       "--data-dir", folder / "bot", "--record", recording, "--report", folder / "bot.json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const platform::Json played = platform::json::Parse(shelltest::ReadFile(folder / "bot.json")).value_or(platform::Json());
    for (const char* step : kSteps) ASSERT_EQ(played["guide"][step], 2) << step << " " << played["guide"].dump();
    ASSERT_GE(played["upgrades"]["WaiterCount"].get<int>(), 1);  // bought with taps on the panel

    const std::string script = shelltest::ReadFile(recording);
    const std::string seed = HeaderValue(script, "--seed");
    ASSERT_EQ(seed, std::to_string(played["seed"].get<std::uint64_t>())) << script.substr(0, 300);
    const std::string size = HeaderValue(script, "--size");
    EXPECT_EQ(size, "1080x1920") << script.substr(0, 300);  // a headless run's screen
    EXPECT_NE(script.find(" down "), std::string::npos);
    EXPECT_NE(script.find(" move "), std::string::npos);
    EXPECT_NE(script.find(" up\n"), std::string::npos);
    EXPECT_NE(script.find(" quit\n"), std::string::npos);

    const auto replayed = e2e::RunNightcap({"--headless", "--script", recording, "--seed", seed, "--size", size,
                                            "--data-dir", folder / "replay", "--report", folder / "replay.json"});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    const platform::Json replay =
        platform::json::Parse(shelltest::ReadFile(folder / "replay.json")).value_or(platform::Json());
    EXPECT_EQ(replay["frames"], played["frames"]);
    ASSERT_TRUE(played["stateHash"].is_string());
    EXPECT_EQ(replay["stateHash"], played["stateHash"]);
    EXPECT_EQ(replay["gold"], played["gold"]);
    EXPECT_EQ(replay["guide"], played["guide"]);
    EXPECT_TRUE(replay["errorLogs"].empty()) << replay["errorLogs"].dump();
    const auto stored = StoredGame(folder / "bot");
    EXPECT_GE(stored.size(), 8u);
    EXPECT_EQ(StoredGame(folder / "replay"), stored);

    // The same seed alone is not the game: the recording carries the play.
    const auto idle = e2e::RunNightcap({"--headless", "--seconds", std::to_string(kTutorialSeconds), "--seed", seed,
                                        "--size", size, "--data-dir", folder / "idle", "--report", "-"});
    ASSERT_EQ(idle.exitCode, 0) << idle.err;
    EXPECT_NE(platform::json::Parse(idle.out).value_or(platform::Json())["stateHash"], played["stateHash"]);
}

TEST(Autoplay, HalfAnHourOfPlayHasNoErrorsAndNoStuckGuests) {
    shelltest::TempFolder folder;
    const BotRun bot = PlayFresh(folder / "data", folder / "report.json", 1800);
    const platform::Json& r = bot.report;
    EXPECT_TRUE(r["errorLogs"].empty()) << r["errorLogs"].dump();
    EXPECT_EQ(r["stuckGuests"]["count"], 0) << r["stuckGuests"].dump();
    EXPECT_TRUE(r["stuckGuests"]["ids"].empty());
    // A sensible player keeps the bar busy and buys what the gold allows.
    EXPECT_GE(r["guestsServed"].get<int>(), 100);
    EXPECT_GT(r["unlocked"]["WINE_SEAT"].get<int>(), 10);
    EXPECT_GE(r["unlocked"]["WINE"].get<int>(), 2);
    EXPECT_TRUE(bot.run.err.empty()) << bot.run.err;
}

}  // namespace autoplaye2e
