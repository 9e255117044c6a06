// The bar's order book for wine, and the owner of the service side's stored parts (wine seats, wines, and the
// upgrades of the player, the cashiers and the waiters), through which upgrades are read, bought and saved.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "bar/UnlockPart.h"
#include "bar/UpgradePart.h"
#include "data/PartInfo.h"
#include "data/WineInfo.h"
#include "service/OrderPool.h"

class Worker;
class Waiter;
class Cashier;

// One open wine order. The book and the waiter that took it share the one object; it is never copied.
class OrderInfo {
public:
    OrderInfo(std::int32_t guestId, PartInfo& seatInfo, WineInfo wineInfo)
        : guestId(guestId), seatInfo(seatInfo), wineInfo(wineInfo) {}
    OrderInfo(const OrderInfo&) = delete;
    OrderInfo& operator=(const OrderInfo&) = delete;

    std::int32_t guestId;  // the key of the order
    PartInfo& seatInfo;    // the seat the guest sits on; owned by the seat part, which lives for the run
    WineInfo wineInfo;     // the wine ordered
};

class WineSystem {
public:
    using OrderMap = std::map<std::int32_t, std::shared_ptr<OrderInfo>, std::less<std::int32_t>,
                              OrderPoolAllocator<std::pair<const std::int32_t, std::shared_ptr<OrderInfo>>>>;
    using OrderQueue = std::deque<std::shared_ptr<OrderInfo>, OrderPoolAllocator<std::shared_ptr<OrderInfo>>>;

    static constexpr const char* kWineSeatTag = "WINE_SEAT";
    static constexpr const char* kWineTag = "WINE";
    static constexpr const char* kPlayerTag = "PLAYER";
    static constexpr const char* kCashierTag = "CASHIER";
    static constexpr const char* kWaiterTag = "WAITER";
    // More unlocked wine seats than this: the first desk beyond the tutorial's seats is open.
    static constexpr std::int32_t kFirstDeskSeatCount = 5;

    // `waiters`: every waiter of the scene, hired or not, in scene order; `player` and `cashiers` are what the
    // upgrades act on. All belong to the scene. Builds the five parts and loads them (OnInit).
    explicit WineSystem(std::vector<Waiter*> waiters, Worker* player = nullptr, std::vector<Cashier*> cashiers = {});
    WineSystem(const WineSystem&) = delete;
    WineSystem& operator=(const WineSystem&) = delete;

    // Loads or builds the parts: wine seats, wines, player, cashier, waiter, in this order.
    void OnInit();
    // Once per frame, before the workers move: hands open orders to waiters.
    void OnUpdate() { AllocatingWineOrder(); }

    // Books an order with a random unlocked wine and returns that wine. A guest whose order is still open keeps
    // it: an error is logged and its wine returned.
    WineInfo AddWineOrder(std::int32_t guestId, PartInfo& seatInfo);
    // The guest got its wine: the order leaves the book. An error log if the guest has no open order.
    void CompleteWineOrder(std::int32_t guestId);
    bool IsWineOrderCompleted(std::int32_t guestId) const;
    // Offers the oldest unassigned orders to the waiters in turn, one per waiter, from waitIndex on to the
    // last waiter; the turn carries over to the next frame.
    void AllocatingWineOrder();

    // The state of an upgrade from the part that holds its type; null for other types.
    UpgradeInfo* GetUpgradeInfo(UpgradeType upgradeType);
    // Buys the next level of an upgrade in the part that holds its type; other types do nothing.
    void UpgradePart(UpgradeType upgradeType);
    bool IsUnlockFirstDesk() const { return seatPart_->unlockCount() > kFirstDeskSeatCount; }
    // Stores wine seats, wines, player, cashier, waiter, in this order.
    void SaveData();

    SeatPart& seatPart() { return *seatPart_; }
    WinePart& winePart() { return *winePart_; }
    PlayerPart& playerPart() { return *playerPart_; }
    CashierPart& cashierPart() { return *cashierPart_; }
    WaiterPart& waiterPart() { return *waiterPart_; }
    const OrderMap& allWineOrderInfos() const { return allWineOrderInfos_; }
    // Oldest first.
    const OrderQueue& undistributedWineOrderInfos() const {
        return undistributedWineOrderInfos_;
    }
    const std::vector<Waiter*>& waiters() const { return waiters_; }
    std::size_t waitIndex() const { return waitIndex_; }

private:
    ::UpgradePart* PartOf(UpgradeType upgradeType);

    std::unique_ptr<SeatPart> seatPart_;
    std::unique_ptr<WinePart> winePart_;
    std::unique_ptr<PlayerPart> playerPart_;
    std::unique_ptr<CashierPart> cashierPart_;
    std::unique_ptr<WaiterPart> waiterPart_;
    // Declared first: the book's containers and orders give their memory back to it.
    std::shared_ptr<OrderPool> orderPool_ = std::make_shared<OrderPool>();
    OrderMap allWineOrderInfos_{OrderMap::allocator_type(orderPool_)};
    OrderQueue undistributedWineOrderInfos_{OrderQueue::allocator_type(orderPool_)};
    std::vector<Waiter*> waiters_;
    std::size_t waitIndex_ = 0;
};
