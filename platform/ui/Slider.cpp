// Sliders: the clamped value, the fill's anchors, pointer following.
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace platform {

void Slider::Set(float value, bool notify) {
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    float v = std::clamp(value, low, high);
    if (wholeNumbers) v = std::round(v);
    if (v == value_) {
        UpdateVisuals();
        return;
    }
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float value) { Set(value, true); }

float Slider::normalizedValue() const {
    if (minValue == maxValue) return 0;
    return math::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(math::Lerp(minValue, maxValue, math::Clamp01(normalized)));
}

void Slider::BindFields(FieldBinder& binder) {
    binder.Field("minValue", minValue);
    binder.Field("maxValue", maxValue);
    binder.Field("wholeNumbers", wholeNumbers);
    binder.Enum("direction", direction);
    binder.Ref("fillRect", fillRect);
    binder.Ref("handleRect", handleRect);
    binder.Field("interactable", interactable);
    float value = value_;
    binder.Field("value", value);
    Set(value, false);
}

void Slider::Awake() { UpdateVisuals(); }

void Slider::LateUpdate() {
    fillWatch_.Check(fillRect);
    handleWatch_.Check(handleRect);
}
void Slider::OnEnable() { UpdateVisuals(); }

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
    if (fillWatch_.Check(fillRect) != nullptr) {
        Vector2 lo{0, 0}, hi{1, 1};
        if (axis == 0) {
            (reverse ? lo.x : hi.x) = reverse ? 1 - n : n;
        } else {
            (reverse ? lo.y : hi.y) = reverse ? 1 - n : n;
        }
        fillRect->SetAnchors(lo, hi);
    }
    if (handleWatch_.Check(handleRect) != nullptr) {
        const float at = reverse ? 1 - n : n;
        Vector2 lo{0, 0}, hi{1, 1};
        if (axis == 0) {
            lo.x = hi.x = at;
        } else {
            lo.y = hi.y = at;
        }
        handleRect->SetAnchors(lo, hi);
    }
}

void Slider::FollowPointer(const PointerEventData& event) {
    RectTransform* area = nullptr;
    if (fillRect != nullptr) area = fillRect->parentRect();
    if (area == nullptr) area = gameObject().GetComponent<RectTransform>();
    if (area == nullptr) return;
    Vector2 local;
    if (!area->ScreenPointToLocalPoint(event.position, local)) return;
    const Rect r = area->rect();
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const float extent = horizontal ? r.width() : r.height();
    if (extent <= 0) return;
    float n = horizontal ? (local.x - r.min.x) / extent : (local.y - r.min.y) / extent;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& event) {
    if (interactable && isActiveAndEnabled()) FollowPointer(event);
}

void Slider::OnInitializePotentialDrag(PointerEventData&) {}

void Slider::OnDrag(PointerEventData& event) {
    if (interactable && isActiveAndEnabled()) FollowPointer(event);
}

}  // namespace platform
