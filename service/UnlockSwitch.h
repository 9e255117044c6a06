// The pads the player stands on: an unlock switch buys its items after a 2 s charge, the upgrade switch opens the
// upgrade panel after 1 s.
#pragma once

#include <cstdint>
#include <vector>

#include "bar/UnlockPart.h"
#include "platform/scene/Component.h"
#include "platform/core/Math.h"

namespace platform {
class FieldBinder;
class GameObject;
}  // namespace platform

class UnlockSwitch : public platform::Component {
public:
    // Runs every frame while the switch exists, whatever the game state.
    void Update() override;
    void ScanPlayer();
    void DoUnlockSwitch();
    // Some item of this switch is still locked (a switch of no items counts as selling).
    bool HasLockedItem() const;
    void UnlockModel();
    // Removes the obstacle and the switch from the scene.
    void DestroySelf();
    // Writes the price into the child 3D label.
    void UpdateText();

    // Scene data: "ulockTypes" (list of UnlockType values) and "ulockModels" (the matching objects) make
    // ulockTypeAndModels pair by pair.
    void BindFields(platform::FieldBinder& binder) override;
    void Awake() override;

    std::vector<UnlockTypeAndModel> ulockTypeAndModels;
    platform::GameObject* obstacleObj = nullptr;
    std::int32_t unlockGold = 0;
    float scangeRadius = 1;
    bool isOn = false;
    float timer = 0;
    platform::Vector3 localScale1{1, 0.05f, 1};
    platform::Vector3 localScale2{1.3f, 0.05f, 1.3f};

private:
    std::vector<int> ulockTypes_;
    std::vector<::UnlockModel*> ulockModels_;
};

class UpgradeSwitch : public platform::Component {
public:
    // Called by the bar each frame of play.
    void OnUpdate();
    void FindPlayer();

    void BindFields(platform::FieldBinder& binder) override;

    float scangeRadius = 0.7f;
    bool isEnable = false;
    float timer = 0;
    bool isPanelOpen = false;
};
