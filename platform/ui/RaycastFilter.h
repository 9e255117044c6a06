// A component beside a graphic that refuses hits point by point: a veil with a hole lets presses through the hole
// and keeps them off everything else.
#pragma once

#include "platform/core/Math.h"

namespace platform {

class GameObject;

class IRaycastFilter {
public:
    // False: the graphic on this object takes no hit at that screen point.
    virtual bool IsRaycastLocationValid(Vector2 screenPoint) const = 0;

protected:
    ~IRaycastFilter() = default;
};

// Every active, enabled filter on the object lets the point through (true when it has none).
bool PassesRaycastFilters(const GameObject& object, Vector2 screenPoint);

}  // namespace platform
