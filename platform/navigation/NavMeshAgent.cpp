// The agent component's side of the crowd: joining while enabled, destinations, stop and warp.
#include "platform/navigation/NavMeshAgent.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/navigation/Navigation.h"

namespace platform {

NavMeshAgent::~NavMeshAgent() {
    if (system_ != nullptr) system_->RemoveAgent(*this);
}

void NavMeshAgent::OnEnable() {
    // A re-enabled agent starts without a path, where its transform is.
    hasDestination_ = false;
    stopped_ = false;
    arrived_ = false;
    needsPath_ = false;
    pathStatus_ = NavMeshPathStatus::PathInvalid;
    NavigationSystem::Of(gameObject().world()).AddAgent(*this);
}

void NavMeshAgent::OnDisable() {
    if (system_ != nullptr) system_->RemoveAgent(*this);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    if (system_ == nullptr || !isActiveAndEnabled()) return false;
    return system_->AgentSetDestination(*this, target);
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    if (stopped_ == stopped) return;
    stopped_ = stopped;
    if (system_ == nullptr) return;
    if (stopped) {
        system_->AgentPark(*this);
    } else if (hasDestination_ && !arrived_) {
        system_->AgentSetDestination(*this, destination_);
    }
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    arrived_ = false;
    needsPath_ = false;
    pathStatus_ = NavMeshPathStatus::PathInvalid;
    if (system_ != nullptr) system_->AgentPark(*this);
}

bool NavMeshAgent::Warp(Vector3 position) {
    if (system_ == nullptr) return false;
    return system_->AgentWarp(*this, position);
}

Vector3 NavMeshAgent::velocity() const { return system_ != nullptr ? system_->AgentVelocity(*this) : Vector3{}; }

float NavMeshAgent::remainingDistance() const {
    return system_ != nullptr ? system_->AgentRemaining(*this) : 0.0f;
}

bool NavMeshAgent::pathPending() const { return system_ != nullptr && system_->AgentPathPending(*this); }

void NavMeshAgent::BindFields(FieldBinder& binder) {
    binder.Field("speed", speed);
    binder.Field("acceleration", acceleration);
    binder.Field("angularSpeed", angularSpeed);
    binder.Field("stoppingDistance", stoppingDistance);
    binder.Field("radius", radius);
    binder.Field("height", height);
    binder.Field("avoidancePriority", avoidancePriority);
    binder.Enum("obstacleAvoidanceType", obstacleAvoidanceType);
    binder.Field("updateRotation", updateRotation);
}

}  // namespace platform
