// Scroll lists (being filled in).
#include "platform/ScrollRect.h"

#include "platform/ComponentRegistry.h"
#include "platform/RectTransform.h"

namespace platform {

void ScrollRect::BindFields(FieldBinder&) {}
void ScrollRect::OnEnable() {}
void ScrollRect::OnDisable() {}
void ScrollRect::LateUpdate() {}
Vector2 ScrollRect::normalizedPosition() const { return {0, 1}; }
void ScrollRect::SetNormalizedPosition(Vector2) {}
float ScrollRect::verticalNormalizedPosition() const { return 1; }
void ScrollRect::SetVerticalNormalizedPosition(float) {}
float ScrollRect::horizontalNormalizedPosition() const { return 0; }
void ScrollRect::SetHorizontalNormalizedPosition(float) {}
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {}
void ScrollRect::OnBeginDrag(PointerEventData&) {}
void ScrollRect::OnDrag(PointerEventData&) {}
void ScrollRect::OnEndDrag(PointerEventData&) {}
Vector2 ScrollRect::overshoot() const { return {}; }

}  // namespace platform
