// A box or upright cylinder that carves a hole in the navmesh (seats, counters, switches) while it is enabled.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/core/Math.h"

namespace platform {

class NavigationSystem;

enum class NavMeshObstacleShape { Capsule = 0, Box = 1 };

class NavMeshObstacle final : public Component {
public:
    NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
    Vector3 center{};
    Vector3 size{1, 1, 1};  // the box's full size, local to the transform
    float radius = 0.5f;    // the capsule's, scaled by the larger horizontal scale
    float height = 2.0f;    // the capsule's, scaled by the vertical scale
    // Without carving an obstacle does nothing (walkers do not steer around it).
    bool carving = true;
    // Carves only once it stood still for carvingTimeToStationary, and lifts its hole while it moves.
    bool carveOnlyStationary = true;
    float carvingMoveThreshold = 0.1f;
    float carvingTimeToStationary = 0.5f;

    ~NavMeshObstacle() override;

    // Whether its hole is in the navmesh now (changes land in the next navigation phase).
    bool isCarved() const { return carved_; }

    void BindFields(FieldBinder& binder) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;

    NavigationSystem* system_ = nullptr;  // set while enabled
    std::uint32_t ref_ = 0;               // tile cache obstacle, 0 when not carved
    bool carved_ = false;
    bool placed_ = false;  // the pose below was read at least once
    Vector3 carvedPosition_{};
    Vector3 carvedScale_{};
    Quaternion carvedRotation_{};
    float stillTime_ = 0;
    bool moving_ = false;  // moved since it last carved
};

}  // namespace platform
