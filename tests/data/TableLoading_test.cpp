// The tables the game reads from its resources, read strictly: a value of the wrong type refuses the upgrade table
// (never a level priced 0) or leaves out the language row, always with an error line naming the file and the place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "data/LocalizationManager.h"
#include "platform/scene/Resources.h"
#include "shell/ShellTestSupport.h"

namespace {

using datatest::AnyLineContains;
using platform::LogLevel;

// Feeds damaged upgrade and language tables to the loaders, first as text held in memory and then
// as files in a temporary copy of the resources, and compares both the result and the message. An
// upgrade table is taken or refused as a whole, while a language table loses the bad row and keeps
// its neighbours. The parameterised suites hold one malformed input per case with a piece of the
// expected message. The file tests switch the resource root to their copy before any loading and
// clear it afterwards, since the root is shared by the whole process.
struct BadTableCase {
    const char* name;
    const char* text;
    const char* says;
};

// Members are built in this order and destroyed in reverse, so quiet_ is in place for the whole
// life of world_.
class UpgradeTableRefusal : public testing::TestWithParam<BadTableCase> {
protected:
    datatest::QuietLog quiet_;
    test::TestWorld world_;
};

TEST_P(UpgradeTableRefusal, RefusesTheTableAndSaysWhere) {
    const BadTableCase& c = GetParam();
    // A row of sevens stands in the output beforehand: finding it unchanged afterwards shows that
    // a refused read neither clears the caller's rows nor appends the good rows that came before
    // the bad one.
    std::vector<UpgradeData> rows{UpgradeData{7, 7, 7, true}};
    std::string problem;
    EXPECT_FALSE(DataManager::ReadUpgradeTable(c.text, rows, &problem));
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    EXPECT_EQ(rows, (std::vector<UpgradeData>{UpgradeData{7, 7, 7, true}})) << "nothing read on a refusal";

    // The same text now goes through the loader, which reports to the log instead of an out
    // parameter. The capture starts here so that it holds what this second call says.
    LogCapture log;
    EXPECT_FALSE(DataManager::instance().LoadUpgradeDataFromText(UpgradeType::PlayerCapacity, c.text));
    EXPECT_TRUE(AnyLineContains(log, c.says, LogLevel::Error));
    EXPECT_FALSE(DataManager::instance().upgradeDataDic().contains(UpgradeType::PlayerCapacity));
}

// Rows count from 0, so in LevelAsText the good first row is row 0 and the bad one is "row 1". A
// price of -1 is the lowest accepted, which makes -2 the nearest refused value. MemberOfOtherCase
// shows that member names match whatever their case, and that the message spells them as the table
// does. PriceTooBig uses 2^32, which would wrap to a price of 0 in 32 bits. The case names become
// test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Tables, UpgradeTableRefusal,
    testing::Values(
        BadTableCase{"PriceAsText", R"([{"level":0,"result":2,"upgradeGold":"20","isMax":false}])",
                     R"(row 0: "upgradeGold" must be a whole number of at least -1, not "20")"},
        BadTableCase{"PriceAsFraction", R"([{"level":0,"result":2,"upgradeGold":20.5}])", R"("upgradeGold")"},
        BadTableCase{"PriceBelowAdvert", R"([{"level":0,"result":2,"upgradeGold":-2}])", "not -2"},
        BadTableCase{"LevelAsText", R"([{"level":0,"result":1},{"level":"1","result":2}])",
                     R"(row 1: "level" must be a whole number)"},
        BadTableCase{"ResultAsText", R"([{"level":0,"result":"2.0"}])", R"("result" must be a number)"},
        BadTableCase{"ResultNull", R"([{"level":0,"result":null}])", R"("result" must be a number, not null)"},
        BadTableCase{"IsMaxAsNumber", R"([{"level":0,"result":1,"isMax":1}])", R"("isMax" must be true or false)"},
        BadTableCase{"MemberOfOtherCase", R"([{"LEVEL":0,"UpgradeGold":"5"}])", R"("UpgradeGold" must be)"},
        BadTableCase{"RowNotObject", R"([{"level":0,"result":1},3])", "row 1: not an object"},
        BadTableCase{"Empty", "[]", "no rows"},
        BadTableCase{"NotArray", R"({"level":0})", "not a JSON array"},
        BadTableCase{"NotJson", R"([{"level":0,)", "not valid JSON"},
        BadTableCase{"PriceTooBig", R"([{"level":0,"result":1,"upgradeGold":4294967296}])", "4294967296"}),
    [](const testing::TestParamInfo<BadTableCase>& info) { return std::string(info.param.name); });

