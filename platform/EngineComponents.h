// Registers the engine's own component types under the names scene files use.
#pragma once

namespace platform {

class ComponentRegistry;

// NavMeshAgent, NavMeshObstacle, NavWalkable, NavStatic, SphereCollider, BoxCollider, Animator, TextLabel,
// Silhouette, the UI widgets (RectTransform, Canvas, CanvasGroup, RectMask, Image, Text, Slider, Button, Toggle,
// ToggleGroup, ScrollRect, VerticalLayoutGroup, HorizontalLayoutGroup, ContentSizeFitter, LayoutElement),
// AudioSource, ParticleSystem.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace platform
