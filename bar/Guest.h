// One customer of the bar: walks in, takes a free wine or dance seat, orders, drinks or dances, pays and walks
// out; a small state machine of what it does now and where it is going.
#pragma once

#include <cstdint>

#include "data/PartInfo.h"
#include "data/WineInfo.h"
#include "data/WineObjInfo.h"
#include "platform/scene/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Tween.h"

namespace platform {
class Animator;
class Image;
class NavMeshAgent;
class Transform;
class FieldBinder;
}  // namespace platform

enum class GuestType : std::int32_t { Guest1 = 1, Guest2 = 2, Guest3 = 3, Guest4 = 4 };
// Member name ("Guest1".."Guest4"); "" for a value outside the enumeration.
const char* EnumName(GuestType type);
enum class GuestState : std::int32_t { Idle = 0, Walk = 1, Sit = 2, Drink = 3, Dance = 4 };
// 0 is "no intention yet".
enum class GuestIntention : std::int32_t { None = 0, GoToWine = 1, GoToDance = 2, GoToCheckOut = 3, Leave = 4 };

class Guest : public platform::Component {
public:
    // Once, when made from its template: animator, parameter hashes, agent, wine icon; then OnInit.
    void Init();
    // At every arrival, after being put at the spawn point.
    void OnEnabled(std::int32_t guestId, GuestType guestType);
    // Every frame while in the bar: the current state's handler.
    void OnUpdate();

    virtual void OnInit();  // drinkSpeed = 4
    virtual void DoIdle();
    virtual void DoWalk();
    virtual void DoSit();
    virtual void DoDrink();
    virtual void DoDance();

    // The tutorial's seated guests: sit at a free wine seat and drink wine 1, without an order.
    void ForceDrink();

    // Seated, waiting, no wine yet.
    bool GetIsCanGotWine() const { return !isHasWine_ && guestState_ == GuestState::Sit; }
    // The ordered wine while seated, else -1.
    std::int32_t GetWantWineId() const { return guestState_ == GuestState::Sit ? wineInfo_.id : -1; }
    // Offers a bottle; true if accepted (the bottle flies into the hand and drinking starts 0.2 s later).
    bool GotWine(WineObjInfo wineObjInfo, bool isTips);

    void BindFields(platform::FieldBinder& binder) override;
    void OnDestroy() override;

    std::int32_t guestId = 0;
    platform::Transform* winePoint = nullptr;  // set in the template

    GuestType guestType() const { return guestType_; }
    GuestState guestState() const { return guestState_; }
    // Game time of the last change of state (or of the arrival).
    double stateSince() const { return stateSince_; }
    float drinkSpeed() const { return drinkSpeed_; }
    GuestIntention guestIntention() const { return guestIntention_; }
    // Came in and has not chosen a seat yet: before DrinkWine is done, or while every seat is taken.
    bool waitsForSeat() const { return waitsForSeat_; }
    PartInfo* partInfo() const { return partInfo_; }
    WineInfo wineInfo() const { return wineInfo_; }
    bool isHasWine() const { return isHasWine_; }
    platform::Transform* targetTrans() const { return targetTrans_; }
    float timer() const { return timer_; }
    platform::NavMeshAgent* agent() const { return agent_; }
    platform::Image* wineIcon() const { return wineIcon_; }

protected:
    void CutState(GuestState guestState);
    // Chooses to drink or dance by the free seats and walks there, once DrinkWine is done and a seat is free.
    void ChooseSeat();
    void GoToDrink();
    void GoToDance();
    void WineOrder();
    void ShowWineIcon();
    void StartDance();
    void StartDrink();
    void DrinkOver();
    void DanceOver();
    void GoToCheckOut();
    void LeaveBar();
    // Intention Leave, walking to the spawn point; LeaveBar without the guide's step.
    void WalkOut();
    void WalkTo(platform::Transform* target);
    // targetTrans_ and targetAt_.
    void SetTarget(platform::Transform* target);
    void StopWalking();
    void Trigger(int hash);
    void HideWineIcon();
    // The bottle is in the hand: drinking starts, the icon goes, and a served guest tips its seat.
    void WineInHand(bool isTips);

    // What the manager's pass over the guests reads of every guest each frame, first and together (the state, and
    // what a walk, a drink, a dance or a seated guest's icon checks), so that a full bar's thousands of guests cost a
    // line or two each.
    friend class GuestManager;
    std::uint64_t tickPass_ = 0;  // the manager's last pass over the guests that ran this one
    GuestState guestState_ = GuestState::Idle;
    GuestIntention guestIntention_ = GuestIntention::None;
    float timer_ = 0;
    float drinkSpeed_ = 4;
    // Arrived and not yet on its way to a seat (DrinkWine not done, or no seat free).
    bool waitsForSeat_ = false;
    bool isHasWine_ = false;
    WineInfo wineInfo_{};
    platform::Transform* targetTrans_ = nullptr;
    // targetTrans_'s world position, taken when it is set: seats and the bar's points stay where the scene put them,
    // so the walk's arrival check each frame need not read the target's transform again.
    platform::Vector3 targetAt_{};
    platform::Image* wineIcon_ = nullptr;
    // Where the camera, the icon and the guest's heading were when the icon last turned to the camera.
    bool iconFacing_ = false;
    platform::Vector3 iconEye_{};
    platform::Vector3 iconAt_{};
    platform::Quaternion iconTurn_{};

    GuestType guestType_ = GuestType::Guest1;
    double stateSince_ = 0;
    float moveSpeed_ = 0;  // not used: the agent's speed comes from the template
    platform::Animator* animator_ = nullptr;
    int isIdleId_ = 0, isWalkId_ = 0, isSitId_ = 0, isDrinkId_ = 0, isDanceId_ = 0, danceBlendId_ = 0;
    platform::NavMeshAgent* agent_ = nullptr;
    PartInfo* partInfo_ = nullptr;  // the seat taken; owned by its part
    WineObjInfo wineObjInfo_{};
    platform::Tween iconTween_;
    platform::Tween bottleTween_;
};
