// Registers the engine's own component types under the names scene files use.
#pragma once

namespace platform {

class ComponentRegistry;

// NavMeshAgent, NavMeshObstacle, NavWalkable, NavStatic, SphereCollider, BoxCollider, Animator, TextLabel.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace platform
