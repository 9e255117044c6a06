// The run report: its keys and values, the guide by step, and the error lines the collector keeps.
#include "shell/RunReport.h"

#include <gtest/gtest.h>

#include "guide/GuideManager.h"
#include "support/TestWorld.h"
#include "ui/UIPanelManager.h"

namespace {

TEST(RunReport, HasEveryKeyInOrder) {
    RunFacts facts;
    facts.frames = 120;
    facts.simSeconds = 2;
    facts.wallSeconds = 0.25;
    facts.gold = 40;
    facts.language = "English";
    facts.guide = {{"DrinkWine", 2}, {"OrderWine", 1}};
    facts.unlocked = {{"WINE_SEAT", 5}};
    facts.upgrades = {{"PlayerCapacity", 1}};
    facts.guestsArrived = 3;
    facts.guestsServed = 2;
    facts.ordersCompleted = 4;
    facts.goldCollected = 50;
    facts.waitersHired = 1;
    facts.cashiersHired = 0;
    facts.errorLogs = {"boom"};
    EXPECT_EQ(platform::json::Dump(RunReportJson(facts)),
              R"({"frames":120,"simSeconds":2.0,"wallSeconds":0.25,"gold":40,"language":"English",)"
              R"("guide":{"DrinkWine":2,"OrderWine":1},"unlocked":{"WINE_SEAT":5},"upgrades":{"PlayerCapacity":1},)"
              R"("guestsArrived":3,"guestsServed":2,"ordersCompleted":4,"goldCollected":50,"waitersHired":1,)"
              R"("cashiersHired":0,"errorLogs":["boom"]})");
}

TEST(RunReport, NamesTheSeedAfterTheTimesWhenTheFactsCarryIt) {
    RunFacts facts;
    facts.wallSeconds = 0.25;
    facts.seed = 4294967295u;
    const std::string text = platform::json::Dump(RunReportJson(facts));
    EXPECT_NE(text.find(R"("wallSeconds":0.25,"seed":4294967295,"gold":0,)"), std::string::npos) << text;
    EXPECT_FALSE(RunReportJson(RunFacts{}).contains("seed"));
}

TEST(RunReport, EmptyPartsAreEmptyObjectsAndArrays) {
    const platform::Json report = RunReportJson(RunFacts{});
    EXPECT_TRUE(report["unlocked"].is_object());
    EXPECT_TRUE(report["upgrades"].is_object());
    EXPECT_TRUE(report["guide"].is_object());
    EXPECT_TRUE(report["errorLogs"].is_array());
    EXPECT_TRUE(report["errorLogs"].empty());
}

TEST(RunReport, CollectsTheGuideTheCountersAndTheErrors) {
    test::TestWorld world;
    GuideManager::instance().SetGuideState(GuideDefine::DrinkWine, GuideState::Underway);
    RunStats::instance().guestsArrived = 7;
    RunStats::instance().cashiersHired = 2;
    const RunFacts facts = CollectRunFacts(10, 0.5, 0.01, {"e1"});
    ASSERT_EQ(facts.guide.size(), 8u);
    EXPECT_EQ(facts.guide[0], (std::pair<std::string, int>{"DrinkWine", 1}));
    EXPECT_EQ(facts.guide[2].first, "SendWine");
    EXPECT_EQ(facts.guestsArrived, 7);
    EXPECT_EQ(facts.cashiersHired, 2);
    EXPECT_EQ(facts.frames, 10);
    EXPECT_EQ(facts.gold, 0);
    EXPECT_EQ(facts.errorLogs, std::vector<std::string>{"e1"});
}

TEST(RunReport, PanelsByLayerBottomToTopBeforeTheStateHash) {
    RunFacts facts;
    facts.panels = {{"Front", {}}, {"Middle_0", {"UpgradePanel"}}, {"Middle_2", {"MainPanel", "MainPanel"}}};
    facts.stateHash = "ab";
    const std::string text = platform::json::Dump(RunReportJson(facts));
    EXPECT_NE(text.find(R"("errorLogs":[],"panels":{"Front":[],"Middle_0":["UpgradePanel"],)"
                        R"("Middle_2":["MainPanel","MainPanel"]},"stateHash":"ab"})"),
              std::string::npos)
        << text;
}

TEST(RunReport, CollectsEveryLayerEvenWithoutPanels) {
    test::TestWorld world;
    const RunFacts facts = CollectRunFacts(1, 0.1, 0.01, {});
    ASSERT_EQ(facts.panels.size(), 5u);
    const std::vector<std::string> layers{"Front", "Middle_0", "Middle_1", "Middle_2", "Later"};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        EXPECT_EQ(facts.panels[i].first, layers[i]);
        EXPECT_TRUE(facts.panels[i].second.empty());
    }
    EXPECT_FALSE(UIPanelManager::HasInstance());  // asking made no manager
}

TEST(RunReport, RunStatsStartAtZeroInEveryWorld) {
    {
        test::TestWorld world;
        RunStats::instance().ordersCompleted = 9;
    }
    test::TestWorld world;
    EXPECT_EQ(RunStats::instance().ordersCompleted, 0);
}

TEST(ErrorLogCollector, KeepsErrorsOnlyAndStopsWhenGone) {
    std::vector<std::string> kept;
    {
        ErrorLogCollector collector;
        platform::Log::Info("fine");
        platform::Log::Warning("careful");
        platform::Log::Error("broken");
        platform::Log::Error("broken again");
        kept = collector.lines();
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"broken", "broken again"}));
    ErrorLogCollector later;
    EXPECT_TRUE(later.lines().empty());
}

}  // namespace
