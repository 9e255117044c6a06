// The waiter's four states: standing, walking to a station, walking to a seat and walking back to rest.
#include "service/WaiterAI.h"

#include <vector>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "platform/scene/Transform.h"
#include "service/UnlockModel.h"
#include "service/Wine.h"
#include "service/WineSystem.h"

namespace {

// The centre of the pick-up area of the station that makes the wine (the station itself without one).
platform::Transform* WaiterAIStationOf(const OrderInfo& order) {
    if (!BarManager::HasInstance() || BarManager::instance().bar() == nullptr) return nullptr;
    const std::vector<Wine*>& wines = BarManager::instance().bar()->wines;
    const std::int32_t id = order.wineInfo.id;
    // Wine ids count from 1, so id 1 is wines[0]. An id outside the list or an empty slot gives
    // null, and GoToGotWine then does nothing that frame.
    if (id < 1 || static_cast<std::size_t>(id) > wines.size() || wines[id - 1] == nullptr) return nullptr;
    Wine* wine = wines[id - 1];
    return wine->scangeCenter != nullptr ? wine->scangeCenter : &wine->transform();
}

platform::Transform* WaiterAISeatOf(const OrderInfo& order) {
    if (!BarManager::HasInstance() || BarManager::instance().bar() == nullptr) return nullptr;
    const std::vector<WineSeat*>& seats = BarManager::instance().bar()->wineSeats;
    const std::int32_t id = order.seatInfo.id;
    // The same 1-based lookup as for wines; null keeps the waiter from asking for a new
    // destination.
    if (id < 1 || static_cast<std::size_t>(id) > seats.size() || seats[id - 1] == nullptr) return nullptr;
    return &seats[id - 1]->transform();
}

}  // namespace

void WaiterAI::OnInit(const std::any& obj) {
    fSM = dynamic_cast<Framework::FSM*>(stateMachine());
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, and it needs
    // the exact type: the waiter must be passed as WaiterAIModule*, since a Waiter* would leave
    // the module null and the states idle.
    if (auto* const* module = std::any_cast<WaiterAIModule*>(&obj)) waiterAIModule = *module;
}

void Waiting::OnEnter() {
    if (waiterAIModule == nullptr) return;
    waiterAIModule->CutState(WorkerState::Idle);
    // Heading for where it stands: the agent stops.
    waiterAIModule->SetTargetTrans(waiterAIModule->GetSelfTrans());
}

void GoToGotWine::OnEnter() {
    if (waiterAIModule != nullptr) waiterAIModule->CutState(WorkerState::Walk);
}

void GoToGotWine::OnUpdate() {
    if (waiterAIModule == nullptr || fSM == nullptr) return;
    const std::shared_ptr<OrderInfo> order = waiterAIModule->GetWorkingOrderInfo();
    if (order == nullptr) return;
    platform::Transform* station = WaiterAIStationOf(*order);
    if (station == nullptr) return;
    // Must precede the range test: IsEnterRange measures to the last target set, which after
    // Waiting is the waiter itself.
    waiterAIModule->SetTargetTrans(station);
    // Nothing is handed over here. The waiter stands until the station's own scan finds it and
    // calls GotWine, which leads on to the next fetch or to delivery.
    if (waiterAIModule->IsEnterRange(dis)) fSM->Enter(WaiterAIDefine::Waiting);
}

void GoToSendWine::OnEnter() {
    if (waiterAIModule != nullptr) waiterAIModule->CutState(WorkerState::Walk);
}

void GoToSendWine::OnUpdate() {
    if (waiterAIModule == nullptr || fSM == nullptr) return;
    const std::shared_ptr<OrderInfo> order = waiterAIModule->GetWorkingOrderInfo();
    if (order == nullptr) return;
    platform::Transform* seat = WaiterAISeatOf(*order);
    if (seat == nullptr) return;
    waiterAIModule->SetTargetTrans(seat);
    if (waiterAIModule->IsEnterRange(dis)) {
        // Waiting comes first because SendWine may enter GoToSendWine again, for the next order or
        // after a refused bottle; the reverse order would overwrite that and leave the waiter
        // standing.
        fSM->Enter(WaiterAIDefine::Waiting);
        waiterAIModule->SendWine();
    }
}

void GoToRest::OnEnter() {
    if (waiterAIModule == nullptr) return;
    waiterAIModule->CutState(WorkerState::Walk);
    // One request on entry is enough for the resting marker; a first new order breaks off the walk
    // by entering GoToGotWine.
    waiterAIModule->SetTargetTrans(waiterAIModule->GetInitialTrans());
}

void GoToRest::OnUpdate() {
    if (waiterAIModule != nullptr && fSM != nullptr && waiterAIModule->IsEnterRange(dis))
        fSM->Enter(WaiterAIDefine::Waiting);
}
