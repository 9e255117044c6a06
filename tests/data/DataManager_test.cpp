// Tests of the upgrade tables: reading rows, lookups and their failures, and the economy of the shipped tables.
#include "data/DataManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "data/DataTestSupport.h"
#include "support/TempFolder.h"
#include "platform/scene/Resources.h"

namespace {

using datatest::AnyLineContains;

class DataManagerTest : public testing::Test {
protected:
    DataManager& manager() { return DataManager::instance(); }
    datatest::QuietLog quiet_;
    test::TestWorld world_;
};

TEST_F(DataManagerTest, ReadsRowsWithMemberNamesOfAnyCase) {
    ASSERT_TRUE(manager().LoadUpgradeDataFromText(
        UpgradeType::PlayerCapacity,
        R"([{"LEVEL":0,"Result":2,"upgradegold":20,"ISMAX":false},{"level":1,"result":2.5,"extra":"x","isMax":true}])"));
    EXPECT_EQ(manager().GetMaxLevel(UpgradeType::PlayerCapacity), 1);
    EXPECT_EQ(manager().GetUpgradeData(UpgradeType::PlayerCapacity, 0), (UpgradeData{0, 2.0f, 20, false}));
    // A missing member reads as 0; members of other names are ignored.
    EXPECT_EQ(manager().GetUpgradeData(UpgradeType::PlayerCapacity, 1), (UpgradeData{1, 2.5f, 0, true}));
}

TEST_F(DataManagerTest, OneRowTableHasMaxLevelZero) {
    ASSERT_TRUE(manager().LoadUpgradeDataFromText(UpgradeType::CashierCount, R"([{"level":0,"result":1,"isMax":true}])"));
    EXPECT_EQ(manager().GetMaxLevel(UpgradeType::CashierCount), 0);
    EXPECT_TRUE(manager().GetUpgradeData(UpgradeType::CashierCount, 0).isMax);
}

TEST_F(DataManagerTest, UnknownTypeLogsAndGivesZeroedRowAndMinusOne) {
    LogCapture log;
    EXPECT_EQ(manager().GetUpgradeData(UpgradeType::WaiterCount, 0), UpgradeData{});
    EXPECT_EQ(manager().GetMaxLevel(UpgradeType::WaiterCount), -1);
    const auto errors = datatest::Errors(log);
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& line : errors) EXPECT_NE(line.find("upgradeDataDic 中没有此 key WaiterCount"), std::string::npos);
}

struct PastEndCase {
    int level;
    int expectedLevel;
    const char* logged;
};

class DataManagerPastEnd : public DataManagerTest, public testing::WithParamInterface<PastEndCase> {};

TEST_P(DataManagerPastEnd, LogsAndGivesTheNearestRow) {
    ASSERT_TRUE(manager().LoadUpgradeDataFromText(
        UpgradeType::WaiterCapacity, R"([{"level":0,"result":1},{"level":1,"result":2},{"level":2,"result":3,"isMax":true}])"));
    LogCapture log;
    EXPECT_EQ(manager().GetUpgradeData(UpgradeType::WaiterCapacity, GetParam().level).level, GetParam().expectedLevel);
    EXPECT_TRUE(AnyLineContains(log, GetParam().logged, platform::LogLevel::Error));
}

INSTANTIATE_TEST_SUITE_P(Levels, DataManagerPastEnd,
                         testing::Values(PastEndCase{3, 2, "WaiterCapacity 无此等级 3 的数据"},
                                         PastEndCase{99, 2, "WaiterCapacity 无此等级 99 的数据"},
                                         PastEndCase{-1, 0, "WaiterCapacity 无此等级 -1 的数据"}));

TEST_F(DataManagerTest, BadTablesAreRefusedWithAnError) {
    for (const char* text : {"", "{}", "[1,2]", R"([{"level":0}, )", R"({"level":0})"}) {
        LogCapture log;
        EXPECT_FALSE(manager().LoadUpgradeDataFromText(UpgradeType::PlayerMoveSpeed, text)) << text;
        EXPECT_FALSE(datatest::Errors(log).empty()) << text;
    }
    EXPECT_EQ(manager().GetMaxLevel(UpgradeType::PlayerMoveSpeed), -1);
}

TEST_F(DataManagerTest, LoadingATypeTwiceKeepsTheFirstTable) {
    ASSERT_TRUE(manager().LoadUpgradeDataFromText(UpgradeType::PlayerMoveSpeed, R"([{"result":1}])"));
    LogCapture log;
    EXPECT_FALSE(manager().LoadUpgradeDataFromText(UpgradeType::PlayerMoveSpeed, R"([{"result":5},{"result":6}])"));
    EXPECT_FALSE(datatest::Errors(log).empty());
    EXPECT_EQ(manager().GetMaxLevel(UpgradeType::PlayerMoveSpeed), 0);
}

