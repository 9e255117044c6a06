// The tutorial's two upgrade steps end to end, from prepared data folders: while the hand points at a row only its
// gold button takes presses, and whatever the other presses, the pointed press takes the veil, the hand and the
// panel away, the player walks again, and a step recorded done has really been bought.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "platform/io/KeyValueStore.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Transform.h"
#include "service/Player.h"
#include "service/UnlockSwitch.h"
#include "shell/ShellTestSupport.h"

namespace guidedupgraderun {

using platform::Vector3;

// Everything before the upgrade steps done; the two upgrade steps as given.
std::string GuideAt(int upgradePlayer, int upgradeWorker) {
    std::string record = R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,)";
    record += R"("UpgradePlayer":)" + std::to_string(upgradePlayer);
    record += R"(,"UpgradeWorker":)" + std::to_string(upgradeWorker) + "}";
    return record;
}

constexpr const char* kPanel = "Middle_0/UpgradePanel";
constexpr const char* kPlayerTab = "Middle_0/UpgradePanel/ToggleGroup/player";
constexpr const char* kStaffTab = "Middle_0/UpgradePanel/ToggleGroup/waiter";
constexpr const char* kCapacity = "Middle_0/UpgradePanel/UpgradePlayer/Viewport/Content/PlayerCapacity/upgradeBtn/goldBtn";
constexpr const char* kCollectSpeed =
    "Middle_0/UpgradePanel/UpgradePlayer/Viewport/Content/PlayerCollectSpeed/upgradeBtn/goldBtn";
constexpr const char* kWaiters = "Middle_0/UpgradePanel/UpgradeWorker/Viewport/Content/WaiterCount/upgradeBtn/goldBtn";
constexpr const char* kVeil = "Front/circleGuidanceImg";

struct GuidedRun {
    e2e::RunResult result;
    platform::Json report;
    platform::Json dump;

    bool Shows(const std::string& path) const {
        for (const platform::Json& element : dump["elements"])
            if (element["path"] == path) return true;
        return false;
    }
    // The hand is shown below the button it points at, or home on the front layer.
    bool ShowsTheHand() const {
        for (const platform::Json& element : dump["elements"]) {
            const std::string path = element["path"].get<std::string>();
            if (path == "Front/hand" || (path.size() > 5 && path.ends_with("/hand"))) return true;
        }
        return false;
    }
    std::vector<std::string> Middle0() const {
        std::vector<std::string> names;
        for (const platform::Json& name : report["panels"]["Middle_0"]) names.push_back(name.get<std::string>());
        return names;
    }
    // Error lines other than the script's own taps on elements that are not shown.
    std::vector<std::string> OtherErrors() const {
        std::vector<std::string> errors;
        for (const platform::Json& line : report["errorLogs"]) {
            const std::string text = line.get<std::string>();
            if (text.find("script line") == std::string::npos) errors.push_back(text);
        }
        return errors;
    }
};

class GuidedUpgradeRun : public shelltest::ShellSceneTest {
protected:
    void SetUp() override {
        ShellSceneTest::SetUp();
        runData = folder / "run";
    }

    // A bar with the first table's six seats open (so gold decides the upgrade steps), `gold` and the guide as
    // given; nothing else stored.
    void Prepare(const std::string& guide, int gold) { shelltest::StoreBarAtGuide(runData, guide, gold); }

    // The walk onto the switch (after the step's camera move), a wait for the hand and the settled hole, the taps,
    // then (when `andBack`) a walk off the switch and on again; worked out on the shipped scene in this process.
    std::string Script(const std::string& guide, const std::vector<std::string>& taps, bool andBack,
                       double& afterTaps, double& afterReturn) {
        shelltest::StoreGuideRecord(dataDir, guide);
        Bar* bar = LoadShippedBar();
        if (bar == nullptr) return {};
        const Vector3 pad = bar->upgradeSwitch->transform().position();
        e2e::WalkScript script(bar->player->moveSpeed());
        script.StandUntil(3.0);
        std::vector<Vector3> corners = Route(bar->player->transform().position(), pad);
        script.WalkTo(corners);
        // The charge of a second, the pop-in, the hand half a second later and the hole closing in.
        script.StandFor(3.0);
        for (const std::string& tap : taps) script.Tap(tap, 0.6);
        script.StandFor(1.0);
        afterTaps = script.time();
        if (andBack) {
            const Vector3 aside = pad + Vector3{2.5f, 0, 0};
            const std::vector<Vector3> off = Route(corners.back(), aside);
            script.WalkTo(off);
            script.StandFor(0.3);
            script.WalkTo(Route(off.back(), pad));
            script.StandFor(1.8);
        }
        afterReturn = script.time();
        world.reset();
        return script.text();
    }

    std::vector<Vector3> Route(Vector3 from, Vector3 target) {
        platform::NavigationSystem& nav = platform::NavigationSystem::Of(world->world());
        platform::NavMeshHit hit;
        EXPECT_TRUE(nav.SamplePosition(target, 3.0f, hit));
        platform::NavMeshPath path;
        nav.CalculatePath(from, hit.position, path);
        EXPECT_EQ(path.status, platform::NavMeshPathStatus::PathComplete);
        return path.corners.empty() ? std::vector<Vector3>{from} : path.corners;
    }

