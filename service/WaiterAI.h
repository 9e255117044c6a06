// The waiter's state machine: what the states see of the waiter, the state names and the four states.
#pragma once

#include <memory>

#include "framework/StateMachine.h"
#include "service/Worker.h"

namespace platform {
class Transform;
}
class OrderInfo;

class WaiterAIModule {
public:
    virtual ~WaiterAIModule() = default;
    virtual void CutState(WorkerState workerState) = 0;
    virtual void SetTargetTrans(platform::Transform* trans) = 0;
    virtual std::shared_ptr<OrderInfo> GetWorkingOrderInfo() = 0;
    virtual platform::Transform* GetInitialTrans() = 0;
    virtual platform::Transform* GetSelfTrans() = 0;
    virtual bool IsEnterRange(float dis) = 0;
    virtual void SendWine() = 0;
};

struct WaiterAIDefine {
    static constexpr const char* Waiting = "WAITING";
    static constexpr const char* GoToGotWine = "GO_TO_GOT_WINE";
    static constexpr const char* GoToSendWine = "GO_TO_SEND_WINE";
    static constexpr const char* GoToRest = "GO_TO_REST";
};

// Base of the four states: the owning machine and the waiter (handed in as the state's object).
class WaiterAI : public Framework::State {
public:
    void OnInit(const std::any& obj) override;

protected:
    Framework::FSM* fSM = nullptr;
    WaiterAIModule* waiterAIModule = nullptr;
};

class Waiting : public WaiterAI {
public:
    void OnEnter() override;
};

class GoToGotWine : public WaiterAI {
public:
    void OnEnter() override;
    void OnUpdate() override;
    float dis = 0.2f;
};

class GoToSendWine : public WaiterAI {
public:
    void OnEnter() override;
    void OnUpdate() override;
    float dis = 0.5f;
};

class GoToRest : public WaiterAI {
public:
    void OnEnter() override;
    void OnUpdate() override;
    float dis = 0.2f;
};