class TableFilesTest : public testing::Test {
protected:
    // "Res" is created first because the copy makes just the last folder of its target path. Tests
    // may then damage or delete tables without touching the originals.
    void SetUp() override {
        std::filesystem::create_directories(folder / "Res");
        std::filesystem::copy(shelltest::ResDir() + "/Res/Data", folder / "Res/Data",
                              std::filesystem::copy_options::recursive);
        platform::Resources::SetRoot(folder.path());
    }
    // Runs before the fixture's members are destroyed, so the root stops pointing into the
    // temporary folder while that folder still exists.
    void TearDown() override { platform::Resources::SetRoot({}); }

    shelltest::TempFolder folder;
    datatest::QuietLog quiet_;
    test::TestWorld world_;
};

TEST_F(TableFilesTest, ShippedTablesAreSound) {
    EXPECT_EQ(DataManager::instance().LoadTables(), "");
    EXPECT_EQ(DataManager::instance().upgradeDataDic().size(), std::size(kUpgradeTypeNames));
    EXPECT_EQ(LocalizationManager::LoadTable(), "");
    ASSERT_NE(LocalizationManager::languageDataDic(), nullptr);
    EXPECT_FALSE(LocalizationManager::languageDataDic()->empty());
}

// The start checks the tables and keeps what it read: Main's start-up reads no table file a second time, so a file
// changed (or gone) since is not seen and nothing is logged.
TEST_F(TableFilesTest, TheTablesCheckedAtTheStartAreNotReadAgain) {
    ASSERT_EQ(DataManager::instance().LoadTables(), "");
    const auto checked = DataManager::instance().upgradeDataDic();
    ASSERT_EQ(checked.size(), std::size(kUpgradeTypeNames));
    for (const auto& [type, name] : kUpgradeTypeNames) {
        const std::filesystem::path file = folder.path() / "Res/Data" / (std::string(name) + ".json");
        if (type == UpgradeType::CashierCount) std::filesystem::remove(file);
        else shelltest::WriteFile(file, R"([{"level":0,"result":1,"upgradeGold":"10"}])");
    }
    LogCapture log;
    DataManager::instance().OnInit();
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
    EXPECT_EQ(DataManager::instance().upgradeDataDic(), checked);
}

// So is the language table: the first lookup takes its text from what the start read.
TEST_F(TableFilesTest, TheLanguageTableCheckedAtTheStartIsNotReadAgain) {
    ASSERT_EQ(LocalizationManager::LoadTable(), "");
    std::filesystem::remove(folder.path() / "Res/Data/Language.json");
    LogCapture log;
    EXPECT_EQ(LocalizationManager::GetLanguageData(900007), "提示");
    EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
}

TEST_F(TableFilesTest, DamagedTableFileIsNamedByCheckAndByTheLoad) {
    shelltest::WriteFile(folder / "Res/Data/WaiterCount.json", R"([{"level":0,"result":1,"upgradeGold":"10"}])");
    const std::string file = (folder.path() / "Res/Data/WaiterCount.json").generic_string();
    const std::string problem = DataManager::instance().LoadTables();
    EXPECT_EQ(problem, file + R"(: row 0: "upgradeGold" must be a whole number of at least -1, not "10")");
    EXPECT_TRUE(DataManager::instance().upgradeDataDic().empty()) << "nothing loaded on a refusal";
    LogCapture log;
    DataManager::instance().OnInit();
    EXPECT_TRUE(AnyLineContains(log, file, LogLevel::Error));
    EXPECT_FALSE(DataManager::instance().upgradeDataDic().contains(UpgradeType::WaiterCount));
    EXPECT_TRUE(DataManager::instance().upgradeDataDic().contains(UpgradeType::WaiterCapacity)) << "the others load";
}

