// The player character: steered by the joystick, serves guests and picks up gold by walking past.
#pragma once

#include <optional>
#include <vector>

#include <cstdint>

#include "input/JoyStick.h"
#include "service/Worker.h"

namespace platform {
class Collider;
}

class Player : public Worker {
public:
    void OnInit() override;
    void DoIdle() override;
    void DoWalk() override;
    bool WineCountIsFull(std::int32_t wineId) override;
    void GotWine(std::int32_t id, platform::GameObject* wineObj) override;

    // Subscribes to the joystick's three events and to "PLAYER_PROGRESS"; removed again when destroyed.
    void BindEvent();
    void MouseButtonDownEvent();
    void MouseButtonEvent(JoyStickInfo joyStickInfo);
    void MouseButtonUpEvent();
    void PlayerProgress(bool isShow, float value);

    void ScanGuest();
    void ScanGold();

    void OnDestroy() override;

    std::optional<JoyStickInfo> joyStickInfo;  // none until the first hold event

private:
    std::uint32_t guestMask_ = 0;
    std::uint32_t goldMask_ = 0;
    bool eventsBound_ = false;
    std::vector<platform::Collider*> scanHits_;  // reused by both scans
};
