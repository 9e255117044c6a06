// The main camera following the player at a fixed offset, and the forced moves that show a place and pause the
// game meanwhile.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Tween.h"

namespace platform {
class GameObject;
}

class CameraMove : public platform::Component {
public:
    void SetPlayer(platform::GameObject* player);
    // Scales the field of view by the screen's aspect against the reference size; multiplies each call.
    void ChangeCamerFOV();
    void Init(platform::GameObject* player);
    // Pauses the game, glides to pos (+ the camera offset), holds, glides back; Play again at the end. A move
    // asked for while one runs waits for it.
    void ForceMove(platform::Vector3 pos);

    // The follow step, after every frame update.
    void LateUpdate() override;

    platform::GameObject* Player = nullptr;
    platform::Vector3 targetPosition{};
    platform::Vector3 currentVelocity{};
    float smooth = 8;
    std::int32_t ManualWidth = 1080;
    std::int32_t ManualHeight = 1920;
};
