// A list that scrolls its content inside a viewport by dragging, with inertia and elastic (or clamped) ends.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEvents.h"

namespace platform {

class RectTransform;

// The content moves through its anchored position. Normalized positions are 0 at the bottom (left) end and 1 at
// the top (right) end; content no bigger than the viewport sits at the top and counts as 1. Put a RectMask on
// the viewport to clip the content.
class ScrollRect final : public Component,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;  // nullptr: this object's rectangle
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds an overshoot takes to spring back (roughly)
    bool inertia = true;
    float decelerationRate = 0.135f;  // the fraction of the speed left after one second
    UIEvent<Vector2> onValueChanged;  // the normalized position, after it moved

    void BindFields(FieldBinder& binder) override;
    void OnEnable() override;
    void OnDisable() override;
    // Inertia and the elastic return, on the unscaled clock: the UI moves while the game is paused.
    void LateUpdate() override;

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float position);  // clamped to 0..1

    Vector2 velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }

    void OnInitializePotentialDrag(PointerEventData& event) override;
    void OnBeginDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnEndDrag(PointerEventData& event) override;

    // How far the content lies from where the ends allow it (0 when inside), in the viewport's units: negative
    // when it is below or left of that place (pulled down past the top), positive when above or right of it.
    Vector2 overshoot() const;

private:
    struct Bounds {
        Vector2 min, max;
    };
    RectTransform& ViewRect() const;
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    float NormalizedAlong(int axis) const;
    void SetNormalizedAlong(int axis, float value);

    // Drops content and viewport once they are freed; true while there is content.
    bool CheckRefs();

    FieldWatch<RectTransform> contentWatch_;
    FieldWatch<RectTransform> viewportWatch_;
    Vector2 velocity_{};
    Vector2 pointerStartLocal_{};
    Vector2 contentStartPosition_{};
    Vector2 prevPosition_{};
    Vector2 lastReported_{-1, -1};
    std::uint64_t seenContentVersion_ = 0;
    std::uint64_t seenViewVersion_ = 0;
    bool settled_ = false;
    bool dragging_ = false;
};

}  // namespace platform
