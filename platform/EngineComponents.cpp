// The engine's component types by scene name.
#include "platform/EngineComponents.h"

#include "platform/scene/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/scene/ParticleSystem.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/render/MeshRenderer.h"
#include "platform/physics/Physics.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/render/Silhouette.h"
#include "platform/ui/Text.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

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
    registry.Register<Silhouette>("Silhouette");
    registry.Register<Text>("Text");
    registry.Register<Image>("Image");
    registry.Register<Slider>("Slider");
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Canvas>("Canvas");
    registry.Register<CanvasGroup>("CanvasGroup");
    registry.Register<RectMask>("RectMask");
    registry.Register<Button>("Button");
    registry.Register<Toggle>("Toggle");
    registry.Register<ToggleGroup>("ToggleGroup");
    registry.Register<ScrollRect>("ScrollRect");
    registry.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    registry.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    registry.Register<ContentSizeFitter>("ContentSizeFitter");
    registry.Register<LayoutElement>("LayoutElement");
    registry.Register<AudioSource>("AudioSource");
    registry.Register<ParticleSystem>("ParticleSystem");
    registry.Register<MeshRenderer>("MeshRenderer");
}

}  // namespace platform
