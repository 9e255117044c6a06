// Scroll lists: dragging moves the content, inertia carries it on, elastic ends pull it back within the viewport.
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/Time.h"

namespace platform {
namespace {

float& ScrollAxisRef(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float ScrollAxis(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far a drag past the end actually moves the content: less and less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    const float magnitude = (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize;
    return overStretching < 0 ? -magnitude : magnitude;
}

}  // namespace

void ScrollRect::BindFields(FieldBinder& binder) {
    binder.Ref("content", content);
    binder.Ref("viewport", viewport);
    binder.Field("horizontal", horizontal);
    binder.Field("vertical", vertical);
    binder.Enum("movementType", movementType);
    binder.Field("elasticity", elasticity);
    binder.Field("inertia", inertia);
    binder.Field("decelerationRate", decelerationRate);
}

void ScrollRect::OnEnable() {
    settled_ = false;
    velocity_ = {};
    dragging_ = false;
    if (content != nullptr) prevPosition_ = content->anchoredPosition();
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

RectTransform& ScrollRect::ViewRect() const {
    if (viewport != nullptr) return *viewport;
    RectTransform* own = gameObject().GetComponent<RectTransform>();
    if (own == nullptr) own = &gameObject().AddComponent<RectTransform>();
    return *own;
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    const Rect r = ViewRect().rect();
    return {r.min, r.max};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    if (content == nullptr) return {};
    Vector3 corners[4];
    content->GetWorldCorners(corners);
    const Transform& view = ViewRect().transform();
    Bounds b{};
    for (int i = 0; i < 4; ++i) {
        const Vector3 p = view.InverseTransformPoint(corners[i]);
        if (i == 0) {
            b = {{p.x, p.y}, {p.x, p.y}};
        } else {
            b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
            b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
        }
    }
    return b;
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted || content == nullptr) return offset;
    const Bounds view = ViewBounds();
    const Bounds c = ContentBounds();
    const Vector2 lo = c.min + delta;
    const Vector2 hi = c.max + delta;
    if (horizontal) {
        if (hi.x - lo.x <= view.max.x - view.min.x || lo.x > view.min.x) {
            offset.x = view.min.x - lo.x;  // short content, or pulled past the left end: back to the left edge
        } else if (hi.x < view.max.x) {
            offset.x = view.max.x - hi.x;
        }
    }
    if (vertical) {
        if (hi.y - lo.y <= view.max.y - view.min.y || hi.y < view.max.y) {
            offset.y = view.max.y - hi.y;  // short content, or pulled past the top: back to the top edge
        } else if (lo.y > view.min.y) {
            offset.y = view.min.y - lo.y;
        }
    }
    return offset;
}

Vector2 ScrollRect::overshoot() const { return CalculateOffset({}) * -1.0f; }

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    if (content == nullptr) return;
    const Vector2 now = content->anchoredPosition();
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    if (!(position == now)) content->SetAnchoredPosition(position);
}

float ScrollRect::NormalizedAlong(int axis) const {
    if (content == nullptr) return axis == 1 ? 1.0f : 0.0f;
    const Bounds view = ViewBounds();
    const Bounds c = ContentBounds();
    const float contentSize = ScrollAxis(c.max, axis) - ScrollAxis(c.min, axis);
    const float viewSize = ScrollAxis(view.max, axis) - ScrollAxis(view.min, axis);
    if (contentSize <= viewSize) return axis == 1 ? 1.0f : 0.0f;
    return math::Clamp01((ScrollAxis(view.min, axis) - ScrollAxis(c.min, axis)) / (contentSize - viewSize));
}

void ScrollRect::SetNormalizedAlong(int axis, float value) {
    if (content == nullptr) return;
    value = math::Clamp01(value);
    const Bounds view = ViewBounds();
    const Bounds c = ContentBounds();
    const float contentSize = ScrollAxis(c.max, axis) - ScrollAxis(c.min, axis);
    const float viewSize = ScrollAxis(view.max, axis) - ScrollAxis(view.min, axis);
    const float hidden = std::max(0.0f, contentSize - viewSize);
    // Short content rests at its start: the top, or the left edge.
    const float targetMin = hidden > 0 ? ScrollAxis(view.min, axis) - value * hidden
                                       : (axis == 1 ? ScrollAxis(view.max, axis) - contentSize : ScrollAxis(view.min, axis));
    Vector2 position = content->anchoredPosition();
    ScrollAxisRef(position, axis) += targetMin - ScrollAxis(c.min, axis);
    const Vector2 now = content->anchoredPosition();
    if (!(position == now)) content->SetAnchoredPosition(position);
    ScrollAxisRef(velocity_, axis) = 0;
    prevPosition_ = content->anchoredPosition();
    settled_ = false;  // the next LateUpdate reports the move
}

Vector2 ScrollRect::normalizedPosition() const { return {NormalizedAlong(0), NormalizedAlong(1)}; }

void ScrollRect::SetNormalizedPosition(Vector2 position) {
    SetNormalizedAlong(0, position.x);
    SetNormalizedAlong(1, position.y);
}

float ScrollRect::verticalNormalizedPosition() const { return NormalizedAlong(1); }
void ScrollRect::SetVerticalNormalizedPosition(float position) { SetNormalizedAlong(1, position); }

bool ScrollRect::CheckRefs() {
    viewportWatch_.Check(viewport);
    return contentWatch_.Check(content) != nullptr;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& event) {
    if (!CheckRefs() || !isActiveAndEnabled()) return;
    // From where the press began, so the content moves with the finger from its first touch.
    Vector2 local;
    if (!ViewRect().ScreenPointToLocalPoint(event.pressPosition, local)) return;
    pointerStartLocal_ = local;
    contentStartPosition_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& event) {
    if (!dragging_ || !CheckRefs() || !isActiveAndEnabled()) return;
    Vector2 local;
    if (!ViewRect().ScreenPointToLocalPoint(event.position, local)) return;
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    // Past an end the content follows the finger less and less (elastic) or not at all (clamped).
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        const Bounds view = ViewBounds();
        for (int axis = 0; axis < 2; ++axis) {
            const float off = ScrollAxis(offset, axis);
            if (off != 0) {
                ScrollAxisRef(position, axis) -= RubberDelta(off, ScrollAxis(view.max, axis) - ScrollAxis(view.min, axis));
            }
        }
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::LateUpdate() {
    if (!CheckRefs()) return;
    const float dt = Time::unscaledDeltaTime();
    if (dt <= 0) return;
    // A list at rest, inside its ends, whose content and viewport did not change has nothing to do.
    const std::uint64_t contentVersion = content->version();
    const std::uint64_t viewVersion = ViewRect().version();
    if (settled_ && !dragging_ && velocity_ == Vector2{} && content->anchoredPosition() == prevPosition_ &&
        contentVersion == seenContentVersion_ && viewVersion == seenViewVersion_) {
        return;
    }
    seenContentVersion_ = contentVersion;
    seenViewVersion_ = viewVersion;
    const Vector2 offset = CalculateOffset({});
    settled_ = !dragging_ && velocity_ == Vector2{} && offset == Vector2{};
    if (!dragging_ && (!(offset == Vector2{}) || !(velocity_ == Vector2{}))) {
        Vector2 position = content->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& speed = ScrollAxisRef(velocity_, axis);
            const bool enabledAxis = axis == 0 ? horizontal : vertical;
            if (!enabledAxis) {
                speed = 0;
                continue;
            }
            const float off = ScrollAxis(offset, axis);
            float& p = ScrollAxisRef(position, axis);
            if (movementType == MovementType::Elastic && off != 0) {
                p = math::SmoothDamp(p, p + off, speed, elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
            } else if (inertia) {
                speed *= std::pow(decelerationRate, dt);
                if (std::fabs(speed) < 1) speed = 0;
                p += speed * dt;
            } else {
                speed = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            const Vector2 back = CalculateOffset(position - content->anchoredPosition());
            position += back;
            if (back.x != 0) velocity_.x = 0;
            if (back.y != 0) velocity_.y = 0;
        }
        SetContentAnchoredPosition(position);
    }
    const Vector2 now = content->anchoredPosition();
    if (dragging_ && inertia) {
        const Vector2 fresh = (now - prevPosition_) / dt;
        velocity_ = Vector2::Lerp(velocity_, fresh, std::min(1.0f, dt * 10));
    }
    prevPosition_ = now;
    const Vector2 normalized = normalizedPosition();
    if (!(normalized == lastReported_)) {
        const bool first = lastReported_.x < 0;
        lastReported_ = normalized;
        if (!first) onValueChanged.Invoke(normalized);
    }
}

}  // namespace platform
