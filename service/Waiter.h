// A waiter: a hired worker that takes wine orders from the order book, fetches the bottles and delivers them,
// driven by a four-state machine.
#pragma once

#include <memory>
#include <vector>

#include "framework/StateMachine.h"
#include "service/WaiterAI.h"
#include "service/Worker.h"

class OrderInfo;

class Waiter : public Worker, public WaiterAIModule {
public:
    Waiter();

    void OnInit() override;
    void OnUpdate() override;
    bool WineCountIsFull(std::int32_t wineId) override;
    void GotWine(std::int32_t id, platform::GameObject* wineObj) override;
    void CutState(WorkerState workerState) override { Worker::CutState(workerState); }

    // WaiterAIModule
    void SetTargetTrans(platform::Transform* trans) override;
    std::shared_ptr<OrderInfo> GetWorkingOrderInfo() override;
    platform::Transform* GetInitialTrans() override;
    platform::Transform* GetSelfTrans() override;
    bool IsEnterRange(float dis) override;
    void SendWine() override;

    // May the waiter take an order now: hired, fewer orders than its capacity, not out delivering.
    virtual bool IsAcceptableOrder();
    // Takes an order, shared with the order book.
    virtual void GotWineOrder(std::shared_ptr<OrderInfo> orderInfo);

    // Per-frame bookkeeping; true = skip the AI this frame.
    bool RefreshWineOrder();
    void GotWineSucceed(std::int32_t id);
    void StartSendWine();
    void SendWineSucceed();
    void CompleteAllWineOrder();

    // Bottles of a wine that the open orders held need, and those of it on the tray.
    int BottlesNeeded(std::int32_t wineId) const;
    int BottlesCarried(std::int32_t wineId) const;

    Framework::FSM& waiterAIFSM() { return *waiterAIFSM_; }
    const std::vector<std::shared_ptr<OrderInfo>>& orderInfos() const { return orderInfos_; }
    int workingCount() const { return workingCount_; }
    bool isSending() const { return isSending_; }

protected:
    // The tray already carries the bottle of the order at `index` (picked up early, or left from an order that
    // someone else served).
    bool TrayCovers(std::size_t index) const;

    std::unique_ptr<Framework::FSM> waiterAIFSM_;
    int workingCount_ = 0;
    bool isSending_ = false;
    std::vector<std::shared_ptr<OrderInfo>> orderInfos_;
    std::shared_ptr<OrderInfo> workingOrderInfo_;
    platform::Transform* initialTrans_ = nullptr;  // a marker object made where the waiter stood when hired
    platform::Transform* targetTrans_ = nullptr;
    platform::Vector3 askedDestination_{};  // the last point given to the agent
    bool hasAskedDestination_ = false;
};
