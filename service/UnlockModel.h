// Everything unlockable in the bar's scene: the base with its id and switch, the wine and dance seats with
// their gold boxes, and the plots.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class UnlockSwitch;
class GoldBox;
namespace platform {
class FieldBinder;
}

class UnlockModel : public platform::Component {
public:
    // Shows the item unlocked at once (isUnlock) or leaves it locked; then OnInit in every case.
    void Init(bool isUnlock);

    virtual void OnInit() {}
    virtual void OnUpdate() {}
    // Every override calls this first: no longer locked, and the item's switch removed if it still exists.
    // isInit: the bar is being built from stored state (silent), false when bought in play.
    virtual void UnlockObj(bool isInit);

    void BindFields(platform::FieldBinder& binder) override;
    // Turns the scene's switch reference into a watched one; overrides must call it.
    void Awake() override;

    bool isLocked = true;
    std::int32_t TemplateId = 0;                   // 1-based id in its part
    platform::Ref<UnlockSwitch> matchingUnlockSwitch;  // the switch that buys it; may be empty or gone

private:
    UnlockSwitch* sceneUnlockSwitch_ = nullptr;  // set by the scene loader, handed to matchingUnlockSwitch
};

class SeatBase : public UnlockModel {
public:
    // One gold piece into the seat's box.
    void AddGold();
    // Opens or closes the seat after its box changed; nothing in the base.
    virtual void RefreshSeat() {}

    void BindFields(platform::FieldBinder& binder) override;

    platform::GameObject* matchingObj = nullptr;  // companion shown with the seat; may be empty
    GoldBox* goldBox = nullptr;                   // made when the seat is unlocked; owned by the scene
    std::int32_t pendingGold = 0;                 // stored pieces waiting for the box to be made
};

class WineSeat : public SeatBase {
public:
    void OnInit() override {}
    void UnlockObj(bool isInit) override;
    void RefreshSeat() override;
};

class DanceSeat : public SeatBase {
public:
    void OnInit() override {}
    void UnlockObj(bool isInit) override;
    void RefreshSeat() override;
};

class Plot : public UnlockModel {
public:
    void UnlockObj(bool isInit) override;
};
