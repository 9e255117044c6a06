// The waiter's four states.
#include "service/WaiterAI.h"

void WaiterAI::OnInit(const std::any& obj) {
    fSM = dynamic_cast<Framework::FSM*>(stateMachine());
    if (auto* const* module = std::any_cast<WaiterAIModule*>(&obj)) waiterAIModule = *module;
}
void Waiting::OnEnter() {}
void GoToGotWine::OnEnter() {}
void GoToGotWine::OnUpdate() {}
void GoToSendWine::OnEnter() {}
void GoToSendWine::OnUpdate() {}
void GoToRest::OnEnter() {}
void GoToRest::OnUpdate() {}
