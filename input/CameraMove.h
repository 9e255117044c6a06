// The main camera following the player at a fixed offset, and the forced moves that show a place and pause the
// game meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/scene/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Tween.h"

namespace platform {
class GameObject;
}

class CameraMove : public platform::Component {
public:
    // Where the offset from the player comes from, asked at every use; nullopt (or no source) means the default
    // offset. The app's Main installs one that answers with its own offset, since the scene may change it.
    static void SetCameraDisSource(std::function<std::optional<platform::Vector3>()> source);

    void SetPlayer(platform::GameObject* player);
    // Scales the field of view by the screen's aspect against the reference size; multiplies each call.
    void ChangeCamerFOV();
    // After the screen changed shape (a resized window), the last ChangeCamerFOV is made again for the new shape.
    void RefitToScreen();
    void Init(platform::GameObject* player);
    // Pauses the game, glides to pos (+ the camera offset), holds, glides back; Play again at the end. A move
    // asked for while one runs waits for it.
    void ForceMove(platform::Vector3 pos);

    // The follow step, after every frame update.
    void LateUpdate() override;
    void OnDestroy() override;

    // A forced move is running (queued ones waiting behind it).
    bool IsForceMoving() const { return forceMove_.IsActive(); }
    std::size_t QueuedForceMoves() const { return queuedMoves_.size(); }

    platform::GameObject* Player = nullptr;
    platform::Vector3 targetPosition{};
    float smooth = 8;
    std::int32_t ManualWidth = 1080;
    std::int32_t ManualHeight = 1920;

private:
    float ScreenShapeFactor() const;
    float fittedFactor_ = 1;
    int fittedWidth_ = 0;  // the screen of the last fit; 0 before any
    int fittedHeight_ = 0;
    struct QueuedMove {
        platform::Vector3 pos;
        platform::Vector3 playerPos;  // where the player stood when the move was asked for
        bool hasPlayer;
    };
    QueuedMove AskedMove(platform::Vector3 pos);
    // Player, or null once it was destroyed.
    platform::GameObject* LivePlayer();
    void StartForceMove(const QueuedMove& move);
    void OnForceMoveDone();

    platform::GameObject* playerSetTo_ = nullptr;     // what Player named when playerLife_ was taken
    platform::Ref<platform::GameObject> playerLife_;  // tells whether that object still exists
    platform::Sequence forceMove_;
    std::deque<QueuedMove> queuedMoves_;
};
