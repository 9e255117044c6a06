// Pointer hit testing of the UI in drawing order: what is under a screen point, topmost first.
#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace platform {

class GameObject;
class Graphic;

// Graphics the caller does not count (false drops it), beside the raycaster's own rules.
using UIHitFilter = bool (*)(const Graphic& graphic);

// A graphic takes a hit when it is active and enabled, a raycast target, on a screen-overlay canvas (or on none),
// its rectangle and every RectMask above it contain the point, every raycast filter on its object lets the point
// through (RaycastFilter.h), and no CanvasGroup above it blocks raycasts.
// The topmost is the last drawn: higher canvas sorting order first, then later in the hierarchy (depth first,
// children after their parent). Graphics on `ignore` or below it, and those `filter` drops, do not count.
Graphic* RaycastTopmost(Vector2 screenPoint, const GameObject* ignore = nullptr, UIHitFilter filter = nullptr);
// Every graphic that takes a hit there, topmost first; `hits` is cleared first.
void RaycastAll(Vector2 screenPoint, std::vector<Graphic*>& hits, const GameObject* ignore = nullptr,
                UIHitFilter filter = nullptr);
// Whether a press at that point lands on the UI.
bool IsPointerOverUI(Vector2 screenPoint, const GameObject* ignore = nullptr, UIHitFilter filter = nullptr);

}  // namespace platform
