// The interface end to end: the real game, headless, driven by scripts of keys, taps and drags, read back through
// its report, its log, its UI dump and what it stored.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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

namespace panelrun {

using platform::Vector3;

constexpr const char* kGuideDone =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})";

constexpr const char* kTipsSure = "Front/CommonTipsPanel/content/Btns/SureBtn";
constexpr const char* kUpgradeClose = "Middle_0/UpgradePanel/CloseBtn";
constexpr const char* kCapacityRow = "Middle_0/UpgradePanel/UpgradePlayer/Viewport/Content/PlayerCapacity";

// What a run left behind.
struct PanelRun {
    e2e::RunResult result;
    platform::Json report;
    platform::Json dump;

    // The dumped element at a path, or null.
    const platform::Json* Element(const std::string& path) const { return e2e::DumpedElement(dump, path); }
    std::string TextAt(const std::string& path) const {
        const platform::Json* element = Element(path);
        return element != nullptr && (*element)["text"].is_string() ? (*element)["text"].get<std::string>() : "<none>";
    }
    std::vector<std::string> Panels(const char* layer) const {
        std::vector<std::string> names;
        for (const platform::Json& name : report["panels"][layer]) names.push_back(name.get<std::string>());
        return names;
    }
};

class PanelsRun : public shelltest::ShellSceneTest {
protected:
    void SetUp() override {
        ShellSceneTest::SetUp();
        runData = folder / "run";
        shelltest::StoreGuideRecord(runData, kGuideDone);
    }

    PanelRun Run(const std::string& script, double seconds, std::vector<std::string> extra = {}) {
        const std::string scriptFile = folder / "script.txt";
        const std::string report = folder / "report.json";
        const std::string dump = folder / "ui.json";
        shelltest::WriteFile(scriptFile, script);
        // The scripts are timed for a known game (its guests walk where the player does).
        std::vector<std::string> args{"--headless", "--seconds", std::to_string(seconds), "--seed", "1", "--data-dir",
                                      runData, "--script", scriptFile, "--report", report, "--dump-ui", dump};
        args.insert(args.end(), extra.begin(), extra.end());
        PanelRun run;
        run.result = e2e::RunNightcap(args);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
        run.report = platform::json::Parse(shelltest::ReadFile(report)).value_or(platform::Json());
        run.dump = platform::json::Parse(shelltest::ReadFile(dump)).value_or(platform::Json());
        EXPECT_TRUE(run.report.is_object()) << run.result.err;
        EXPECT_TRUE(run.dump.is_object()) << run.result.err;
        return run;
    }

    std::string runData;
};

TEST_F(PanelsRun, F4ThenATapOnContinueClosesTheDialogAndLogsTheAnswer) {
    const PanelRun open = Run("1 key F4\n", 2.0);
    EXPECT_EQ(open.Panels("Front"), (std::vector<std::string>{"CommonTipsPanel"}));
    EXPECT_NE(open.Element(kTipsSure), nullptr);
    EXPECT_TRUE((*open.Element(kTipsSure))["input"].get<bool>());

    const PanelRun answered = Run("1 key F4\n1.5 tap Front/CommonTipsPanel/content/Btns/SureBtn\n", 2.5, {"--verbose"});
    EXPECT_TRUE(answered.Panels("Front").empty()) << answered.report.dump();
    EXPECT_EQ(answered.Element(kTipsSure), nullptr);  // popped out and hidden
    EXPECT_NE(answered.result.err.find("[MyLog]继续游戏"), std::string::npos) << answered.result.err;
    EXPECT_EQ(answered.result.err.find("放弃继续"), std::string::npos);
    EXPECT_TRUE(answered.report["errorLogs"].empty()) << answered.report["errorLogs"].dump();
    // The main panel on its own layer stayed.
    EXPECT_EQ(answered.Panels("Middle_2"), (std::vector<std::string>{"MainPanel"}));
}

TEST_F(PanelsRun, F3ShowsItsTextsInTheChosenLanguage) {
    struct LanguageCase {
        const char* language;
        const char* title;
        const char* body;
        const char* cancel;
    };
    for (LanguageCase c : {LanguageCase{"en", "Tips", "This is a test tip.", "Cancel"},
                           LanguageCase{"zh", "提示", "这是一条测试提示。", "取消"}}) {
        const PanelRun run = Run("0.5 key F3\n", 1.5, {"--language", c.language});
        EXPECT_EQ(run.TextAt("Front/CommonTipsPanel/content/TitleText"), c.title) << c.language;
        EXPECT_EQ(run.TextAt("Front/CommonTipsPanel/content/TipsText"), c.body) << c.language;
        EXPECT_EQ(run.TextAt("Front/CommonTipsPanel/content/Btns/CancelBtn/CancelText"), c.cancel) << c.language;
        EXPECT_EQ(run.Element(kTipsSure), nullptr) << c.language;  // no confirm button on this dialog
        const platform::Json* card = run.Element("Front/CommonTipsPanel/content");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ((*card)["sprite"], "commontipsbg/0");
        EXPECT_TRUE(run.report["errorLogs"].empty()) << run.report["errorLogs"].dump();
    }
}

