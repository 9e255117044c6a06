// A UI rectangle beside an object's Transform: its size and pivot, its screen rectangle, and hit testing of images.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {

class Image;

// The UI is a screen overlay: world x and y of UI objects are screen pixels (origin at the lower left), so a
// canvas root scaled from the reference size carries that scale down to its children. The Transform's local
// position places the pivot in the parent's local space, measured from the parent's pivot.
class RectTransform final : public Component {
public:
    Vector2 sizeDelta{100, 100};  // width and height in local units
    Vector2 pivot{0, 0};          // fractions of the size; (0, 0) is the lower-left corner

    void BindFields(FieldBinder& binder) override;

    // The rectangle in local units relative to the pivot: lower-left corner and size.
    Vector2 localMin() const { return {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y}; }
    // The rectangle's corners on the screen, in pixels (axis-aligned bounds of the transformed corners).
    Vector2 screenMin() const;
    Vector2 screenMax() const;
    bool ContainsScreenPoint(Vector2 screenPoint) const;

    // A screen point in this rectangle's local space (relative to its pivot); false when the rectangle has no
    // area on the screen.
    bool ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& localPoint) const;
};

// Images that take hits: active, enabled, raycastTarget, with a RectTransform containing the point; in creation
// order. `ignore` lists images that do not count.
std::vector<Image*> RaycastImages(Vector2 screenPoint, const std::vector<const Image*>& ignore = {});
bool AnyImageHit(Vector2 screenPoint, const std::vector<const Image*>& ignore = {});

}  // namespace platform
