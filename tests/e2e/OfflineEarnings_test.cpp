// The time away through the real game: --away on a prepared bar with hired staff earns what the report and the
// stored boxes agree on and shows the Welcome back dialog; a fresh tutorial bar comes to rest at once; a save
// stamped in the future earns nothing; the configuration's cap bounds the time; a headless run without --away runs
// no time away.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bar/UpgradePart.h"
#include "data/PlayerDataManager.h"
#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/io/KeyValueStore.h"
#include "service/GoldBox.h"
#include "service/WineSystem.h"
#include "shell/ShellTestSupport.h"

namespace {

constexpr const char* kOfflineGuideDone =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})";
constexpr const char* kOfflineRecord =
    R"({"gameState":0,"isSound_BGM":true,"isSound_Effect":true,"isSound":true,"isVibrate":true,"defaultLanguage":0,"currencyDic":{"Gold":250,"Diamond":0}})";
constexpr int kOfflineStartGold = 250;

struct OfflineRunOutput {
    e2e::RunResult result;
    platform::Json report;
    platform::Json dump;
};

class OfflineEarnings : public shelltest::ShellSceneTest {
protected:
    void SetUp() override {
        ShellSceneTest::SetUp();
        runData = folder / "run";
    }

    // A bar after the tutorial: the first wine seats, two waiters and a cashier hired, 250 gold in the purse.
    void PrepareStaffedBar() {
        // The parts are made without the scene's workers, which they name in error lines.
        platform::Log::SetEcho(false);
        LoadMainScene();
        world->StepFrames(1);  // the tables load
        ASSERT_TRUE(PlayerDataManager::instance().ChangeCurrency(CurrencyType::Gold, 100000));
        WaiterPart waiters(WineSystem::kWaiterTag, {});
        waiters.InitPart();
        ASSERT_TRUE(waiters.UpgradeByUpgradeType(UpgradeType::WaiterCount));
        ASSERT_TRUE(waiters.UpgradeByUpgradeType(UpgradeType::WaiterCount));
        CashierPart cashiers(WineSystem::kCashierTag, {});
        cashiers.InitPart();
        ASSERT_TRUE(cashiers.UpgradeByUpgradeType(UpgradeType::CashierCount));
        world.reset();
        platform::Log::SetEcho(true);
        std::filesystem::remove_all(runData);
        shelltest::StoreGuideRecord(runData, kOfflineGuideDone);
        auto store = platform::KeyValueStore::Open(runData);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->SetString(WineSystem::kWaiterTag, waiters.ToJsonText()));
        ASSERT_TRUE(store->SetString(WineSystem::kCashierTag, cashiers.ToJsonText()));
        store.reset();
        shelltest::StorePlayerRecord(runData, kOfflineRecord);
    }

    void StampSave(std::int64_t secondsFromNow) {
        auto store = platform::KeyValueStore::Open(runData);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->SetString(PlayerDataManager::kSaveTimeKey,
                                     std::to_string(PlayerDataManager::WallClockSeconds() + secondsFromNow)));
    }

    OfflineRunOutput Run(std::vector<std::string> extra) {
        const std::string report = folder / "report.json";
        const std::string dump = folder / "ui.json";
        std::filesystem::remove(report);
        std::filesystem::remove(dump);
        std::vector<std::string> args{"--headless", "--frames", "1",        "--seed",    "3",  "--language",
                                      "en",         "--report", report,     "--dump-ui", dump, "--data-dir",
                                      runData};
        args.insert(args.end(), extra.begin(), extra.end());
        OfflineRunOutput out;
        out.result = e2e::RunNightcap(args);
        out.report = platform::json::Parse(shelltest::ReadFile(report)).value_or(platform::Json());
        out.dump = platform::json::Parse(shelltest::ReadFile(dump)).value_or(platform::Json());
        return out;
    }

    // The text of the shown element at `path`, or "" when it is not shown.
    static std::string TextAt(const platform::Json& dump, const std::string& path) {
        if (!dump.contains("elements")) return {};
        for (const platform::Json& element : dump["elements"])
            if (element["path"] == path && element["text"].is_string()) return element["text"].get<std::string>();
        return {};
    }

    // The gold lying in the boxes, from the stored piles.
    std::int64_t StoredBoxGold() {
        auto store = platform::KeyValueStore::Open(runData);
        if (store == nullptr) return -1;
        const auto piles = platform::json::Parse(store->GetString(goldpiles::kTag));
        if (!piles) return -1;
        std::int64_t pieces = (*piles)["checkOut"].get<std::int64_t>();
        for (const char* seats : {"wineSeats", "danceSeats"})
            for (const auto& [id, count] : (*piles)[seats].items()) pieces += count.get<std::int64_t>();
        return pieces * 10;
    }

    std::string runData;
};

