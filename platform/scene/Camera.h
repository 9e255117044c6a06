// A camera component: projection settings, viewport and the conversions between screen, viewport and world.
#pragma once

#include "platform/scene/Component.h"
#include "platform/core/Math.h"

namespace platform {

// The viewport is a rectangle in fractions of the screen (x, y of its lower left corner, then width, height).
struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;  // cameras draw in increasing depth
    ViewportRect rect;

    void BindFields(FieldBinder& binder) override;

    // The camera's share of the screen, in pixels.
    float pixelWidth() const;
    float pixelHeight() const;
    float aspect() const;

    // Pixels (origin lower left) <-> viewport fractions of this camera.
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // A world point to pixels; z is the distance in front of the camera (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // Pixels plus a distance in front of the camera (z) back to a world point.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
};

}  // namespace platform
