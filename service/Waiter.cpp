// Waiters: order bookkeeping and the state machine that fetches and delivers.
#include "service/Waiter.h"

#include "platform/Transform.h"

Waiter::Waiter() : waiterAIFSM_(std::make_unique<Framework::FSM>()) {}

void Waiter::OnInit() {}
void Waiter::OnUpdate() { Worker::OnUpdate(); }
bool Waiter::WineCountIsFull(std::int32_t) { return false; }
void Waiter::GotWine(std::int32_t, platform::GameObject*) {}
void Waiter::SetTargetTrans(platform::Transform* trans) { targetTrans_ = trans; }
std::shared_ptr<OrderInfo> Waiter::GetWorkingOrderInfo() { return workingOrderInfo_; }
platform::Transform* Waiter::GetInitialTrans() { return initialTrans_; }
platform::Transform* Waiter::GetSelfTrans() { return &transform(); }
bool Waiter::IsEnterRange(float) { return false; }
void Waiter::SendWine() {}
bool Waiter::IsAcceptableOrder() { return !isLocked && !isSending_ && orderInfos_.size() < static_cast<std::size_t>(capacity_); }
void Waiter::GotWineOrder(std::shared_ptr<OrderInfo> orderInfo) { orderInfos_.push_back(std::move(orderInfo)); }
bool Waiter::RefreshWineOrder() { return false; }
void Waiter::GotWineSucceed(std::int32_t) {}
void Waiter::StartSendWine() {}
void Waiter::SendWineSucceed() {}
void Waiter::CompleteAllWineOrder() {}
