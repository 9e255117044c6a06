// Waiters: order bookkeeping and the state machine that fetches and delivers.
#include "service/Waiter.h"

#include <algorithm>
#include <any>

#include "bar/BarManager.h"
#include "bar/Guest.h"
#include "bar/GuestManager.h"
#include "framework/MyDebuger.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "service/PropSystem.h"
#include "service/WineSystem.h"

namespace {

// Every waiter needs one second per bottle at a station, whatever its upgrades.
constexpr float kWaiterCollectSpeed = 1.0f;
// The tray's bottom layer and one spot above its first.
constexpr int kWaiterTrayBaseSpots = 4;
constexpr float kWaiterTrayLayerHeight = 0.25f;
// A destination closer than this to the last one asked for is not asked for again.
constexpr float kWaiterSameDestination = 1e-4f;

WineSystem* WaiterWineSystem() { return BarManager::HasInstance() ? BarManager::instance().wineSystem() : nullptr; }

PropSystem* WaiterPropSystem() { return BarManager::HasInstance() ? BarManager::instance().propSystem() : nullptr; }

}  // namespace

Waiter::Waiter() : waiterAIFSM_(std::make_unique<Framework::FSM>()) {}

void Waiter::OnInit() {
    const std::any self = static_cast<WaiterAIModule*>(this);
    waiterAIFSM_->Add<Waiting>(WaiterAIDefine::Waiting, self);
    waiterAIFSM_->Add<GoToGotWine>(WaiterAIDefine::GoToGotWine, self);
    waiterAIFSM_->Add<GoToSendWine>(WaiterAIDefine::GoToSendWine, self);
    waiterAIFSM_->Add<GoToRest>(WaiterAIDefine::GoToRest, self);

    if (WineSystem* wineSystem = WaiterWineSystem()) {
        if (const UpgradeInfo* info = wineSystem->GetUpgradeInfo(UpgradeType::WaiterCapacity))
            SetCapacity(TruncateResult(info->upgradeData.result));
        if (const UpgradeInfo* info = wineSystem->GetUpgradeInfo(UpgradeType::WaiterMoveSpeed))
            SetMoveSpeed(info->upgradeData.result);
    }
    SetCollectSpeed(kWaiterCollectSpeed);
    isSending_ = false;

    if (initialTrans_ == nullptr) {
        platform::GameObject& marker = gameObject().world().CreateGameObject(gameObject().name() + "_InitialPoint");
        initialTrans_ = &marker.transform();
    }
    initialTrans_->SetPosition(transform().position());

    winesLocalPos.clear();
    if (trayObj != nullptr) {
        const platform::Transform& tray = trayObj->transform();
        const int baseSpots = std::min(tray.childCount(), kWaiterTrayBaseSpots);
        for (int k = 0; k < baseSpots; ++k) winesLocalPos.push_back(tray.GetChild(k)->localPosition());
        if (baseSpots > 0)
            winesLocalPos.push_back(tray.GetChild(0)->localPosition() + platform::Vector3{0, kWaiterTrayLayerHeight, 0});
    }
}

void Waiter::OnUpdate() {
    Worker::OnUpdate();
    if (isLocked) return;
    if (RefreshWineOrder()) return;
    waiterAIFSM_->OnUpdate();
}

// A station serves a waiter only the wine its orders still lack, so one walking past another wine's station on
// its way gets nothing there.
bool Waiter::WineCountIsFull(std::int32_t wineId) { return BottlesNeeded(wineId) <= BottlesCarried(wineId); }

int Waiter::BottlesNeeded(std::int32_t wineId) const {
    WineSystem* wineSystem = WaiterWineSystem();
    int needed = 0;
    for (const auto& order : orderInfos_) {
        if (order == nullptr || order->wineInfo.id != wineId) continue;
        if (wineSystem != nullptr && wineSystem->IsWineOrderCompleted(order->guestId)) continue;
        ++needed;
    }
    return needed;
}

