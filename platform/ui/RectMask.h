// Clips a subtree to its rectangle: hit testing ignores whatever of its children lies outside it, and a renderer
// scissors them to clipRect().
#pragma once

#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"

namespace platform {

class RectMask final : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    // The visible area on the screen: this rectangle cut by every enabled mask above it.
    Rect clipRect() const;
    // The point lies inside every enabled mask on the object's ancestors (its own object included).
    static bool PassesMasks(const GameObject& object, Vector2 screenPoint);
};

}  // namespace platform
