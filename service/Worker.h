// The common base of the characters that carry wine on a tray (the player and the waiters): the tray, the
// three values that upgrades change, the animation state and the progress bar over the head.
#pragma once

#include <cstdint>
#include <vector>

#include "data/WineObjInfo.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Math.h"

namespace platform {
class Animator;
class NavMeshAgent;
class Slider;
class Text;
class FieldBinder;
}  // namespace platform

enum class WorkerState : std::int32_t { Idle = 0, Walk = 1, Dance = 2 };

class Worker : public platform::Component {
public:
    // Brings the worker into play: no longer locked, its object active, its animator, agent and progress bar
    // found, then the kind's OnInit.
    void Init();

    virtual void OnInit() {}
    // Per frame: the handler of the current state; nothing while locked.
    virtual void OnUpdate();
    virtual void DoIdle() {}
    // Turns the progress bar to the camera.
    virtual void DoWalk();
    virtual void DoDance() {}
    // Can the worker not take another bottle of this wine? The base never is full.
    virtual bool WineCountIsFull(std::int32_t wineId);
    // A station hands over a bottle. The base part sets the progress text "{0}/{1}" (bottles, capacity); the
    // kinds place the bottle first.
    virtual void GotWine(std::int32_t id, platform::GameObject* wineObj);
    // Fires the animator trigger of the new state; nothing if it is the current one.
    virtual void CutState(WorkerState workerState);

    void SetCapacity(std::int32_t capacity);
    void SetCollectSpeed(float collectSpeed);
    // Tables hold half the walking speed: the worker and its agent walk at twice the value.
    void SetMoveSpeed(float moveSpeed);

    // Takes the topmost bottle of that wine off the tray; false and an empty record when there is none.
    bool GetWineById(std::int32_t wineId, WineObjInfo& wineObjInfo);
    // Closes the gap left at `index` of wineObjInfos: the bottles above move down one spot.
    void RefreshWinesLocalPos(std::size_t index);
    void WorkerProgress(bool isShow, float value, bool isGotWine);

    std::int32_t capacity() const { return capacity_; }
    float collectSpeed() const { return collectSpeed_; }
    float moveSpeed() const { return moveSpeed_; }
    WorkerState workerState() const { return workerState_; }
    platform::Animator* workerAnimator() const { return animator; }
    platform::NavMeshAgent* workerAgent() const { return agent; }
    platform::Slider* progressBar() const { return progress; }
    platform::Text* progressText() const { return progressValue; }

    void BindFields(platform::FieldBinder& binder) override;

    // Scene settings.
    float scangeRadius = 1;            // reach of the player's guest scan; the gold scan reaches twice as far
    bool isLocked = true;              // for a waiter, not hired yet
    platform::GameObject* trayObj = nullptr;

    std::vector<platform::Vector3> winesLocalPos;  // free spots, next used first
    std::vector<WineObjInfo> wineObjInfos;         // bottles in the order they occupy the spots

protected:
    // "{0}/{1}": bottles on the tray, capacity.
    void RefreshProgressText();
    void SetBehaviorBlend(float value);
    void ShowTray(bool shown);
    // Makes the bottle a child of the tray, unturned, at that spot.
    void PutOnTray(platform::GameObject& wineObj, platform::Vector3 localPos);
    // Removes and returns the next free spot (the tray's origin when the spots ran out).
    platform::Vector3 TakeFreeSpot();

    platform::Animator* animator = nullptr;
    int isIdleId = 0;
    int isWalkId = 0;
    int isDanceId = 0;
    int behaviorBlendId = 0;
    platform::NavMeshAgent* agent = nullptr;
    platform::Slider* progress = nullptr;
    platform::Text* progressValue = nullptr;

    WorkerState workerState_ = WorkerState::Idle;
    std::int32_t capacity_ = 0;
    float collectSpeed_ = 0;
    float moveSpeed_ = 0;
};