constexpr const char* kEarningsTitle = "Front/CommonTipsPanel/content/TitleText";
constexpr const char* kEarningsBody = "Front/CommonTipsPanel/content/TipsText";

TEST_F(OfflineEarnings, HiredStaffEarnWhileThePlayerIsAway) {
    PrepareStaffedBar();
    StampSave(-7200);
    const OfflineRunOutput run = Run({"--away", "3600"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const platform::Json& offline = run.report["offline"];
    ASSERT_TRUE(offline.is_object()) << run.report.dump();
    EXPECT_EQ(offline["awaySeconds"], 3600.0);
    EXPECT_GT(offline["seconds"].get<double>(), 60.0);
    EXPECT_LE(offline["seconds"].get<double>(), 3600.0 + 0.1);
    EXPECT_GT(offline["guestsServed"].get<int>(), 0) << offline.dump();
    const std::int64_t gold = offline["gold"].get<std::int64_t>();
    EXPECT_GT(gold, 0) << offline.dump();
    // The gold earned is what the purse and the boxes gained; both are what the game keeps at its end.
    EXPECT_EQ(gold, offline["goldToPurse"].get<std::int64_t>() + offline["goldToBoxes"].get<std::int64_t>());
    EXPECT_EQ(run.report["gold"].get<std::int64_t>(), kOfflineStartGold + offline["goldToPurse"].get<std::int64_t>());
    EXPECT_EQ(offline["goldToBoxes"], offline["goldInBoxes"]);  // the boxes were empty at the save
    EXPECT_EQ(StoredBoxGold(), offline["goldInBoxes"].get<std::int64_t>());
    // The played time is the run's own frame, not the hour away.
    EXPECT_LT(run.report["simSeconds"].get<double>(), 1.0);
    EXPECT_TRUE(run.report["errorLogs"].empty()) << run.report["errorLogs"].dump();

    // The dialog, on top of everything, names what the report does.
    EXPECT_EQ(run.report["panels"]["Front"], platform::Json::array({"CommonTipsPanel"}));
    EXPECT_EQ(TextAt(run.dump, kEarningsTitle), "Welcome back");
    const std::string body = TextAt(run.dump, kEarningsBody);
    EXPECT_NE(body.find("Time away: 1 h"), std::string::npos) << body;
    EXPECT_NE(body.find("Guests served: " + std::to_string(offline["guestsServed"].get<int>())), std::string::npos) << body;
    EXPECT_NE(body.find("Gold earned: " + std::to_string(gold)), std::string::npos) << body;
    EXPECT_NE(body.find("Waiting in the boxes: " + std::to_string(offline["goldInBoxes"].get<int>())), std::string::npos)
        << body;
    EXPECT_EQ(TextAt(run.dump, "Front/CommonTipsPanel/content/Btns/SureBtn/SureText"), "OK");

    // The earnings were saved with a new stamp: the next start owes nothing for the same absence.
    auto store = platform::KeyValueStore::Open(runData);
    ASSERT_NE(store, nullptr);
    const std::int64_t stamp = std::stoll(store->GetString(PlayerDataManager::kSaveTimeKey));
    EXPECT_GE(stamp, PlayerDataManager::WallClockSeconds() - 120);
}

TEST_F(OfflineEarnings, TheDialogClosesWithItsButtonAndPlayGoesOn) {
    PrepareStaffedBar();
    const std::string script = folder / "tap.txt";
    shelltest::WriteFile(script, "0.5 tap Front/CommonTipsPanel/content/Btns/SureBtn\n");
    const OfflineRunOutput run = Run({"--away", "600", "--frames", "120", "--script", script});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_GT(run.report["offline"]["seconds"].get<double>(), 0.0);
    EXPECT_EQ(run.report["panels"]["Front"], platform::Json::array());
    EXPECT_EQ(TextAt(run.dump, kEarningsTitle), "");
    EXPECT_TRUE(run.report["errorLogs"].empty()) << run.report["errorLogs"].dump();
    EXPECT_NEAR(run.report["simSeconds"].get<double>(), 2.0, 0.05);
}

TEST_F(OfflineEarnings, AFreshTutorialBarComesToRestAtOnce) {
    // Nothing saved: the tutorial's first guests drink, pay into the checkout's box and leave, and with the player
    // idle nothing more can happen.
    const OfflineRunOutput run = Run({"--away", "28800"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const platform::Json& offline = run.report["offline"];
    EXPECT_EQ(offline["stoppedEarly"], true) << offline.dump();
    EXPECT_LT(offline["seconds"].get<double>(), 600.0) << offline.dump();
    EXPECT_EQ(offline["guestsServed"], 0);
    EXPECT_EQ(offline["goldToPurse"], 0);
    EXPECT_EQ(run.report["gold"], 0);
    EXPECT_TRUE(run.report["errorLogs"].empty()) << run.report["errorLogs"].dump();
    EXPECT_NE(TextAt(run.dump, kEarningsBody).find("Your bar stood still after "), std::string::npos) << TextAt(run.dump, kEarningsBody);
}

struct NoEarningsCase {
    const char* name;
    std::int64_t stamp;               // seconds from now
    std::vector<std::string> extra;   // options beyond the common ones
    bool error;                       // an error line about the clock
};

class OfflineNoEarnings : public OfflineEarnings, public testing::WithParamInterface<NoEarningsCase> {};

TEST_P(OfflineNoEarnings, NothingIsEarnedAndThePlayGoesOn) {
    PrepareStaffedBar();
    StampSave(GetParam().stamp);
    const OfflineRunOutput run = Run(GetParam().extra);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const platform::Json& offline = run.report["offline"];
    EXPECT_EQ(offline["seconds"], 0.0) << offline.dump();
    EXPECT_EQ(offline["gold"], 0);
    EXPECT_EQ(run.report["gold"], kOfflineStartGold);
    EXPECT_EQ(run.report["panels"]["Front"], platform::Json::array());
    bool clockError = false;
    for (const auto& line : run.report["errorLogs"])
        clockError = clockError || line.get<std::string>().find("from the future") != std::string::npos;
    EXPECT_EQ(clockError, GetParam().error) << run.report["errorLogs"].dump();
    if (!GetParam().error) {
        EXPECT_TRUE(run.report["errorLogs"].empty()) << run.report["errorLogs"].dump();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfflineNoEarnings,
    testing::Values(NoEarningsCase{"StampedInTheFuture", 86400, {"--away", "3600"}, true},
                    NoEarningsCase{"ClockPutBackAMinute", 90, {"--away", "600"}, true},
                    NoEarningsCase{"HeadlessWithoutAway", -86400, {}, false},
                    NoEarningsCase{"AwayUnderAMinute", -86400, {"--away", "59"}, false}),
    [](const testing::TestParamInfo<NoEarningsCase>& info) { return std::string(info.param.name); });

TEST_F(OfflineEarnings, TheConfiguredCapBoundsTheTimeAway) {
    PrepareStaffedBar();
    // A cap of six minutes stands in for the shipped eight hours, which the planning tests cover.
    const std::string config = folder / "config.json";
    shelltest::WriteFile(config, R"({"offlineCapHours":0.1})");
    const OfflineRunOutput run = Run({"--away", "100000", "--config", config});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const platform::Json& offline = run.report["offline"];
    EXPECT_EQ(offline["awaySeconds"], 100000.0);
    EXPECT_EQ(offline["capped"], true);
    EXPECT_LE(offline["seconds"].get<double>(), 360.0 + 0.1) << offline.dump();
    const std::string body = TextAt(run.dump, kEarningsBody);
    EXPECT_NE(body.find("Time away: 27 h 46 min"), std::string::npos) << body;
    EXPECT_NE(body.find("Earnings count for at most 6 min"), std::string::npos) << body;
}

}  // namespace
