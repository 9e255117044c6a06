// The real game, headless, driven only by scripted pointer drags: the player fetches wine, serves the seated
// guests, collects their gold and buys a seat; and a hired waiter serving while the player stands still.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/UpgradePart.h"
#include "service/WineSystem.h"
#include "data/DataManager.h"
#include "data/PlayerDataManager.h"
#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "platform/io/KeyValueStore.h"
#include "platform/navigation/Navigation.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/Transform.h"
#include "service/GoldBox.h"
#include "service/Player.h"
#include "service/UnlockModel.h"
#include "service/UnlockSwitch.h"
#include "service/Wine.h"
#include "shell/ShellTestSupport.h"

namespace {

using platform::Vector3;

constexpr const char* kServiceRunGuideDone =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})";

using ServiceRunScript = e2e::WalkScript;

// The shipped bar in a test world, as the game sets it up, to plan the player's walks on its navmesh.
class ServiceRun : public shelltest::ShellSceneTest {
protected:
    void SetUp() override {
        ShellSceneTest::SetUp();
        runData = folder / "run";
        shelltest::StoreGuideRecord(runData, kServiceRunGuideDone);
        shelltest::StoreGuideRecord(dataDir, kServiceRunGuideDone);
        LoadMainScene();
        const auto loaded = world->world().LoadScene("Scenes/Bar");
        ASSERT_TRUE(loaded) << loaded.error;
        ASSERT_TRUE(platform::NavigationSystem::Of(world->world()).Build());
        world->StepFrames(90);  // the seats grow and their tables carve
        ASSERT_NE(BarManager::instance().bar(), nullptr);
    }

    Bar& TheBar() { return *BarManager::instance().bar(); }
    platform::NavigationSystem& Nav() { return platform::NavigationSystem::Of(world->world()); }

    // The walkable point nearest to `target`, and the corners from `from` to it.
    std::vector<Vector3> Route(Vector3 from, Vector3 target) {
        platform::NavMeshHit hit;
        EXPECT_TRUE(Nav().SamplePosition(target, 3.0f, hit)) << target.x << "," << target.z;
        platform::NavMeshPath path;
        Nav().CalculatePath(from, hit.position, path);
        EXPECT_EQ(path.status, platform::NavMeshPathStatus::PathComplete);
        if (path.corners.empty()) return {from};
        // The path hugs every obstacle it bends around; a drag along such an edge can stall the player on it.
        // Each bend moves a little outward, away from what it wraps around.
        std::vector<Vector3> corners = path.corners;
        for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
            Vector3 toPrev = path.corners[i - 1] - path.corners[i];
            Vector3 toNext = path.corners[i + 1] - path.corners[i];
            toPrev.y = toNext.y = 0;
            if (toPrev.Magnitude() < 1e-4f || toNext.Magnitude() < 1e-4f) continue;
            Vector3 inward = toPrev * (1.0f / toPrev.Magnitude()) + toNext * (1.0f / toNext.Magnitude());
            if (inward.Magnitude() < 1e-4f) continue;
            corners[i] = corners[i] - inward * (0.2f / inward.Magnitude());
        }
        return corners;
    }
    Vector3 WalkTo(ServiceRunScript& script, Vector3 from, Vector3 target) {
        const auto corners = Route(from, target);
        script.WalkTo(corners);
        return corners.back();
    }

    e2e::RunResult RunGame(const std::string& script, double seconds, const std::string& report) {
        // The walks are planned for the guests of a known game.
        std::vector<std::string> args{"--headless", "--seconds", std::to_string(seconds), "--seed", "1", "--data-dir",
                                      runData, "--report", report};
        if (!script.empty()) {
            const std::string file = folder / "walk.txt";
            shelltest::WriteFile(file, script);
            args.insert(args.end(), {"--script", file});
        }
        world.reset();  // the planning world is done; the game runs in its own process
        return e2e::RunNightcap(args);
    }

    std::string runData;
};