TEST_F(PanelsRun, ATapOnAMissingOrHiddenElementIsAnErrorNamingPathAndLine) {
    const PanelRun run = Run("# nothing is open\n0.5 tap Front/CommonTipsPanel/content/Btns/SureBtn\n0.7 tap Middle_2/Nope\n", 1.0);
    const auto& errors = run.report["errorLogs"];
    ASSERT_EQ(errors.size(), 2u) << errors.dump();
    EXPECT_NE(errors[0].get<std::string>().find("script line 2: tap Front/CommonTipsPanel/content/Btns/SureBtn"),
              std::string::npos);
    EXPECT_NE(errors[1].get<std::string>().find("script line 3: tap Middle_2/Nope: no such element"), std::string::npos);
}

TEST_F(PanelsRun, TheDumpListsTheHudWithScreenRectanglesTextsAndSprites) {
    const PanelRun run = Run("", 1.0, {"--language", "en"});
    EXPECT_EQ(run.dump["screen"], platform::Json::array({1080, 1920}));
    const platform::Json* gold = run.Element("Middle_2/MainPanel/GoldInfo/value");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ((*gold)["text"], "0.0");
    EXPECT_FALSE((*gold)["input"].get<bool>());
    const auto& rect = (*gold)["rect"];
    ASSERT_EQ(rect.size(), 4u);
    EXPECT_GT(rect[1].get<float>(), 1500.0f);  // near the top of the screen
    EXPECT_EQ(run.TextAt("Middle_2/MainPanel/GoldInfo/label"), "Gold");
    const platform::Json* coin = run.Element("Middle_2/MainPanel/GoldInfo/icon");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ((*coin)["sprite"], "ui/coin");
    // Nothing of the display takes a press but its menu button in the corner: the joystick has the play area.
    for (const platform::Json& element : run.dump["elements"]) {
        const bool menuButton = element["path"] == "Middle_2/MainPanel/MenuBtn";
        EXPECT_EQ(element["input"].get<bool>(), menuButton) << element.dump();
    }
}

using WalkScript = e2e::WalkScript;

class UpgradeRun : public PanelsRun {
protected:
    void SetUp() override {
        PanelsRun::SetUp();
        FreshRunData();
        shelltest::StoreGuideRecord(dataDir, kGuideDone);
        LoadMainScene();
        const auto loaded = world->world().LoadScene("Scenes/Bar");
        ASSERT_TRUE(loaded) << loaded.error;
        ASSERT_TRUE(platform::NavigationSystem::Of(world->world()).Build());
        world->StepFrames(2);
        ASSERT_NE(BarManager::instance().bar(), nullptr);
    }

