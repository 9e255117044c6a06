// A slider: a value clamped into its range, shown by its fill's anchors, following the pointer when interactable.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEvents.h"

namespace platform {

// A bar showing value between minValue and maxValue; values are clamped into that range. The fill rectangle's
// anchors follow the value (left to right: anchorMax.x is the normalized value), so the fill stretches across
// its parent. Interactable sliders follow the pointer along the fill's parent.
class Slider : public Component,
               public IPointerDownHandler,
               public IInitializePotentialDragHandler,
               public IDragHandler,
               public IPointerEventGate {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    bool interactable = false;
    UIEvent<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float value);
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);

    void BindFields(FieldBinder& binder) override;
    void Awake() override;
    void OnEnable() override;
    // Keeps watch on the fill and handle so one freed later reads as gone.
    void LateUpdate() override;

    void OnPointerDown(PointerEventData& event) override;
    void OnInitializePotentialDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    bool AcceptsPointerEvents() const override { return interactable; }

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void FollowPointer(const PointerEventData& event);

    FieldWatch<RectTransform> fillWatch_;
    FieldWatch<RectTransform> handleWatch_;
    float value_ = 0;
};

}  // namespace platform