TEST_F(ServiceRun, PlayerFetchesServesCollectsAndUnlocksASeatByDragsAlone) {
    Player& player = *TheBar().player;
    ServiceRunScript script(player.moveSpeed());
    ASSERT_GT(player.moveSpeed(), 0.0f);
    Vector3 at = player.transform().position();

    // Station 1: two bottles (the first capacity) at one per collecting time.
    Wine& station = *TheBar().wines[0];
    at = WalkTo(script, at, station.scangeCenter->position());
    script.StandFor(player.collectSpeed() * static_cast<float>(player.capacity()) + 1.0);

    // The four starting seats fill in the first seconds; circling them serves the first two guests reached and,
    // on the second round, picks up their tips.
    std::vector<Vector3> seats;
    for (int i = 0; i < 4; ++i) seats.push_back(TheBar().wineSeats[i]->transform().position());
    at = WalkTo(script, at, seats[0]);
    script.StandUntil(16.0);
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i <= 4; ++i) at = WalkTo(script, at, seats[i % 4]);
        script.StandFor(1.0);
    }

    // The served guests pay at the checkout on their way out.
    at = WalkTo(script, at, TheBar().checkPoint->position());
    script.StandUntil(40.0);

    // Seat 5's switch: stand on it until the charge is done.
    UnlockSwitch* pad = TheBar().wineSeats[4]->matchingUnlockSwitch.get();
    ASSERT_NE(pad, nullptr);
    const int price = pad->unlockGold;
    at = WalkTo(script, at, pad->transform().position());
    // The pad's middle is blocked until it is bought: walk on into its edge, where the player stops.
    script.WalkTo({at, pad->transform().position()});
    script.StandFor(3.5);
    const double end = script.time() + 0.5;

    const std::string report = folder / "report.json";
    const auto run = RunGame(script.text(), end, report);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto facts = platform::json::Parse(shelltest::ReadFile(report));
    ASSERT_TRUE(facts.has_value());
    const auto& r = *facts;
    EXPECT_GE(r["guestsServed"].get<int>(), 2) << script.text();
    EXPECT_GE(r["ordersCompleted"].get<int>(), 2);
    EXPECT_GE(r["goldCollected"].get<int>(), price);
    EXPECT_EQ(r["unlocked"]["WINE_SEAT"], 5) << r.dump();
    EXPECT_EQ(r["gold"].get<int>(), r["goldCollected"].get<int>() - price);
    EXPECT_TRUE(r["errorLogs"].empty()) << r["errorLogs"].dump();

    auto store = platform::KeyValueStore::Open(runData);
    ASSERT_NE(store, nullptr);
    const auto seatsStored = platform::json::Parse(store->GetString("WINE_SEAT"));
    ASSERT_TRUE(seatsStored.has_value());
    EXPECT_EQ((*seatsStored)["5"]["isUnlock"], true);
    EXPECT_EQ((*seatsStored)["6"]["isUnlock"], false);
}

TEST_F(ServiceRun, HiredWaiterDeliversOrdersWhileThePlayerStandsStill) {
    // The stored waiter part of a player who bought the first waiter, made by the game's own part.
    WaiterPart hired(WineSystem::kWaiterTag, {});
    hired.InitPart();
    ASSERT_TRUE(PlayerDataManager::instance().ChangeCurrency(CurrencyType::Gold, 100000));
    ASSERT_TRUE(hired.UpgradeByUpgradeType(UpgradeType::WaiterCount));
    {
        auto store = platform::KeyValueStore::Open(runData);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->SetString(WineSystem::kWaiterTag, hired.ToJsonText()));
    }

    const std::string report = folder / "report.json";
    const auto run = RunGame("", 45.0, report);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto facts = platform::json::Parse(shelltest::ReadFile(report));
    ASSERT_TRUE(facts.has_value());
    const auto& r = *facts;
    EXPECT_EQ(r["waitersHired"], 1);
    EXPECT_EQ(r["upgrades"]["WaiterCount"], 1);
    EXPECT_GE(r["ordersCompleted"].get<int>(), 2) << r.dump();
    EXPECT_GE(r["guestsServed"].get<int>(), 2);
    EXPECT_TRUE(r["errorLogs"].empty()) << r["errorLogs"].dump();
}

}  // namespace