TEST_F(TableFilesTest, MissingTableFilesAreNamedAsMissing) {
    std::filesystem::remove(folder / "Res/Data/CashierCount.json");
    EXPECT_NE(DataManager::instance().LoadTables().find("Res/Data/CashierCount: the upgrade table is missing"),
              std::string::npos);
    EXPECT_TRUE(DataManager::instance().upgradeDataDic().empty());
    std::filesystem::remove(folder / "Res/Data/Language.json");
    EXPECT_NE(LocalizationManager::LoadTable().find("Res/Data/Language: the language table is missing"),
              std::string::npos);
    EXPECT_EQ(LocalizationManager::languageDataDic(), nullptr) << "nothing loaded on a refusal";
    LogCapture log;
    EXPECT_EQ(LocalizationManager::GetLanguageData(900007), LocalizationManager::kMissingText);
    EXPECT_TRUE(AnyLineContains(log, "the language table is missing", LogLevel::Error));
}

TEST_F(TableFilesTest, DamagedLanguageFileIsNamed) {
    shelltest::WriteFile(folder / "Res/Data/Language.json", R"([{"templateId":900007,)");
    const std::string file = (folder.path() / "Res/Data/Language.json").generic_string();
    const std::string problem = LocalizationManager::LoadTable();
    EXPECT_EQ(problem.rfind(file + ": not valid JSON", 0), 0u) << problem;
    EXPECT_EQ(LocalizationManager::languageDataDic(), nullptr) << "nothing loaded on a refusal";
    LogCapture log;
    LocalizationManager::LoadLanguageData();
    EXPECT_TRUE(AnyLineContains(log, file + " is not a JSON array of rows", LogLevel::Error));
}

struct BadRowCase {
    const char* name;
    const char* row;
    const char* says;
};

// The bad row is spliced between two good ones, so each case must supply exactly one JSON value
// without a comma around it.
class LanguageRowRefusal : public testing::TestWithParam<BadRowCase> {
protected:
    datatest::QuietLog quiet_;
    test::TestWorld world_;
};

TEST_P(LanguageRowRefusal, LeavesOutTheRowAndKeepsTheOthers) {
    const BadRowCase& c = GetParam();
    // The good rows have ids 1 and 3 at indexes 0 and 2, which puts the case's row at index 1. The
    // last row has no "desc" and the first has an empty one; as a single error is expected below,
    // neither counts as a fault.
    const std::string text = std::string(R"([{"templateId":1,"desc":"","Chinese":"一","English":"one"},)") + c.row +
                             R"(,{"templateId":3,"Chinese":"三","English":"three"}])";
    LogCapture log;
    // Leaving out a row still counts as a successful load, unlike a bad row in an upgrade table.
    EXPECT_TRUE(LocalizationManager::LoadLanguageDataFromText(text));
    const auto errors = datatest::Errors(log);
    // Exactly one error: the good rows must draw none. It is an ASSERT because errors[0] is read
    // next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("row 1: "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    const auto* table = LocalizationManager::languageDataDic();
    ASSERT_NE(table, nullptr);
    // For SameIdAgain this is the check that matters: id 1 must still say "one", not "again". A
    // missing id makes at() throw, which also fails the test.
    EXPECT_EQ(table->at(1).English, "one");
    EXPECT_EQ(table->at(3).English, "three");
    EXPECT_FALSE(table->contains(0)) << "a bad id is never read as 0";
    // If id 2 is in the table at all, it must not be there with a blank text, as a row stored
    // halfway would be.
    EXPECT_FALSE(table->contains(2) && table->at(2).English.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LanguageRowRefusal,
    testing::Values(BadRowCase{"IdAsText", R"({"templateId":"2","Chinese":"二","English":"two"})",
                               R"("templateId" must be a whole number, not "2")"},
                    BadRowCase{"NoId", R"({"Chinese":"二","English":"two"})", R"(no "templateId")"},
                    BadRowCase{"TextAsNumber", R"({"templateId":2,"Chinese":"二","English":2})",
                               R"("English" must be a string, not 2)"},
                    BadRowCase{"DescAsArray", R"({"templateId":2,"desc":[],"Chinese":"二","English":"two"})",
                               R"("desc" must be a string)"},
                    BadRowCase{"NotObject", R"("two")", "not an object"},
                    BadRowCase{"SameIdAgain", R"({"templateId":1,"Chinese":"又","English":"again"})",
                               "templateId 1 again; the first row of it is kept"}),
    [](const testing::TestParamInfo<BadRowCase>& info) { return std::string(info.param.name); });

}  // namespace