int Waiter::BottlesCarried(std::int32_t wineId) const {
    return static_cast<int>(std::count_if(wineObjInfos.begin(), wineObjInfos.end(),
                                          [wineId](const WineObjInfo& bottle) { return bottle.id == wineId; }));
}

bool Waiter::TrayCovers(std::size_t index) const {
    if (index >= orderInfos_.size()) return false;
    const std::int32_t wineId = orderInfos_[index]->wineInfo.id;
    int upToHere = 0;
    for (std::size_t i = 0; i <= index; ++i)
        if (orderInfos_[i]->wineInfo.id == wineId) ++upToHere;
    return BottlesCarried(wineId) >= upToHere;
}

void Waiter::GotWine(std::int32_t id, platform::GameObject* wineObj) {
    if (wineObj == nullptr) return;
    if (wineObjInfos.empty()) {
        SetBehaviorBlend(1);
        ShowTray(true);
    }

    // A waiter that never took an order counts as working on the first.
    const std::size_t working = static_cast<std::size_t>(std::max(workingCount_, 1));
    // A bottle at the working position that another order still wants stays; the new one takes a free spot.
    bool keepWorkingSpot = false;
    if (wineObjInfos.size() >= working && wineObjInfos.size() < winesLocalPos.size()) {
        const WineObjInfo& there = wineObjInfos[working - 1];
        keepWorkingSpot = BottlesCarried(there.id) <= BottlesNeeded(there.id);
    }
    if ((wineObjInfos.size() < working || keepWorkingSpot) && !winesLocalPos.empty()) {
        const platform::Vector3 spot = TakeFreeSpot();
        PutOnTray(*wineObj, spot);
        wineObjInfos.emplace_back(id, wineObj, spot);
    } else if (!wineObjInfos.empty()) {
        // The latest bottle always stands at the position of the order being fetched; a wrong one there goes.
        WineObjInfo& replaced = wineObjInfos[std::min(working, wineObjInfos.size()) - 1];
        if (PropSystem* props = WaiterPropSystem(); props != nullptr && replaced.obj != nullptr)
            props->RecycleWine(replaced.id, replaced.obj);
        PutOnTray(*wineObj, replaced.localPos);
        replaced = WineObjInfo(id, wineObj, replaced.localPos);
    } else {
        // No spot at all (a tray without spots): the bottle is not kept.
        if (PropSystem* props = WaiterPropSystem()) props->RecycleWine(id, wineObj);
        SetBehaviorBlend(0);
        ShowTray(false);
    }

    GotWineSucceed(id);
    Worker::GotWine(id, wineObj);
}

void Waiter::SetTargetTrans(platform::Transform* trans) {
    targetTrans_ = trans;
    if (trans == nullptr || agent == nullptr) return;
    const platform::Vector3 target = trans->position();
    // Asked anew every frame by the moving states; the crowd is only bothered when the point moved.
    if (hasAskedDestination_ && agent->hasDestination() &&
        (target - askedDestination_).SqrMagnitude() <= kWaiterSameDestination * kWaiterSameDestination)
        return;
    if (agent->SetDestination(target)) {
        askedDestination_ = target;
        hasAskedDestination_ = true;
    }
}

std::shared_ptr<OrderInfo> Waiter::GetWorkingOrderInfo() { return workingOrderInfo_; }
platform::Transform* Waiter::GetInitialTrans() { return initialTrans_; }
platform::Transform* Waiter::GetSelfTrans() { return &transform(); }

bool Waiter::IsEnterRange(float dis) {
    if (targetTrans_ == nullptr) return false;
    return (targetTrans_->position() - transform().position()).SqrMagnitude() <= dis * dis;
}