TEST_F(DataManagerTest, MissingResourceIsAnError) {
    const test::TempFolder empty("no-tables");
    platform::Resources::SetRoot(empty.path());
    LogCapture log;
    EXPECT_FALSE(manager().LoadUpgradeData(UpgradeType::PlayerCapacity));
    platform::Resources::SetRoot("");
    EXPECT_TRUE(AnyLineContains(log, "Res/Data/PlayerCapacity", platform::LogLevel::Error));
}

TEST(UpgradeData, StoredFormListsTheFieldsInOrder) {
    EXPECT_EQ(platform::json::Dump(ToJson(UpgradeData{3, 1.5f, 700, false})),
              R"({"level":3,"result":1.5,"upgradeGold":700,"isMax":false})");
    UpgradeData back;
    ASSERT_TRUE(FromJson(ToJson(UpgradeData{2, 4.0f, -1, true}), back));
    EXPECT_EQ(back, (UpgradeData{2, 4.0f, -1, true}));
}

TEST(UpgradeType, NamesAreTheTableNames) {
    EXPECT_STREQ(EnumName(UpgradeType::PlayerCapacity), "PlayerCapacity");
    EXPECT_STREQ(EnumName(UpgradeType::CashierCount), "CashierCount");
    EXPECT_STREQ(EnumName(UpgradeType::WaiterMoveSpeed), "WaiterMoveSpeed");
    EXPECT_STREQ(EnumName(static_cast<UpgradeType>(3)), "");
}

// ---- The shipped tables.

class ShippedTables : public DataManagerTest {
protected:
    void SetUp() override {
        LogCapture log;
        manager().OnInit();
        ASSERT_TRUE(datatest::Errors(log).empty());
    }
    const std::vector<UpgradeData>& Rows(UpgradeType type) { return manager().upgradeDataDic().at(type); }
};

TEST_F(ShippedTables, AllSevenLoadWithLevelsInOrderAndOnlyTheLastRowMax) {
    ASSERT_EQ(manager().upgradeDataDic().size(), 7u);
    for (const auto& [type, name] : kUpgradeTypeNames) {
        SCOPED_TRACE(name);
        const auto& rows = Rows(type);
        ASSERT_GE(rows.size(), 2u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].level, static_cast<int>(i));
            EXPECT_EQ(rows[i].isMax, i + 1 == rows.size());
            if (i + 1 < rows.size()) {
                EXPECT_GT(rows[i].upgradeGold, 0);
            }
        }
        const int max = manager().GetMaxLevel(type);
        EXPECT_EQ(manager().GetUpgradeData(type, max), rows.back());
    }
}

TEST_F(ShippedTables, PricesRiseWithTheLevel) {
    for (const auto& [type, name] : kUpgradeTypeNames) {
        SCOPED_TRACE(name);
        const auto& rows = Rows(type);
        for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
            EXPECT_GT(rows[i].upgradeGold, rows[i - 1].upgradeGold);
        }
    }
}

TEST_F(ShippedTables, TheTutorialCanAffordItsTwoUpgrades) {
    EXPECT_LE(Rows(UpgradeType::PlayerCapacity).front().upgradeGold, 20);
    EXPECT_LE(Rows(UpgradeType::WaiterCount).front().upgradeGold, 250);
}

TEST_F(ShippedTables, CountsStartAtZeroAndAddOnePerLevel) {
    for (UpgradeType type : {UpgradeType::WaiterCount, UpgradeType::CashierCount}) {
        SCOPED_TRACE(EnumName(type));
        const auto& rows = Rows(type);
        for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].result, static_cast<float>(i));
    }
}

TEST_F(ShippedTables, CapacitiesStayWithinTheTrays) {
    const auto& player = Rows(UpgradeType::PlayerCapacity);
    EXPECT_GE(static_cast<int>(player.front().result), 2);
    for (const auto& row : player) EXPECT_LT(row.result, 44.0f);
    for (const auto& row : Rows(UpgradeType::WaiterCapacity)) {
        EXPECT_GE(static_cast<int>(row.result), 1);
        EXPECT_LE(row.result, 5.0f);
    }
}

TEST_F(ShippedTables, EveryLevelIsAnImprovement) {
    // Capacities, counts and moving speeds grow; collecting speed is seconds per bottle, so it shrinks.
    for (const auto& [type, name] : kUpgradeTypeNames) {
        SCOPED_TRACE(name);
        const auto& rows = Rows(type);
        for (std::size_t i = 1; i < rows.size(); ++i) {
            EXPECT_GT(rows[i].result, 0.0f);
            if (type == UpgradeType::PlayerCollectSpeed) {
                EXPECT_LT(rows[i].result, rows[i - 1].result);
            } else {
                EXPECT_GT(rows[i].result, rows[i - 1].result);
            }
        }
    }
}

TEST_F(ShippedTables, AFullRunCostsAFewHundredThousandGold) {
    long long total = 0;
    for (const auto& [type, name] : kUpgradeTypeNames)
        for (const auto& row : Rows(type)) total += row.upgradeGold;
    EXPECT_GE(total, 150000);
    EXPECT_LE(total, 500000);
}

}  // namespace