    // A player with gold and the guide done, the record as the game stores it, and no stored parts yet.
    void FreshRunData(int gold = 1000) {
        std::filesystem::remove(runData + "/prefs.db");
        shelltest::StoreGuideRecord(runData, kGuideDone);
        shelltest::StorePlayerRecord(
            runData, R"({"gameState":0,"isSound_BGM":true,"isSound_Effect":true,"isSound":true,"isVibrate":true,)"
                     R"("defaultLanguage":0,"currencyDic":{"Gold":)" +
                         std::to_string(gold) + R"(,"Diamond":0}})");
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
};

// With gold, the player walks onto the upgrade switch; a tap on the capacity row's gold button buys level 1; the
// close button closes the panel, which comes back only after stepping off and on again.
TEST_F(UpgradeRun, BuyingCapacityOnTheSwitchClosingAndReopeningOnlyAfterSteppingOff) {
    Bar& bar = *BarManager::instance().bar();
    ASSERT_NE(bar.upgradeSwitch, nullptr);
    const Vector3 pad = bar.upgradeSwitch->transform().position();
    Vector3 at = bar.player->transform().position();
    WalkScript script(bar.player->moveSpeed());
    auto corners = Route(at, pad);
    script.WalkTo(corners);
    at = corners.back();
    script.StandFor(1.8);  // the charge of a second, then the pop-in
    script.Tap(std::string(kCapacityRow) + "/upgradeBtn/goldBtn", 1.0);
    const double afterPurchase = script.time();
    script.Tap(kUpgradeClose, 1.5);  // and on the switch all that while
    const double afterClose = script.time();
    const Vector3 aside = pad + Vector3{2.5f, 0, 0};
    corners = Route(at, aside);
    script.WalkTo(corners);
    script.StandFor(0.3);
    script.WalkTo(Route(corners.back(), pad));
    script.StandFor(1.8);
    const double afterReturn = script.time();
    world.reset();

    const PanelRun bought = Run(script.text(), afterPurchase, {"--language", "en"});
    EXPECT_EQ(bought.Panels("Middle_0"), (std::vector<std::string>{"UpgradePanel"})) << script.text();
    EXPECT_EQ(bought.report["upgrades"]["PlayerCapacity"], 1) << bought.report.dump();
    EXPECT_EQ(bought.report["gold"].get<int>(), 1000 - 20 + bought.report["goldCollected"].get<int>());
    EXPECT_EQ(bought.TextAt(std::string(kCapacityRow) + "/upgradeBtn/goldBtn/value"), " 150");
    EXPECT_EQ(bought.TextAt(std::string(kCapacityRow) + "/progress/value"), "8.33%");
    EXPECT_TRUE(bought.report["errorLogs"].empty()) << bought.report["errorLogs"].dump();
    {
        auto store = platform::KeyValueStore::Open(runData);
        ASSERT_NE(store, nullptr);
        const auto player = platform::json::Parse(store->GetString("PLAYER"));
        ASSERT_TRUE(player.has_value());
        EXPECT_EQ((*player)["PlayerCapacity"]["level"], 1) << player->dump();
    }

    // The same game again from the start, on to the close and a while on the switch.
    FreshRunData();
    const PanelRun closed = Run(script.text(), afterClose);
    EXPECT_TRUE(closed.Panels("Middle_0").empty()) << closed.report.dump();
    EXPECT_EQ(closed.Element("Middle_0/UpgradePanel"), nullptr);
    EXPECT_EQ(closed.report["upgrades"]["PlayerCapacity"], 1);

    // And on to stepping off and back on.
    FreshRunData();
    const PanelRun reopened = Run(script.text(), afterReturn);
    EXPECT_EQ(reopened.Panels("Middle_0"), (std::vector<std::string>{"UpgradePanel"})) << reopened.report.dump();
    EXPECT_NE(reopened.Element(kUpgradeClose), nullptr);
    EXPECT_TRUE(reopened.report["errorLogs"].empty()) << reopened.report["errorLogs"].dump();
}

// With 30 gold: the first capacity level (20) buys and the row moves on to "Lv 2 -> 3"; the next price (150) is
// beyond the 10 left, so its press buys nothing and says why in a toast over the panel.
TEST_F(UpgradeRun, APriceBeyondTheGoldIsRefusedWithAToastAndOneWithinItBuys) {
    Bar& bar = *BarManager::instance().bar();
    ASSERT_NE(bar.upgradeSwitch, nullptr);
    WalkScript script(bar.player->moveSpeed());
    script.WalkTo(Route(bar.player->transform().position(), bar.upgradeSwitch->transform().position()));
    script.StandFor(1.8);
    const std::string button = std::string(kCapacityRow) + "/upgradeBtn/goldBtn";
    script.Tap(button, 0.5);
    const double afterPurchase = script.time();
    script.Tap(button, 0.5);
    const double afterRefusal = script.time();
    world.reset();

    struct Moment {
        double seconds;
        int level;
        const char* levelText;
        const char* nextText;
        const char* price;
        const char* toast;  // nullptr: no toast shown
    };
    for (Moment m : {Moment{afterPurchase, 1, "Lv 2 -> 3", "3 -> 4 bottles", " 150", nullptr},
                     Moment{afterRefusal, 1, "Lv 2 -> 3", "3 -> 4 bottles", " 150", "Not enough gold"}}) {
        FreshRunData(30);
        const PanelRun run = Run(script.text(), m.seconds, {"--language", "en"});
        EXPECT_EQ(run.report["upgrades"]["PlayerCapacity"], m.level) << script.text();
        EXPECT_EQ(run.report["gold"].get<int>(), 30 - 20 + run.report["goldCollected"].get<int>());
        EXPECT_EQ(run.TextAt(std::string(kCapacityRow) + "/level"), m.levelText);
        EXPECT_EQ(run.TextAt(std::string(kCapacityRow) + "/next"), m.nextText);
        EXPECT_EQ(run.TextAt(std::string(kCapacityRow) + "/upgradeBtn/goldBtn/value"), m.price);
        if (m.toast != nullptr) EXPECT_EQ(run.TextAt("Middle_2/MainPanel/Toast/text"), m.toast);
        else EXPECT_EQ(run.Element("Middle_2/MainPanel/Toast/text"), nullptr);
        // The panel stays up for the next purchase, and nothing went wrong on the way.
        EXPECT_EQ(run.Panels("Middle_0"), (std::vector<std::string>{"UpgradePanel"}));
        EXPECT_TRUE(run.report["errorLogs"].empty()) << run.report["errorLogs"].dump();
    }
}

// The toast comes and goes: a second and a half after the refusal it is gone from the screen.
TEST_F(UpgradeRun, TheToastFadesAwayAfterAMoment) {
    Bar& bar = *BarManager::instance().bar();
    WalkScript script(bar.player->moveSpeed());
    script.WalkTo(Route(bar.player->transform().position(), bar.upgradeSwitch->transform().position()));
    script.StandFor(1.8);
    script.Tap(std::string(kCapacityRow) + "/upgradeBtn/goldBtn", 1.7);
    world.reset();
    FreshRunData(0);
    const PanelRun run = Run(script.text(), script.time(), {"--language", "en"});
    EXPECT_EQ(run.report["upgrades"]["PlayerCapacity"], 0);
    EXPECT_EQ(run.Element("Middle_2/MainPanel/Toast/text"), nullptr);
    EXPECT_EQ(run.Panels("Middle_0"), (std::vector<std::string>{"UpgradePanel"}));
}

}  // namespace panelrun
