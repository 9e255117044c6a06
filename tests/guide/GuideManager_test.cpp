// Tests of the guide states: the stored record, state changes and their operations, and where the guide resumes.
#include "guide/GuideManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/DataTestSupport.h"
#include "platform/core/Json.h"

namespace {

using datatest::AnyLineContains;
using platform::KeyValueStore;

// The three states are stored as numbers: Ready as 0, Underway as 1 and Finish as 2. The short
// names keep the case tables below readable.
constexpr GuideState R = GuideState::Ready;
constexpr GuideState U = GuideState::Underway;
constexpr GuideState F = GuideState::Finish;

// Collects the names of the operations a test causes. The constructor body runs after the members
// are built, so the temporary data directory and the world are in place before the manager is
// first touched. The observer captures this fixture by pointer, so it may only be called while the
// fixture lives.
class GuideManagerTest : public testing::Test {
protected:
    GuideManagerTest() {
        // The name arrives as a string_view and emplace_back makes a std::string of it, so the
        // list does not depend on how long the viewed text lives.
        guide().stepObserver = [this](std::string_view op) { operations.emplace_back(op); };
    }
    GuideManager& guide() { return GuideManager::instance(); }
    KeyValueStore& store() { return KeyValueStore::Shared(); }

    datatest::TempDataDir dir_;
    datatest::QuietLog quiet_;
    test::TestWorld world_;
    std::vector<std::string> operations;
};

TEST_F(GuideManagerTest, FirstStartHasEveryStepReadyInRecordOrder) {
    guide().OnInit();
    // The whole text is compared, so this pins the key order as well as the values. That order
    // differs from the order in which the steps lead on to each other, where CheckOut comes right
    // after DrinkWine.
    EXPECT_EQ(guide().ToJsonText(),
              R"({"DrinkWine":0,"OrderWine":0,"SendWine":0,"CheckOut":0,"UnlockChair":0,"GotWine":0,)"
              R"("UpgradePlayer":0,"UpgradeWorker":0})");
    // Loading from an empty store must not write a record; only a save does.
    EXPECT_FALSE(store().HasKey(GuideManager::tag));
}

TEST_F(GuideManagerTest, SavedRecordIsExactAndLoadsBack) {
    guide().OnInit();
    // The steps are finished in the order they lead on: finishing DrinkWine starts CheckOut and
    // finishing CheckOut starts OrderWine. Each step started that way is finished by a later pass,
    // so none of the four is left at 1 in the text saved below.
    for (const char* step : {GuideDefine::DrinkWine, GuideDefine::CheckOut, GuideDefine::OrderWine,
                             GuideDefine::SendWine})
        guide().SetGuideState(step, F);
    ASSERT_TRUE(guide().SaveData());
    const std::string expected =
        R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":0,"GotWine":0,)"
        R"("UpgradePlayer":0,"UpgradeWorker":0})";
    // The key is spelled out here instead of using the tag constant, so a changed tag fails this
    // test. Records already stored under the old key would no longer be found.
    EXPECT_EQ(store().GetString("Guide"), expected);

    guide().SetGuideState(GuideDefine::UnlockChair, U);  // not saved
    // A second OnInit reads the store again and replaces the states in memory, so the unsaved
    // Underway is lost and the step is Ready, as it was last saved.
    guide().OnInit();
    EXPECT_EQ(guide().GetGuideState(GuideDefine::UnlockChair), R);
    EXPECT_EQ(guide().ToJsonText(), expected);
}

// A save with no step changed stores its last text again; a change in between must reach the store.
TEST_F(GuideManagerTest, EverySaveStoresTheStatesAsTheyAreNow) {
    guide().OnInit();
    ASSERT_TRUE(guide().SaveData());
    EXPECT_EQ(store().GetString("Guide"), guide().ToJsonText());
    ASSERT_TRUE(guide().SaveData());
    EXPECT_EQ(store().GetString("Guide"), guide().ToJsonText());
    guide().SetGuideState(GuideDefine::DrinkWine, U);
    ASSERT_TRUE(guide().SaveData());
    EXPECT_EQ(store().GetString("Guide"), guide().ToJsonText());
    // Comparing the store with ToJsonText would also hold if both gave the same outdated text, so
    // the digit itself is looked for: 1 after Underway and 2 after Finish below.
    EXPECT_NE(store().GetString("Guide").find(R"("DrinkWine":1)"), std::string::npos);
    guide().SetGuideState(GuideDefine::DrinkWine, F);
    ASSERT_TRUE(guide().SaveData());
    EXPECT_NE(store().GetString("Guide").find(R"("DrinkWine":2)"), std::string::npos);
}

TEST_F(GuideManagerTest, StoredOrderIsKept) {
    // A complete record whose keys stand in another order than the built-in one. Two steps are
    // Underway, UpgradeWorker and GotWine; in the built-in order GotWine would come first, so the
    // operation run at the end shows which order is followed.
    ASSERT_TRUE(store().SetString(GuideManager::tag, R"({"UpgradeWorker":1,"DrinkWine":2,"OrderWine":2,"SendWine":2,)"
                                                     R"("CheckOut":2,"UnlockChair":2,"GotWine":1,"UpgradePlayer":2})"));
    LogCapture log;
    guide().OnInit();
    // A different order alone is no damage: with the eight steps present and their values valid,
    // nothing is reported.
    EXPECT_TRUE(datatest::Errors(log).empty());
    EXPECT_EQ(guide().guideStates().front().first, "UpgradeWorker");
    // So the first Underway step in that order is the one restored.
    guide().StartGuide();
    EXPECT_EQ(operations, std::vector<std::string>{"UpgradeWorker_CutUnderway"});
}

// One damaged record, with the text put in the store and the text the states must give after
// loading. The name becomes part of the test name, so it must be unique and hold only letters and
// digits.
struct MendCase {
    const char* name;
    const char* stored;
    const char* loaded;
};

class GuideManagerMend : public GuideManagerTest, public testing::WithParamInterface<MendCase> {};

// OnInit must come out of a damaged record with a full set of steps, one report and the damaged
// text kept aside.
TEST_P(GuideManagerMend, FillsMissingStepsLogsAndGoesOn) {
    ASSERT_TRUE(store().SetString(GuideManager::tag, GetParam().stored));
    LogCapture log;
    guide().OnInit();
    EXPECT_EQ(guide().ToJsonText(), GetParam().loaded);
    // One error is logged for a load, however many things were wrong. UnknownKeyAndBadValue has an
    // unknown key and two bad values and still gives a single line.
    EXPECT_EQ(datatest::Errors(log).size(), 1u);
    // The count stays at eight whether steps were missing or an unknown key such as Dance was
    // present, since unknown keys are dropped.
    EXPECT_EQ(guide().guideStates().size(), 8u);
    // The kept copy is the stored text unchanged, not the mended one, so what was lost can still
    // be read afterwards.
    EXPECT_EQ(datatest::KeptEntries(store(), "Guide.corrupt"), std::vector<std::string>{GetParam().stored});
}

// The log line names the record, each bad step with its value, and the state taken instead.
// SendWine 3 becomes Finish while UnlockChair 7 becomes Ready: in a damaged stored record
// DrinkWine, OrderWine, SendWine and CheckOut count as done, and the later steps start over where
// their value is unusable.
TEST_F(GuideManagerTest, ABadStateIsLoggedWithTheRecordTheStepAndTheValue) {
    ASSERT_TRUE(store().SetString(GuideManager::tag, R"({"DrinkWine":2,"OrderWine":2,"SendWine":3,"CheckOut":2,)"
                                                     R"("UnlockChair":7,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})"));
    LogCapture log;
    guide().OnInit();
    const auto errors = datatest::Errors(log);
    // Both bad values must share one line, so the three searches below look into the same text.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("guide record Guide"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("bad state 3 of step SendWine, Finish"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("bad state 7 of step UnlockChair, Ready"), std::string::npos) << errors[0];
    EXPECT_EQ(guide().GetGuideState(GuideDefine::SendWine), F);
}

// Reading a record by hand is not a stored record: nothing is assumed finished.
TEST_F(GuideManagerTest, FromJsonTextMendsMissingStepsReady) {
    std::string problem;
    // SendWine 3 loads as Finish through OnInit but as Ready here, so the assumption that the
    // early steps are done belongs to loading from the store. The call returns false although the
    // states are filled in; the result tells whether the text was usable as it stood.
    EXPECT_FALSE(guide().FromJsonText(R"({"SendWine":3})", &problem));
    for (const auto& [step, state] : guide().guideStates()) EXPECT_EQ(state, R) << step;
    EXPECT_NE(problem.find("bad state 3 of step SendWine, Ready"), std::string::npos) << problem;
}

// In these records the first four steps load as 2, even CheckOut stored as a valid 1 in
// LaterStepsBadLoadReady. A later step keeps a valid value, such as UnlockChair 1, and falls to 0
// for -1, 9, 1.5 or null. In MissingSteps the stored keys keep their order, DrinkWine, SendWine,
// OrderWine, and the missing ones follow in built-in order.
INSTANTIATE_TEST_SUITE_P(
    Records, GuideManagerMend,
    testing::Values(
        MendCase{"NotJson", "{\"DrinkWine\":2,",
                 R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":0,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})"},
        MendCase{"NotAnObject", "[2,2,2]",
                 R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":0,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})"},
        MendCase{"MissingSteps", R"({"DrinkWine":2,"SendWine":2,"OrderWine":2})",
                 R"({"DrinkWine":2,"SendWine":2,"OrderWine":2,"CheckOut":2,"UnlockChair":0,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})"},
        MendCase{"UnknownKeyAndBadValue",
                 R"({"DrinkWine":2,"Dance":1,"OrderWine":7,"SendWine":"x","CheckOut":2,"UnlockChair":1,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})",
                 R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":1,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})"},
        MendCase{"SendWineThree",
                 R"({"DrinkWine":2,"OrderWine":2,"SendWine":3,"CheckOut":2,"UnlockChair":1,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})",
                 R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":1,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})"},
        MendCase{"LaterStepsBadLoadReady",
                 R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":1,"UnlockChair":-1,"GotWine":9,"UpgradePlayer":1.5,"UpgradeWorker":null})",
                 R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":0,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- SetGuideState.

TEST_F(GuideManagerTest, EachStateRunsItsOperationOnce) {
    // Of these five calls only the first Underway and the Finish run something. The repeated
    // Underway changes nothing, and after Finish both Ready and Underway are ignored, so a
    // finished step is never shown again by SetGuideState.
    guide().SetGuideState(GuideDefine::UnlockChair, U);
    guide().SetGuideState(GuideDefine::UnlockChair, U);
    guide().SetGuideState(GuideDefine::UnlockChair, F);
    guide().SetGuideState(GuideDefine::UnlockChair, R);
    guide().SetGuideState(GuideDefine::UnlockChair, U);
    EXPECT_EQ(operations, (std::vector<std::string>{"UnlockChair_CutUnderway", "UnlockChair_CutFinish"}));
    EXPECT_EQ(guide().GetGuideState(GuideDefine::UnlockChair), F);
}

// Each step's show and finish, from a fresh record; the first two steps' finish starts the next step.
TEST_F(GuideManagerTest, EveryStepHasItsOwnOperations) {
    // Only DrinkWine and CheckOut lead on to another step. For the steps not listed here, the
    // expected list ends with their own finish.
    const std::map<std::string, std::vector<std::string>> next = {
        {"DrinkWine", {"CheckOut_CutUnderway"}},
        {"CheckOut", {"OrderWine_CutUnderway"}},
    };
    for (const char* step : GuideDefine::kStepOrder) {
        guide().FromJsonText("{}");  // every step Ready again
        // Cleared after the reset and before the calls under test, so what earlier passes ran is
        // not counted for this step.
        operations.clear();
        guide().SetGuideState(step, U);
        guide().SetGuideState(step, F);
        // The order matters: a step's own show, its own finish, and only then the show of the step
        // it leads to. For DrinkWine that is DrinkWine_CutUnderway, DrinkWine_CutFinish,
        // CheckOut_CutUnderway.
        std::vector<std::string> expected{std::string(step) + "_CutUnderway", std::string(step) + "_CutFinish"};
        if (auto it = next.find(step); it != next.end()) expected.insert(expected.end(), it->second.begin(), it->second.end());
        EXPECT_EQ(operations, expected) << step;
    }
    // DrinkWine's end leads on through CheckOut to OrderWine, each step started once.
    guide().FromJsonText("{}");
    operations.clear();
    guide().SetGuideState(GuideDefine::DrinkWine, U);
    guide().SetGuideState(GuideDefine::DrinkWine, F);
    // CheckOut is finished without setting it Underway first, because finishing DrinkWine has
    // already done that. This is why CheckOut_CutUnderway appears exactly once below.
    guide().SetGuideState(GuideDefine::CheckOut, F);
    EXPECT_EQ(operations, (std::vector<std::string>{"DrinkWine_CutUnderway", "DrinkWine_CutFinish", "CheckOut_CutUnderway",
                                                    "CheckOut_CutFinish", "OrderWine_CutUnderway"}));
    // The chain changes the state of the next step as well as running its operation, so a save
    // made now would record OrderWine as 1.
    EXPECT_EQ(guide().GetGuideState(GuideDefine::OrderWine), U);
}

// Going straight from Ready to Finish runs only the finish operation, so that operation has to
// work without its show having run.
TEST_F(GuideManagerTest, StepsCanFinishWithoutBeingShown) {
    guide().SetGuideState(GuideDefine::UpgradePlayer, F);
    EXPECT_EQ(operations, std::vector<std::string>{"UpgradePlayer_CutFinish"});
}

// A step sent to Underway and back to Ready, with the operations this must run.
struct BackToReadyCase {
    const char* step;
    std::vector<std::string> operations;
};

class GuideManagerBackToReady : public GuideManagerTest, public testing::WithParamInterface<BackToReadyCase> {};

// Only the two upgrade steps have an arrow to take away when they fall back to Ready.
TEST_P(GuideManagerBackToReady, TakesTheArrowAwayOnlyForUpgradeSteps) {
    guide().SetGuideState(GetParam().step, U);
    // Falling back is possible from Underway, unlike from Finish. For the upgrade steps it reuses
    // the _CutFinish operation, yet the state ends as Ready, so the step can be shown again later.
    guide().SetGuideState(GetParam().step, R);
    EXPECT_EQ(guide().GetGuideState(GetParam().step), R);
    EXPECT_EQ(operations, GetParam().operations);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, GuideManagerBackToReady,
    testing::Values(BackToReadyCase{"UpgradePlayer", {"UpgradePlayer_CutUnderway", "UpgradePlayer_CutFinish"}},
                    BackToReadyCase{"UpgradeWorker", {"UpgradeWorker_CutUnderway", "UpgradeWorker_CutFinish"}},
                    BackToReadyCase{"UnlockChair", {"UnlockChair_CutUnderway"}},
                    BackToReadyCase{"GotWine", {"GotWine_CutUnderway"}}),
    [](const auto& info) { return std::string(info.param.step); });

// An unknown name reads as Ready and setting it adds no entry, so it can't get into a saved
// record. The read and the write each log one error, which makes the two counted below.
TEST_F(GuideManagerTest, UnknownStepsAreReportedAndIgnored) {
    LogCapture log;
    EXPECT_EQ(guide().GetGuideState("Dance"), R);
    guide().SetGuideState("Dance", U);
    EXPECT_EQ(datatest::Errors(log).size(), 2u);
    EXPECT_TRUE(operations.empty());
    EXPECT_EQ(guide().guideStates().size(), 8u);
}

// ---- StartGuide.

struct StartCase {
    const char* name;
    std::map<std::string, GuideState> states;  // the others Ready
    std::vector<std::string> operations;
    std::map<std::string, GuideState> after;   // states to check afterwards
};

class GuideManagerStart : public GuideManagerTest, public testing::WithParamInterface<StartCase> {};

TEST_P(GuideManagerStart, DecidesWhatToShow) {
    const auto& c = GetParam();
    platform::Json record = platform::Json::object();
    // Each of the steps is written, also the Ready ones. A missing step would make this a damaged
    // record, and OnInit would then load the early steps as finished; FirstStart, which needs
    // DrinkWine to be Ready, would test something else.
    for (const char* step : GuideDefine::kStepOrder) {
        const auto it = c.states.find(step);
        record[step] = static_cast<int>(it == c.states.end() ? R : it->second);
    }
    ASSERT_TRUE(store().SetString(GuideManager::tag, platform::json::Dump(record)));
    guide().OnInit();
    guide().StartGuide();
    // The whole list is compared, so an empty expectation means that nothing at all may be shown.
    EXPECT_EQ(operations, c.operations);
    for (const auto& [step, state] : c.after) EXPECT_EQ(guide().GetGuideState(step), state) << step;
    // Resuming never writes the record.
    EXPECT_EQ(store().GetString(GuideManager::tag), platform::json::Dump(record));
}

// The four early steps done, which is the base for the cases where a later step is resumed.
const std::map<std::string, GuideState> kTutorialStart = {
    {"DrinkWine", F}, {"OrderWine", F}, {"SendWine", F}, {"CheckOut", F}};

// Both maps are taken by value, so the shared constant stays as it is while the copy is changed.
// An entry of the second map replaces one with the same key in the first or is added to it.
std::map<std::string, GuideState> With(std::map<std::string, GuideState> base,
                                       std::map<std::string, GuideState> more) {
    for (auto& [k, v] : more) base[k] = v;
    return base;
}

INSTANTIATE_TEST_SUITE_P(
    Records, GuideManagerStart,
    testing::Values(
        StartCase{"FirstStart", {}, {"DrinkWine_CutUnderway"}, {{"DrinkWine", U}, {"CheckOut", R}}},
        StartCase{"DrinkWineReadyWinsOverUnderwaySteps", {{"UnlockChair", U}}, {"DrinkWine_CutUnderway"},
                  {{"DrinkWine", U}}},
        StartCase{"TutorialComplete", With(kTutorialStart, {{"UnlockChair", F}, {"GotWine", U}, {"UpgradeWorker", F}}),
                  {}, {{"GotWine", U}}},
        StartCase{"UnlockChairUnderway", With(kTutorialStart, {{"UnlockChair", U}}), {"UnlockChair_CutUnderway"},
                  {{"UnlockChair", U}}},
        StartCase{"OnlyTheFirstUnderwayStep", With(kTutorialStart, {{"UnlockChair", F}, {"GotWine", U},
                                                                     {"UpgradePlayer", U}}),
                  {"GotWine_CutUnderway"}, {{"UpgradePlayer", U}}},
        StartCase{"UpgradeWorkerUnderway", With(kTutorialStart, {{"UnlockChair", F}, {"GotWine", F},
                                                                  {"UpgradePlayer", F}, {"UpgradeWorker", U}}),
                  {"UpgradeWorker_CutUnderway"}, {}},
        StartCase{"UnlockChairReadyBringsTwoOrderingGuests", kTutorialStart, {"OrderWine_CutUnderway"},
                  {{"OrderWine", F}, {"UnlockChair", R}}},
        // Two quits: the first before 40 gold, the second after those guests' orders started GotWine and before
        // the first bottle. The guests come again, and so does the station they need.
        StartCase{"UnlockChairReadyWithGotWineUnderway", With(kTutorialStart, {{"GotWine", U}}),
                  {"OrderWine_CutUnderway", "GotWine_CutUnderway"}, {{"GotWine", U}, {"UnlockChair", R}}},
        StartCase{"EarlyStepUnderwayShowsNothing", {{"DrinkWine", F}, {"CheckOut", U}}, {}, {{"CheckOut", U}}},
        StartCase{"NothingUnderway", With(kTutorialStart, {{"UnlockChair", F}}), {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The names are the keys of stored records and the number is a stored value, so changing either
// would make existing records load differently. EXPECT_STREQ compares the characters, not the
// pointers.
TEST(GuideDefine, StepNamesAndStates) {
    EXPECT_STREQ(GuideDefine::DrinkWine, "DrinkWine");
    EXPECT_STREQ(GuideDefine::UpgradeWorker, "UpgradeWorker");
    EXPECT_STREQ(EnumName(GuideState::Underway), "Underway");
    EXPECT_EQ(static_cast<int>(GuideState::Finish), 2);
}

}  // namespace
