// Tests of the upgrade parts: fresh and stored forms, purchases with their price and their refusals, progress,
// what each upgrade does to the workers, and mending of damaged entries.
#include "bar/UpgradePart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bar/PartsTestSupport.h"
#include "framework/EventDefine.h"
#include "framework/Messenger.h"

namespace {

using partstest::CountContaining;
using platform::LogLevel;

// Counts REFRESH_UPGRADE_UI broadcasts and keeps the last argument.
struct RefreshListener {
    int calls = 0;
    int lastLevel = -1;
    float lastProgress = -1;
    void OnRefresh(const UpgradeInfo& info) {
        ++calls;
        lastLevel = info.level;
        lastProgress = info.upgradeProgress;
    }
};

class UpgradePartTest : public partstest::PartsTest {
protected:
    // Tests that need their own rows load them first; LoadTables then fills in the rest.
    void SetUp() override {
        Messenger::AddListener(EventDefine::Refresh_Upgrade_UI, CallBackDelegate::Bind(&refresh_, &RefreshListener::OnRefresh));
    }
    std::unique_ptr<PlayerPart> Player(Worker* worker = nullptr) {
        auto part = std::make_unique<PlayerPart>("PLAYER", worker);
        part->InitPart();
        return part;
    }
    static std::vector<UpgradeType> Types(const UpgradePart& part) {
        std::vector<UpgradeType> types;
        for (const auto& info : part.allUpgradeInfo()) types.push_back(info->upgradeType);
        return types;
    }
    RefreshListener refresh_;
};

struct FreshUpgradeCase {
    const char* tag;
    std::vector<UpgradeType> types;
};

class FreshUpgradePart : public UpgradePartTest, public testing::WithParamInterface<FreshUpgradeCase> {};

TEST_P(FreshUpgradePart, HoldsItsTypesAtLevelZeroWithTheFirstRows) {
    LoadTables();
    const std::string tag = GetParam().tag;
    std::unique_ptr<UpgradePart> part;
    if (tag == "PLAYER") part = std::make_unique<PlayerPart>(tag, nullptr);
    else if (tag == "WAITER") part = std::make_unique<WaiterPart>(tag, std::vector<Waiter*>{});
    else part = std::make_unique<CashierPart>(tag, std::vector<Cashier*>{});
    part->InitPart();
    EXPECT_EQ(Types(*part), GetParam().types);
    for (const auto& info : part->allUpgradeInfo()) {
        EXPECT_EQ(info->level, 0);
        EXPECT_EQ(info->upgradeProgress, 0.0f);
        EXPECT_EQ(info->upgradeData, tables().GetUpgradeData(info->upgradeType, 0));
        EXPECT_EQ(part->GetUpgradeInfo(info->upgradeType), info.get());
    }
    ASSERT_EQ(part->upgradeEvent().size(), GetParam().types.size());
    for (std::size_t i = 0; i < part->upgradeEvent().size(); ++i) EXPECT_EQ(part->upgradeEvent()[i].first, GetParam().types[i]);
    EXPECT_FALSE(store().HasKey(tag));
}

INSTANTIATE_TEST_SUITE_P(
    GameParts, FreshUpgradePart,
    testing::Values(FreshUpgradeCase{"PLAYER", {UpgradeType::PlayerCapacity, UpgradeType::PlayerCollectSpeed,
                                                UpgradeType::PlayerMoveSpeed}},
                    FreshUpgradeCase{"WAITER", {UpgradeType::WaiterCount, UpgradeType::WaiterCapacity,
                                                UpgradeType::WaiterMoveSpeed}},
                    FreshUpgradeCase{"CASHIER", {UpgradeType::CashierCount}}),
    [](const auto& info) { return std::string(info.param.tag); });

TEST_F(UpgradePartTest, StoredFormNamesTypesAndKeepsFieldOrder) {
    LoadTables();
    CashierPart cashier("CASHIER", {});
    cashier.InitPart();
    ASSERT_TRUE(cashier.SaveData());
    EXPECT_EQ(store().GetString("CASHIER"),
              R"({"CashierCount":{"upgradeType":10,"level":0,"upgradeProgress":0.0,)"
              R"("upgradeData":{"level":0,"result":1.0,"upgradeGold":10,"isMax":false}}})");
    SetGold(10);
    ASSERT_TRUE(cashier.UpgradeByUpgradeType(UpgradeType::CashierCount));
    EXPECT_EQ(cashier.ToJsonText(),
              R"({"CashierCount":{"upgradeType":10,"level":1,"upgradeProgress":0.25,)"
              R"("upgradeData":{"level":1,"result":2.0,"upgradeGold":20,"isMax":false}}})");
}

TEST_F(UpgradePartTest, SavedPartLoadsBackUnchanged) {
    LoadTables();
    auto part = Player();
    SetGold(100);
    ASSERT_TRUE(part->UpgradeByUpgradeType(UpgradeType::PlayerMoveSpeed));
    ASSERT_TRUE(part->SaveData());
    LogCapture log;
    auto loaded = Player();
    EXPECT_EQ(loaded->ToJsonText(), part->ToJsonText());
    EXPECT_EQ(loaded->GetUpgradeInfo(UpgradeType::PlayerMoveSpeed)->level, 1);
    EXPECT_TRUE(datatest::Errors(log).empty());
}

// An unchanged part stores the text of its last save again; every change, even to the sign of a zero, must still
// reach the store.
TEST_F(UpgradePartTest, EverySaveStoresThePartAsItIsNow) {
    LoadTables();
    auto part = Player();
    auto savedMatches = [&] {
        return part->SaveData() && store().GetString("PLAYER") == part->ToJsonText();
    };
    ASSERT_TRUE(savedMatches());
    ASSERT_TRUE(savedMatches());
    SetGold(100);
    ASSERT_TRUE(part->UpgradeByUpgradeType(UpgradeType::PlayerCapacity));
    EXPECT_TRUE(savedMatches());
    EXPECT_NE(store().GetString("PLAYER").find("\"level\":1"), std::string::npos);

    UpgradeInfo* info = part->GetUpgradeInfo(UpgradeType::PlayerMoveSpeed);
    ASSERT_NE(info, nullptr);
    const std::string before = store().GetString("PLAYER");
    info->upgradeProgress = -0.0f;
    EXPECT_TRUE(savedMatches());
    EXPECT_NE(store().GetString("PLAYER"), before) << "-0.0 is printed apart from 0.0";
    info->upgradeData.result = std::nanf("");
    EXPECT_TRUE(savedMatches());
    info->upgradeData.upgradeGold = 77;
    EXPECT_TRUE(savedMatches());
    info->upgradeData.isMax = !info->upgradeData.isMax;
    EXPECT_TRUE(savedMatches());
    EXPECT_NE(store().GetString("PLAYER").find("\"upgradeGold\":77"), std::string::npos);
}

struct PurchaseCase {
    const char* name;
    int gold;
    bool bought;
    int goldAfter;
};

class Purchase : public UpgradePartTest, public testing::WithParamInterface<PurchaseCase> {};

// The first PlayerCapacity level costs 10.
TEST_P(Purchase, NeedsThePriceInGold) {
    LoadTables();
    auto part = Player();
    SetGold(GetParam().gold);
    LogCapture log;
    EXPECT_EQ(part->UpgradeByUpgradeType(UpgradeType::PlayerCapacity), GetParam().bought);
    EXPECT_EQ(Gold(), GetParam().goldAfter);
    const UpgradeInfo* info = part->GetUpgradeInfo(UpgradeType::PlayerCapacity);
    EXPECT_EQ(info->level, GetParam().bought ? 1 : 0);
    EXPECT_EQ(info->upgradeData, tables().GetUpgradeData(UpgradeType::PlayerCapacity, info->level));
    EXPECT_EQ(refresh_.calls, GetParam().bought ? 1 : 0);
    EXPECT_EQ(CountContaining(log, "金币不足", LogLevel::Error), GetParam().bought ? 0 : 1);
    EXPECT_EQ(datatest::AnyLineContains(log, "UpgradeEvent  eventName = PlayerCapacity level = 1"), GetParam().bought);
}

INSTANTIATE_TEST_SUITE_P(Gold, Purchase,
                         testing::Values(PurchaseCase{"ExactPrice", 10, true, 0},
                                         PurchaseCase{"OneGoldShort", 9, false, 9},
                                         PurchaseCase{"MoreThanThePrice", 25, true, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpgradePartTest, ProgressFollowsTheLevelsUpToTheLastAndStopsThere) {
    LoadTables();
    auto part = Player();
    SetGold(1000);
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int level = 1; level <= 4; ++level) {
        ASSERT_TRUE(part->UpgradeByUpgradeType(UpgradeType::PlayerCollectSpeed));
        const UpgradeInfo* info = part->GetUpgradeInfo(UpgradeType::PlayerCollectSpeed);
        EXPECT_EQ(info->level, level);
        EXPECT_FLOAT_EQ(info->upgradeProgress, expected[level - 1]);
        EXPECT_EQ(refresh_.lastLevel, level);
        EXPECT_FLOAT_EQ(refresh_.lastProgress, expected[level - 1]);
    }
    EXPECT_TRUE(part->GetUpgradeInfo(UpgradeType::PlayerCollectSpeed)->upgradeData.isMax);
    EXPECT_EQ(Gold(), 1000 - 10 - 20 - 30 - 40);

    LogCapture log;
    EXPECT_FALSE(part->UpgradeByUpgradeType(UpgradeType::PlayerCollectSpeed));
    EXPECT_EQ(CountContaining(log, "PLAYER PlayerCollectSpeed 已是最高等级 4", LogLevel::Error), 1);
    EXPECT_EQ(part->GetUpgradeInfo(UpgradeType::PlayerCollectSpeed)->level, 4);
    EXPECT_EQ(Gold(), 900);
    EXPECT_EQ(refresh_.calls, 4);
}

TEST_F(UpgradePartTest, AdvertisedRowTakesAndGivesNoGold) {
    ASSERT_TRUE(tables().LoadUpgradeDataFromText(
        UpgradeType::PlayerCapacity,
        R"([{"level":0,"result":1,"upgradeGold":-1},{"level":1,"result":2,"upgradeGold":-1},{"level":2,"result":3,"isMax":true}])"));
    LoadTables();
    auto part = Player();
    for (int gold : {0, 30}) {
        SetGold(gold);
        ASSERT_TRUE(part->UpgradeByUpgradeType(UpgradeType::PlayerCapacity));
        EXPECT_EQ(Gold(), gold);
    }
    EXPECT_EQ(part->GetUpgradeInfo(UpgradeType::PlayerCapacity)->level, 2);
}

TEST_F(UpgradePartTest, TypeThePartDoesNotHandleIsLoggedAndTouchesNoGold) {
    LoadTables();
    auto part = Player();
    SetGold(100);
    LogCapture log;
    EXPECT_EQ(part->GetUpgradeInfo(UpgradeType::CashierCount), nullptr);
    EXPECT_FALSE(part->UpgradeByUpgradeType(UpgradeType::WaiterCount));
    EXPECT_EQ(datatest::Errors(log),
              (std::vector<std::string>{"[MyLog]PLAYER 没有此key值 CashierCount 的allUpgradeInfo",
                                        "[MyLog]PLAYER 没有此key值 WaiterCount 的allUpgradeInfo"}));
    EXPECT_EQ(Gold(), 100);
    EXPECT_EQ(refresh_.calls, 0);
}

TEST_F(UpgradePartTest, StoredRowStaysUntilTheNextPurchaseTakesTheNewTable) {
    // Stored when the first row was (1, price 10); the table has changed since.
    ASSERT_TRUE(store().SetString(
        "PLAYER",
        R"({"PlayerCapacity":{"upgradeType":0,"level":0,"upgradeProgress":0.0,"upgradeData":{"level":0,"result":1.0,"upgradeGold":10,"isMax":false}},)"
        R"("PlayerCollectSpeed":{"upgradeType":1,"level":0,"upgradeProgress":0.0,"upgradeData":{"level":0,"result":1.0,"upgradeGold":10,"isMax":false}},)"
        R"("PlayerMoveSpeed":{"upgradeType":2,"level":0,"upgradeProgress":0.0,"upgradeData":{"level":0,"result":1.0,"upgradeGold":10,"isMax":false}}})"));
    ASSERT_TRUE(tables().LoadUpgradeDataFromText(
        UpgradeType::PlayerCapacity,
        R"([{"level":0,"result":7,"upgradeGold":5},{"level":1,"result":8,"upgradeGold":6},{"level":2,"result":9,"isMax":true}])"));
    LoadTables();
    LogCapture log;
    auto part = Player();
    EXPECT_TRUE(datatest::Errors(log).empty());
    const UpgradeInfo* info = part->GetUpgradeInfo(UpgradeType::PlayerCapacity);
    EXPECT_EQ(info->upgradeData, (UpgradeData{0, 1.0f, 10, false})) << "the stored row, not the new table's";
    SetGold(10);
    ASSERT_TRUE(part->UpgradeByUpgradeType(UpgradeType::PlayerCapacity));
    EXPECT_EQ(Gold(), 0) << "the stored price";
    EXPECT_EQ(info->upgradeData, (UpgradeData{1, 8.0f, 6, false}));
    EXPECT_FLOAT_EQ(info->upgradeProgress, 0.5f);
}

struct PlayerEffectCase {
    UpgradeType type;
    float result;
    const char* logLine;
    int capacity;
    float collectSpeed;
    float moveSpeed;
};

class PlayerEffect : public UpgradePartTest, public testing::WithParamInterface<PlayerEffectCase> {};

TEST_P(PlayerEffect, AppliesTheNewRowToThePlayer) {
    const PlayerEffectCase& c = GetParam();
    platform::Json rows = platform::Json::array();
    rows.push_back({{"level", 0}, {"result", 0.5f}, {"upgradeGold", 0}});
    rows.push_back({{"level", 1}, {"result", c.result}, {"upgradeGold", 0}, {"isMax", true}});
    ASSERT_TRUE(tables().LoadUpgradeDataFromText(c.type, platform::json::Dump(rows)));
    LoadTables();
    auto& player = MakeComponent<Worker>("Player");
    player.SetCapacity(1);
    player.SetCollectSpeed(1);
    player.SetMoveSpeed(1);
    auto part = Player(&player);
    LogCapture log;
    ASSERT_TRUE(part->UpgradeByUpgradeType(c.type));
    EXPECT_TRUE(datatest::AnyLineContains(log, c.logLine));
    EXPECT_EQ(player.capacity(), c.capacity);
    EXPECT_FLOAT_EQ(player.collectSpeed(), c.collectSpeed);
    EXPECT_FLOAT_EQ(player.moveSpeed(), c.moveSpeed);
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, PlayerEffect,
    testing::Values(PlayerEffectCase{UpgradeType::PlayerCapacity, 3.9f, "升级玩家拿货量", 3, 1.0f, 2.0f},
                    PlayerEffectCase{UpgradeType::PlayerCollectSpeed, 0.75f, "升级玩家拿货速度", 1, 0.75f, 2.0f},
                    // Tables hold half the walking speed.
                    PlayerEffectCase{UpgradeType::PlayerMoveSpeed, 3.0f, "升级玩家移动速度", 1, 1.0f, 6.0f}));

TEST_F(UpgradePartTest, PlayerUpgradeWithoutAPlayerIsLogged) {
    LoadTables();
    auto part = Player(nullptr);
    SetGold(10);
    LogCapture log;
    EXPECT_TRUE(part->UpgradeByUpgradeType(UpgradeType::PlayerCapacity));
    EXPECT_EQ(CountContaining(log, "PLAYER 没有玩家", LogLevel::Error), 1);
}

class WaiterUpgrades : public UpgradePartTest {
protected:
    void LoadWaiterTables(const char* countTable) {
        ASSERT_TRUE(tables().LoadUpgradeDataFromText(UpgradeType::WaiterCount, countTable));
        ASSERT_TRUE(tables().LoadUpgradeDataFromText(
            UpgradeType::WaiterCapacity, R"([{"level":0,"result":2},{"level":1,"result":3.5},{"level":2,"result":4,"isMax":true}])"));
        ASSERT_TRUE(tables().LoadUpgradeDataFromText(
            UpgradeType::WaiterMoveSpeed, R"([{"level":0,"result":1},{"level":1,"result":1.5},{"level":2,"result":2,"isMax":true}])"));
        LoadTables();
    }
};

TEST_F(WaiterUpgrades, CountBringsInTheWaiterAtResultMinusOne) {
    LoadWaiterTables(R"([{"level":0,"result":1},{"level":1,"result":2.9},{"level":2,"result":3,"isMax":true}])");
    auto waiters = MakeWaiters(3, 1, 2);
    WaiterPart part("WAITER", AsWaiters(waiters));
    part.InitPart();
    LogCapture log;
    ASSERT_TRUE(part.UpgradeByUpgradeType(UpgradeType::WaiterCount));
    EXPECT_TRUE(datatest::AnyLineContains(log, "升级服务员人数"));
    EXPECT_FALSE(waiters[1]->isLocked);
    EXPECT_TRUE(waiters[1]->gameObject().activeSelf());
    EXPECT_EQ(waiters[1]->initCalls, 1);
    EXPECT_EQ(waiters[0]->initCalls, 0) << "the working waiter is not brought in again";
    EXPECT_TRUE(waiters[2]->isLocked);
    EXPECT_FALSE(waiters[2]->gameObject().activeSelf());
    ASSERT_TRUE(part.UpgradeByUpgradeType(UpgradeType::WaiterCount));
    EXPECT_FALSE(waiters[2]->isLocked);
    EXPECT_EQ(waiters[2]->initCalls, 1);
}

TEST_F(WaiterUpgrades, CountPastTheSceneOrOfAWorkingWaiterIsLogged) {
    LoadWaiterTables(R"([{"level":0,"result":1},{"level":1,"result":1},{"level":2,"result":5,"isMax":true}])");
    auto waiters = MakeWaiters(2, 1, 2);
    WaiterPart part("WAITER", AsWaiters(waiters));
    part.InitPart();
    LogCapture log;
    ASSERT_TRUE(part.UpgradeByUpgradeType(UpgradeType::WaiterCount));  // result 1: waiter 0 already works
    EXPECT_EQ(CountContaining(log, "WAITER 下标 0 的服务员已在工作", LogLevel::Warning), 1);
    EXPECT_EQ(waiters[0]->initCalls, 0);
    ASSERT_TRUE(part.UpgradeByUpgradeType(UpgradeType::WaiterCount));  // result 5: the scene has two
    EXPECT_EQ(CountContaining(log, "WAITER 没有下标 4 的服务员", LogLevel::Error), 1);
    EXPECT_TRUE(waiters[1]->isLocked);
}

TEST_F(WaiterUpgrades, CapacityAndSpeedChangeOnlyWorkingWaiters) {
    LoadWaiterTables(R"([{"level":0,"result":1},{"level":1,"result":2},{"level":2,"result":3,"isMax":true}])");
    auto waiters = MakeWaiters(3, 2, 2);
    for (auto* waiter : waiters) waiter->SetMoveSpeed(1);
    WaiterPart part("WAITER", AsWaiters(waiters));
    part.InitPart();
    LogCapture log;
    ASSERT_TRUE(part.UpgradeByUpgradeType(UpgradeType::WaiterCapacity));
    ASSERT_TRUE(part.UpgradeByUpgradeType(UpgradeType::WaiterMoveSpeed));
    EXPECT_TRUE(datatest::AnyLineContains(log, "升级服务员拿货量"));
    EXPECT_TRUE(datatest::AnyLineContains(log, "升级服务员移动速度"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(waiters[i]->capacity(), 3) << "3.5 cut to 3";
        EXPECT_FLOAT_EQ(waiters[i]->moveSpeed(), 3.0f);
    }
    EXPECT_EQ(waiters[2]->capacity(), 2);
    EXPECT_FLOAT_EQ(waiters[2]->moveSpeed(), 2.0f);
}

TEST_F(UpgradePartTest, CashierCountHiresTheCashierAtResultMinusOne) {
    LoadTables();
    std::vector<Cashier*> cashiers;
    for (int i = 0; i < 3; ++i) cashiers.push_back(&MakeComponent<Cashier>("Cashier" + std::to_string(i), false));
    CashierPart part("CASHIER", cashiers);
    part.InitPart();
    SetGold(10);
    LogCapture log;
    ASSERT_TRUE(part.UpgradeByUpgradeType(UpgradeType::CashierCount));  // level 1 of the test table: result 2
    EXPECT_TRUE(datatest::AnyLineContains(log, "升级收银员人数"));
    EXPECT_TRUE(cashiers[0]->isLocked);
    EXPECT_FALSE(cashiers[1]->isLocked);
    EXPECT_TRUE(cashiers[1]->gameObject().activeSelf());
    EXPECT_TRUE(cashiers[2]->isLocked);
}

TEST(TruncateResult, CutsTowardZeroWithinRange) {
    EXPECT_EQ(TruncateResult(2.9f), 2);
    EXPECT_EQ(TruncateResult(-1.5f), -1);
    EXPECT_EQ(TruncateResult(std::nanf("")), 0);
    EXPECT_EQ(TruncateResult(1e20f), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(TruncateResult(-1e20f), std::numeric_limits<std::int32_t>::min());
}

struct DamagedUpgradeCase {
    const char* name;
    std::string stored;
    std::vector<int> levels;  // WaiterCount, WaiterCapacity, WaiterMoveSpeed after loading
};

class DamagedUpgradeEntry : public UpgradePartTest, public testing::WithParamInterface<DamagedUpgradeCase> {};

TEST_P(DamagedUpgradeEntry, IsMendedKeepingWhatIsValid) {
    LoadTables();
    ASSERT_TRUE(store().SetString("WAITER", GetParam().stored));
    LogCapture log;
    WaiterPart part("WAITER", {});
    part.InitPart();
    EXPECT_EQ(Types(part), (std::vector<UpgradeType>{UpgradeType::WaiterCount, UpgradeType::WaiterCapacity,
                                                     UpgradeType::WaiterMoveSpeed}));
    std::vector<int> levels;
    for (const auto& info : part.allUpgradeInfo()) levels.push_back(info->level);
    EXPECT_EQ(levels, GetParam().levels);
    for (const auto& info : part.allUpgradeInfo())
        if (info->level == 0) {
            EXPECT_EQ(info->upgradeData, tables().GetUpgradeData(info->upgradeType, 0));
        }
    EXPECT_EQ(CountContaining(log, "Stored part WAITER mended", LogLevel::Error), 1);
    EXPECT_EQ(datatest::KeptEntries(store(), "WAITER.corrupt"), std::vector<std::string>{GetParam().stored});
    SetGold(10);
    EXPECT_TRUE(part.UpgradeByUpgradeType(UpgradeType::WaiterMoveSpeed)) << "the game goes on";
}

constexpr const char* kCountAt2 =
    R"("WaiterCount":{"upgradeType":11,"level":2,"upgradeProgress":0.5,"upgradeData":{"level":2,"result":3.0,"upgradeGold":30,"isMax":false}})";
constexpr const char* kCapacityAt1 =
    R"("WaiterCapacity":{"upgradeType":12,"level":1,"upgradeProgress":0.25,"upgradeData":{"level":1,"result":2.0,"upgradeGold":20,"isMax":false}})";

INSTANTIATE_TEST_SUITE_P(
    Mending, DamagedUpgradeEntry,
    testing::Values(
        DamagedUpgradeCase{"NotJson", "WAITER", {0, 0, 0}},
        DamagedUpgradeCase{"NotAnObject", "[1,2]", {0, 0, 0}},
        DamagedUpgradeCase{"MissingType", (std::string("{") + kCountAt2 + "," + kCapacityAt1 + "}"), {2, 1, 0}},
        DamagedUpgradeCase{"OtherPartsType",
                           (std::string("{") + kCapacityAt1 + R"(,"PlayerCapacity":{"upgradeType":0,"level":3,)"
                            R"("upgradeProgress":0.75,"upgradeData":{"level":3,"result":4,"upgradeGold":40,"isMax":false}},)" +
                            kCountAt2 + "}")
                               ,
                           {2, 1, 0}},
        DamagedUpgradeCase{"BadLevel",
                           (std::string("{") + kCountAt2 + "," + kCapacityAt1 +
                            R"(,"WaiterMoveSpeed":{"upgradeType":13,"level":"3","upgradeProgress":0.75,"upgradeData":{}}})")
                               ,
                           {2, 1, 0}},
        DamagedUpgradeCase{"TypeNotItsKey",
                           (std::string("{") + kCountAt2 +
                            R"(,"WaiterCapacity":{"upgradeType":13,"level":1,"upgradeProgress":0.25,"upgradeData":{}}})")
                               ,
                           {2, 0, 0}},
        DamagedUpgradeCase{"NegativeLevel",
                           R"({"WaiterCount":{"upgradeType":11,"level":-1,"upgradeProgress":0,"upgradeData":{}}})",
                           {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
