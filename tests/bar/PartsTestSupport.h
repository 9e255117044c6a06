// Test helpers for the bar's parts and the order book: a clean world with its own data folder, small upgrade
// tables, workers on scene objects, and a waiter that takes orders by its capacity.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataManager.h"
#include "data/DataTestSupport.h"
#include "data/PlayerData.h"
#include "data/PlayerDataManager.h"
#include "platform/io/KeyValueStore.h"
#include "service/Cashier.h"
#include "service/Waiter.h"
#include "service/WineSystem.h"
#include "service/Worker.h"

namespace partstest {

// Five rows (levels 0 to 4, so the maximum level is 4), priced 10, 20, 30, 40; the last row is the maximum.
inline constexpr const char* kFourLevelTable =
    R"([{"level":0,"result":1,"upgradeGold":10,"isMax":false},{"level":1,"result":2,"upgradeGold":20,"isMax":false},)"
    R"({"level":2,"result":3,"upgradeGold":30,"isMax":false},{"level":3,"result":4,"upgradeGold":40,"isMax":false},)"
    R"({"level":4,"result":5,"upgradeGold":0,"isMax":true}])";

// A waiter that takes orders while hired and below its capacity, and keeps what it was given.
class TestWaiter : public Waiter {
public:
    bool IsAcceptableOrder() override {
        ++offers;
        return !isLocked && !sending && static_cast<int>(orders.size()) < capacity();
    }
    void GotWineOrder(std::shared_ptr<OrderInfo> orderInfo) override { orders.push_back(std::move(orderInfo)); }
    void OnInit() override { ++initCalls; }

    std::vector<std::shared_ptr<OrderInfo>> orders;
    bool sending = false;
    int offers = 0;
    int initCalls = 0;
};

class PartsTest : public testing::Test {
protected:
    platform::KeyValueStore& store() { return platform::KeyValueStore::Shared(); }
    DataManager& tables() { return DataManager::instance(); }
    PlayerDataManager& bank() { return PlayerDataManager::instance(); }
    int Gold() { return bank().GetCurrency(CurrencyType::Gold); }
    void SetGold(int gold) { ASSERT_TRUE(bank().ChangeCurrency(CurrencyType::Gold, gold - Gold())); }

    // Every type gets the four-level table unless the test loads its own first.
    void LoadTables() {
        for (const auto& [type, name] : kUpgradeTypeNames)
            if (!tables().upgradeDataDic().contains(type)) {
                ASSERT_TRUE(tables().LoadUpgradeDataFromText(type, kFourLevelTable));
            }
    }

    template <typename T>
    T& MakeComponent(const std::string& name, bool active = true) {
        platform::GameObject& object = world_.world().CreateGameObject(name);
        object.SetActive(active);
        return object.AddComponent<T>();
    }
    std::vector<TestWaiter*> MakeWaiters(int count, int hired, int capacity) {
        std::vector<TestWaiter*> waiters;
        for (int i = 0; i < count; ++i) {
            auto& waiter = MakeComponent<TestWaiter>("Waiter" + std::to_string(i), i < hired);
            waiter.isLocked = i >= hired;
            waiter.SetCapacity(capacity);
            waiters.push_back(&waiter);
        }
        return waiters;
    }
    static std::vector<Waiter*> AsWaiters(const std::vector<TestWaiter*>& waiters) {
        return std::vector<Waiter*>(waiters.begin(), waiters.end());
    }

    datatest::TempDataDir dir_;
    datatest::QuietLog quiet_;
    test::TestWorld world_;
};

inline int CountContaining(const LogCapture& log, std::string_view needle, platform::LogLevel level) {
    int count = 0;
    for (const auto& line : log.lines)
        if (line.level == level && line.text.find(needle) != std::string::npos) ++count;
    return count;
}

}  // namespace partstest