void Waiter::SendWine() {
    if (workingOrderInfo_ == nullptr || !GuestManager::HasInstance()) return;
    Guest* guest = GuestManager::instance().GetGuestById(workingOrderInfo_->guestId);
    if (guest == nullptr) return;
    const std::int32_t wantWineId = guest->GetWantWineId();
    if (wantWineId == -1 || wantWineId != workingOrderInfo_->wineInfo.id) return;
    WineObjInfo wineObjInfo;
    if (!GetWineById(wantWineId, wineObjInfo)) return;
    if (guest->GotWine(wineObjInfo, true)) {
        SendWineSucceed();
        return;
    }
    MyDebuger::LogErrorFormat("送酒失败 {0}", guest->guestId);
    GotWine(wineObjInfo.id, wineObjInfo.obj);
    waiterAIFSM_->Enter(WaiterAIDefine::GoToSendWine);
}

bool Waiter::IsAcceptableOrder() {
    return !isLocked && !isSending_ && orderInfos_.size() < static_cast<std::size_t>(std::max(capacity_, 0));
}

void Waiter::GotWineOrder(std::shared_ptr<OrderInfo> orderInfo) {
    if (orderInfo == nullptr) return;
    if (orderInfos_.empty()) {
        workingCount_ = 1;
        waiterAIFSM_->Enter(WaiterAIDefine::GoToGotWine);
    }
    orderInfos_.push_back(std::move(orderInfo));
}

bool Waiter::RefreshWineOrder() {
    if (orderInfos_.empty()) return false;
    if (orderInfos_.size() < static_cast<std::size_t>(workingCount_)) {
        StartSendWine();
        return true;
    }
    const std::size_t index = static_cast<std::size_t>(std::max(workingCount_, 1)) - 1;
    workingOrderInfo_ = orderInfos_[index];
    WineSystem* wineSystem = WaiterWineSystem();
    if (wineSystem == nullptr || !wineSystem->IsWineOrderCompleted(workingOrderInfo_->guestId)) {
        // The bottle for this order is on the tray already: on to the next one without waiting for another.
        if (!isSending_ && TrayCovers(index)) {
            GotWineSucceed(workingOrderInfo_->wineInfo.id);
            return true;
        }
        return false;
    }

    orderInfos_.erase(orderInfos_.begin() + static_cast<std::ptrdiff_t>(index));
    if (orderInfos_.empty()) CompleteAllWineOrder();
    return true;
}

void Waiter::GotWineSucceed(std::int32_t id) {
    // Holding no order (resting, or never worked), a bottle picked up in passing sends the waiter nowhere.
    if (workingOrderInfo_ == nullptr || orderInfos_.empty()) return;
    if (id != workingOrderInfo_->wineInfo.id) {
        // Picked up for a later order held: kept, and the fetching goes on.
        if (BottlesCarried(id) <= BottlesNeeded(id)) return;
        MyDebuger::LogErrorFormat("此id {0} 的酒不是订单上要求的酒", id);
        waiterAIFSM_->Enter(WaiterAIDefine::GoToGotWine);
        return;
    }
    ++workingCount_;
    if (static_cast<std::size_t>(workingCount_) > orderInfos_.size()) return;
    const std::shared_ptr<OrderInfo>& next = orderInfos_[static_cast<std::size_t>(workingCount_) - 1];
    if (next->wineInfo.id == workingOrderInfo_->wineInfo.id) return;
    waiterAIFSM_->Enter(WaiterAIDefine::GoToGotWine);
}

void Waiter::StartSendWine() {
    workingCount_ = 1;
    isSending_ = true;
    waiterAIFSM_->Enter(WaiterAIDefine::GoToSendWine);
}

void Waiter::SendWineSucceed() {
    // The order served is still held; with one left the next frame finds it completed and sends the waiter to rest.
    if (orderInfos_.size() != 1) waiterAIFSM_->Enter(WaiterAIDefine::GoToSendWine);
}

void Waiter::CompleteAllWineOrder() {
    isSending_ = false;
    waiterAIFSM_->Enter(WaiterAIDefine::GoToRest);
}
