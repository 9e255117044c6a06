// Camera projection math on the current screen size.
#include "platform/scene/Camera.h"

#include <cmath>
#include <vector>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Input.h"
#include "platform/scene/Transform.h"

namespace platform {

void Camera::BindFields(FieldBinder& binder) {
    binder.Field("fieldOfView", fieldOfView);
    binder.Field("orthographic", orthographic);
    binder.Field("orthographicSize", orthographicSize);
    binder.Field("nearClipPlane", nearClipPlane);
    binder.Field("farClipPlane", farClipPlane);
    binder.Field("depth", depth);
    std::vector<float> viewport{rect.x, rect.y, rect.width, rect.height};
    binder.Field("rect", viewport);
    if (viewport.size() == 4) rect = {viewport[0], viewport[1], viewport[2], viewport[3]};
}

float Camera::pixelWidth() const { return static_cast<float>(Screen::width()) * rect.width; }
float Camera::pixelHeight() const { return static_cast<float>(Screen::height()) * rect.height; }

float Camera::aspect() const {
    const float h = pixelHeight();
    return h > 0 ? pixelWidth() / h : 1.0f;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    const float w = pixelWidth(), h = pixelHeight();
    const float left = static_cast<float>(Screen::width()) * rect.x;
    const float bottom = static_cast<float>(Screen::height()) * rect.y;
    return {w > 0 ? (screen.x - left) / w : 0, h > 0 ? (screen.y - bottom) / h : 0, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    const float left = static_cast<float>(Screen::width()) * rect.x;
    const float bottom = static_cast<float>(Screen::height()) * rect.y;
    return {left + viewport.x * pixelWidth(), bottom + viewport.y * pixelHeight(), viewport.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 view = transform().InverseTransformDirection(world - transform().position());
    const float distance = view.z;
    float halfHeight = orthographicSize;
    if (!orthographic) halfHeight = std::tan(fieldOfView * 0.5f * math::kDeg2Rad) * distance;
    const float halfWidth = halfHeight * aspect();
    const float vx = halfWidth != 0 ? 0.5f + 0.5f * view.x / halfWidth : 0.5f;
    const float vy = halfHeight != 0 ? 0.5f + 0.5f * view.y / halfHeight : 0.5f;
    return ViewportToScreenPoint({vx, vy, distance});
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Vector3 viewport = ScreenToViewportPoint(screen);
    const float distance = screen.z;
    float halfHeight = orthographicSize;
    if (!orthographic) halfHeight = std::tan(fieldOfView * 0.5f * math::kDeg2Rad) * distance;
    const float halfWidth = halfHeight * aspect();
    const Vector3 view{(viewport.x - 0.5f) * 2 * halfWidth, (viewport.y - 0.5f) * 2 * halfHeight, distance};
    return transform().position() + transform().TransformDirection(view);
}

}  // namespace platform
