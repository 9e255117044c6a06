// The engine's component types by scene name.
#include "platform/EngineComponents.h"

#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/ComponentRegistry.h"
#include "platform/NavMeshAgent.h"
#include "platform/NavMeshObstacle.h"
#include "platform/NavMeshSurface.h"
#include "platform/ParticleSystem.h"
#include "platform/Physics.h"
#include "platform/RectTransform.h"
#include "platform/Text.h"
#include "platform/TextLabel.h"
#include "platform/Widgets.h"

namespace platform {

void RegisterEngineComponents(ComponentRegistry& registry) {
    registry.Register<NavMeshAgent>("NavMeshAgent");
    registry.Register<NavMeshObstacle>("NavMeshObstacle");
    registry.Register<NavWalkable>("NavWalkable");
    registry.Register<NavStatic>("NavStatic");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<Animator>("Animator");
    registry.Register<TextLabel>("TextLabel");
    registry.Register<Text>("Text");
    registry.Register<Image>("Image");
    registry.Register<Slider>("Slider");
    registry.Register<RectTransform>("RectTransform");
    registry.Register<AudioSource>("AudioSource");
    registry.Register<ParticleSystem>("ParticleSystem");
}

}  // namespace platform
