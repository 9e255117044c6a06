// A character that walks the navmesh along planned paths (or steered by DetourCrowd) and writes its position back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/core/Math.h"

namespace platform {

class NavigationSystem;

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

// Obstacle avoidance between walkers (crowd steering only): None costs least; Low is the default and plenty for a bar.
enum class ObstacleAvoidanceType { None = 0, Low = 1, Medium = 2, High = 3 };

// Only a walking agent costs anything per frame: one that has arrived, is stopped or is disabled is skipped.
// Settings are plain fields; a change takes effect in the next navigation phase.
class NavMeshAgent final : public Component {
public:
    float speed = 3.5f;
    float acceleration = 8.0f;
    float angularSpeed = 360.0f;  // degrees per second the agent turns to face where it walks
    float stoppingDistance = 0.0f;
    float radius = 0.3f;
    float height = 1.8f;
    // Kept for the game (lower = more important); the crowd's avoidance treats every neighbour alike, and path
    // followers do not avoid each other at all.
    int avoidancePriority = 50;
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::Low;
    bool updateRotation = true;

private:
    // What a walking step reads besides the settings above, next to them: one cache line of the agent per step.
    bool walking_ = false;
    bool needsPath_ = false;  // a destination waits for its plan, the navmesh or a crowd slot
    bool hasDestination_ = false;
    bool stopped_ = false;
    bool arrived_ = false;
    bool busy_ = false;                   // in the system's list of walking and waiting agents
    // Its record among the system's walkers (see NavigationSystemImpl.h) while enabled.
    std::uint32_t slot_ = 0;

public:
    ~NavMeshAgent() override;

    // Walks to the navmesh point nearest to target. False (and nothing changes) when the agent is not active and
    // enabled or no navmesh lies near target. A target that cannot be reached gives a partial path to the
    // reachable point closest to it.
    bool SetDestination(Vector3 target);
    Vector3 destination() const { return destination_; }
    bool hasDestination() const { return hasDestination_; }
    // Stopped agents keep their destination and stand where they are until resumed.
    bool isStopped() const { return stopped_; }
    void SetIsStopped(bool stopped);
    void Stop() { SetIsStopped(true); }
    void Resume() { SetIsStopped(false); }
    // Forgets the destination; the agent stands.
    void ResetPath();
    // Moves the agent (and its transform) to the navmesh point nearest to position; false if there is none.
    bool Warp(Vector3 position);

    // Distance left along the path to its end (0 without a destination).
    float remainingDistance() const;
    // A destination was set and its path is not computed yet (it is, at the next navigation phase).
    bool pathPending() const;
    NavMeshPathStatus pathStatus() const { return pathStatus_; }
    Vector3 velocity() const;
    // Walking towards a destination right now (planned or about to be).
    bool isWalking() const { return walking_; }

    void BindFields(FieldBinder& binder) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;

    NavigationSystem* system_ = nullptr;  // set while enabled
    std::uint64_t agentOrder_ = 0;        // when it was last enabled, for the system's lists
    int crowdIndex_ = -1;                 // crowd steering only
    // Path following: the planned corners (the one walked towards is its walker record's) and, for each,
    // cornersAfter_[i]: the path's length from corner i to its end, so the distance left costs one step.
    std::vector<Vector3> corners_;
    std::vector<float> cornersAfter_;
    // The heading it turned to last and the rotation that left it with, kept here while disabled; the walker
    // record holds them while enabled.
    Vector3 facedDirection_{};
    Quaternion facedRotation_{};
    bool faceSettled_ = false;
    Vector3 destination_{};
    Vector3 pathEnd_{};   // the point the current path ends at (the destination unless partial)
    NavMeshPathStatus pathStatus_ = NavMeshPathStatus::PathInvalid;
    // What the crowd was last given, to notice changed settings.
    float appliedSpeed_ = -1, appliedAcceleration_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
    int appliedAvoidance_ = -1;
};

}  // namespace platform