    GuidedRun Run(const std::string& script, double seconds) {
        const std::string scriptFile = folder / "script.txt";
        const std::string report = folder / "report.json";
        const std::string dump = folder / "ui.json";
        shelltest::WriteFile(scriptFile, script);
        GuidedRun run;
        run.result = e2e::RunNightcap({"--headless", "--seed", "1", "--seconds", std::to_string(seconds), "--data-dir",
                                       runData, "--script", scriptFile, "--report", report, "--dump-ui", dump,
                                       "--language", "en"});
        EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
        run.report = platform::json::Parse(shelltest::ReadFile(report)).value_or(platform::Json());
        run.dump = platform::json::Parse(shelltest::ReadFile(dump)).value_or(platform::Json());
        EXPECT_TRUE(run.report.is_object()) << run.result.err;
        EXPECT_TRUE(run.dump.is_object()) << run.result.err;
        return run;
    }

    std::string runData;
};

// Carrying capacity pointed at with 110 gold: a press on collecting speed (inside the hole) buys nothing, so the
// step cannot fall back to Ready under the hand; the press on capacity buys it, finishes the step and closes all.
TEST_F(GuidedUpgradeRun, DuringUpgradePlayerOnlyCapacityTakesAPressAndItLeavesTheGameFree) {
    const std::string guide = GuideAt(1, 0);
    double afterTaps = 0, afterReturn = 0;
    const std::string script = Script(guide, {kCollectSpeed, kCapacity}, true, afterTaps, afterReturn);
    ASSERT_FALSE(script.empty());

    Prepare(guide, 110);
    const GuidedRun done = Run(script, afterTaps);
    EXPECT_TRUE(done.Middle0().empty()) << done.report.dump() << "\n" << script;
    EXPECT_FALSE(done.Shows(kVeil));
    EXPECT_FALSE(done.Shows(kPanel));
    EXPECT_FALSE(done.ShowsTheHand());
    EXPECT_EQ(done.report["guide"]["UpgradePlayer"], 2) << done.report["guide"].dump();
    EXPECT_EQ(done.report["upgrades"]["PlayerCapacity"], 1) << done.report["upgrades"].dump();
    EXPECT_EQ(done.report["upgrades"]["PlayerCollectSpeed"], 0) << "pressed under the veil";
    EXPECT_EQ(done.report["gold"].get<int>(), 110 - 20 + done.report["goldCollected"].get<int>());
    EXPECT_TRUE(done.OtherErrors().empty()) << done.report["errorLogs"].dump();

    // The joystick works again: off the switch and back on, the panel opens once more, now without the hand.
    Prepare(guide, 110);
    const GuidedRun back = Run(script, afterReturn);
    EXPECT_EQ(back.Middle0(), (std::vector<std::string>{"UpgradePanel"})) << back.report.dump();
    EXPECT_TRUE(back.Shows(kPanel));
    EXPECT_FALSE(back.Shows(kVeil));
    EXPECT_FALSE(back.ShowsTheHand());
    EXPECT_TRUE(back.OtherErrors().empty()) << back.report["errorLogs"].dump();
}

// The waiter row pointed at with 260 gold, and the presses of a player looking around first: the player tab,
// carrying capacity, the staff tab, then the waiter row. Only the last one counts: a waiter is hired, and only then
// is "hire a waiter" recorded done.
TEST_F(GuidedUpgradeRun, DuringUpgradeWorkerTheStepIsDoneOnlyWithAWaiterHired) {
    const std::string guide = GuideAt(2, 1);
    double afterTaps = 0, afterReturn = 0;
    const std::string script = Script(guide, {kPlayerTab, kCapacity, kStaffTab, kWaiters}, true, afterTaps, afterReturn);
    ASSERT_FALSE(script.empty());

    Prepare(guide, 260);
    const GuidedRun done = Run(script, afterTaps);
    EXPECT_TRUE(done.Middle0().empty()) << done.report.dump() << "\n" << script;
    EXPECT_FALSE(done.Shows(kVeil));
    EXPECT_FALSE(done.Shows(kPanel));
    EXPECT_FALSE(done.ShowsTheHand());
    EXPECT_EQ(done.report["guide"]["UpgradeWorker"], 2) << done.report["guide"].dump();
    EXPECT_EQ(done.report["upgrades"]["WaiterCount"], 1) << done.report["upgrades"].dump();
    EXPECT_EQ(done.report["waitersHired"], 1) << done.report.dump();
    EXPECT_EQ(done.report["upgrades"]["PlayerCapacity"], 0) << "pressed under the veil";
    EXPECT_EQ(done.report["gold"].get<int>(), 260 - 250 + done.report["goldCollected"].get<int>());
    EXPECT_TRUE(done.OtherErrors().empty()) << done.report["errorLogs"].dump();
    {
        auto store = platform::KeyValueStore::Open(runData);
        ASSERT_NE(store, nullptr);
        const auto stored = platform::json::Parse(store->GetString("Guide"));
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ((*stored)["UpgradeWorker"], 2) << stored->dump();
        const auto waiter = platform::json::Parse(store->GetString("WAITER"));
        ASSERT_TRUE(waiter.has_value());
        EXPECT_EQ((*waiter)["WaiterCount"]["level"], 1) << waiter->dump();
    }

    Prepare(guide, 260);
    const GuidedRun back = Run(script, afterReturn);
    EXPECT_EQ(back.Middle0(), (std::vector<std::string>{"UpgradePanel"})) << back.report.dump();
    EXPECT_FALSE(back.Shows(kVeil));
    EXPECT_FALSE(back.ShowsTheHand());
    EXPECT_EQ(back.report["waitersHired"], 1);
}

}  // namespace guidedupgraderun
