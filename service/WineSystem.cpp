// The order book: booking, handing out and completing wine orders; routing of upgrades; saving the parts.
#include "service/WineSystem.h"

#include <algorithm>
#include <utility>

#include "framework/MyDebuger.h"
#include "framework/RunStats.h"
#include "guide/GuideManager.h"
#include "service/Waiter.h"

// Each open wine order is one shared object held in two containers: a map by guest id, and a queue
// of orders no waiter has taken yet. Booking fills both, the per-frame allocation moves orders
// from the queue to waiters, and completion clears the order from the map and, if it still waits,
// from the queue. Upgrade requests are routed by type to the part that handles them.
WineSystem::WineSystem(std::vector<Waiter*> waiters, Worker* player, std::vector<Cashier*> cashiers)
    : seatPart_(std::make_unique<SeatPart>(kWineSeatTag, 4, 51)),
      winePart_(std::make_unique<WinePart>(kWineTag, 1, 3)),
      playerPart_(std::make_unique<PlayerPart>(kPlayerTag, player)),
      cashierPart_(std::make_unique<CashierPart>(kCashierTag, std::move(cashiers))),
      waiterPart_(std::make_unique<WaiterPart>(kWaiterTag, waiters)),
      waiters_(std::move(waiters)) {
    OnInit();
}

void WineSystem::OnInit() {
    seatPart_->RefuseIdsPastCount();
    seatPart_->InitPart();
    winePart_->RefuseIdsPastCount();
    winePart_->InitPart();
    playerPart_->InitPart();
    cashierPart_->InitPart();
    waiterPart_->InitPart();
}

WineInfo WineSystem::AddWineOrder(std::int32_t guestId, PartInfo& seatInfo) {
    if (const auto open = allWineOrderInfos_.find(guestId); open != allWineOrderInfos_.end()) {
        // Replacing it would leave a waiter working on an order the book no longer knows.
        MyDebuger::LogErrorFormat("guestId {0} 已有酒订单", guestId);
        return open->second->wineInfo;
    }
    const WineInfo wine = winePart_->RandomWine();
    auto order = std::allocate_shared<OrderInfo>(OrderPoolAllocator<OrderInfo>(orderPool_), guestId, seatInfo, wine);
    // The map takes a copy of the pointer, so this must come before the move into the queue.
    allWineOrderInfos_.emplace(guestId, order);
    undistributedWineOrderInfos_.push_back(std::move(order));
    // One open order leaves the guide alone. From the second on, a booking starts at most one
    // step: SendWine if it is Ready, otherwise GotWine if that is Ready.
    if (allWineOrderInfos_.size() >= 2) {
        auto& guide = GuideManager::instance();
        if (guide.GetGuideState(GuideDefine::SendWine) == GuideState::Ready) {
            guide.SetGuideState(GuideDefine::SendWine, GuideState::Underway);
        } else if (guide.GetGuideState(GuideDefine::GotWine) == GuideState::Ready) {
            guide.SetGuideState(GuideDefine::GotWine, GuideState::Underway);
        }
    }
    return wine;
}

void WineSystem::CompleteWineOrder(std::int32_t guestId) {
    const auto it = allWineOrderInfos_.find(guestId);
    if (it == allWineOrderInfos_.end()) {
        MyDebuger::LogErrorFormat("没有此guestId {0} 的酒订单", guestId);
        return;
    }
    // Drops only the book's reference; a waiter still holding the order keeps the object alive.
    allWineOrderInfos_.erase(it);
    ++RunStats::instance().ordersCompleted;
    // The order may be completed before a waiter took it. Left in the queue, it would still be
    // handed out for a guest already served.
    const auto waiting = std::find_if(undistributedWineOrderInfos_.begin(), undistributedWineOrderInfos_.end(),
                                      [guestId](const auto& order) { return order->guestId == guestId; });
    if (waiting != undistributedWineOrderInfos_.end()) undistributedWineOrderInfos_.erase(waiting);
    if (allWineOrderInfos_.empty()) {
        auto& guide = GuideManager::instance();
        guide.SetGuideState(GuideDefine::OrderWine, GuideState::Finish);
        guide.SetGuideState(GuideDefine::SendWine, GuideState::Finish);
    }
}

// Also true for a guest that never ordered, since only absence from the book is tested.
bool WineSystem::IsWineOrderCompleted(std::int32_t guestId) const { return !allWineOrderInfos_.contains(guestId); }

void WineSystem::AllocatingWineOrder() {
    if (undistributedWineOrderInfos_.empty()) return;
    // With 3 waiters and waitIndex_ at 1, this call asks waiters 1 and 2 and leaves the index at
    // 3; the next call wraps to 0.
    if (waitIndex_ >= waiters_.size()) waitIndex_ = 0;
    while (waitIndex_ < waiters_.size()) {
        Waiter* waiter = waiters_[waitIndex_];
        // Advanced before the check, so a null or unwilling waiter uses up its turn as well.
        ++waitIndex_;
        if (waiter == nullptr || !waiter->IsAcceptableOrder()) continue;
        std::shared_ptr<OrderInfo> order = std::move(undistributedWineOrderInfos_.front());
        undistributedWineOrderInfos_.pop_front();
        waiter->GotWineOrder(std::move(order));
        // The queue must not be empty when the loop comes round, because front() needs an element.
        if (undistributedWineOrderInfos_.empty()) return;
    }
}

::UpgradePart* WineSystem::PartOf(UpgradeType upgradeType) {
    switch (upgradeType) {
        case UpgradeType::PlayerCapacity:
        case UpgradeType::PlayerCollectSpeed:
        case UpgradeType::PlayerMoveSpeed: return playerPart_.get();
        case UpgradeType::WaiterCount:
        case UpgradeType::WaiterCapacity:
        case UpgradeType::WaiterMoveSpeed: return waiterPart_.get();
        case UpgradeType::CashierCount: return cashierPart_.get();
    }
    return nullptr;
}

UpgradeInfo* WineSystem::GetUpgradeInfo(UpgradeType upgradeType) {
    ::UpgradePart* part = PartOf(upgradeType);
    return part != nullptr ? part->GetUpgradeInfo(upgradeType) : nullptr;
}

void WineSystem::UpgradePart(UpgradeType upgradeType) {
    if (::UpgradePart* part = PartOf(upgradeType)) part->UpgradeByUpgradeType(upgradeType);
}

void WineSystem::SaveData() {
    seatPart_->SaveData();
    winePart_->SaveData();
    playerPart_->SaveData();
    cashierPart_->SaveData();
    waiterPart_->SaveData();
}
