// Selectables: pressed state from the pointer, disabled state from the flag and canvas groups, tinting.
#include "platform/ui/Selectable.h"

#include "platform/ui/Canvas.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"

namespace platform {

void Selectable::BindFields(FieldBinder& binder) {
    binder.Field("interactable", interactable);
    binder.Ref("targetGraphic", targetGraphic);
    binder.Field("normalColor", colors.normalColor);
    binder.Field("pressedColor", colors.pressedColor);
    binder.Field("disabledColor", colors.disabledColor);
}

void Selectable::Awake() {
    if (targetGraphic == nullptr) targetGraphic = gameObject().GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    appliedOnce_ = false;
    RefreshState();
}

void Selectable::OnDisable() {
    pointerDown_ = false;
    pointerInside_ = false;
}

void Selectable::LateUpdate() {
    // Seen every frame before the frame's destroys, so a target freed later reads as gone.
    targetWatch_.Check(targetGraphic);
    if (interactable != appliedInteractable_) RefreshState();
}

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::InteractableAt(gameObject()); }

void Selectable::SetInteractable(bool value) {
    interactable = value;
    RefreshState();
}

SelectionState Selectable::currentState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    return SelectionState::Normal;
}

void Selectable::RefreshState() {
    appliedInteractable_ = interactable;
    const SelectionState state = currentState();
    if (appliedOnce_ && state == applied_) return;
    applied_ = state;
    appliedOnce_ = true;
    if (targetGraphic == nullptr) targetGraphic = gameObject().GetComponent<Graphic>();  // one added after this
    if (targetWatch_.Check(targetGraphic) == nullptr || targetGraphic->destroyed()) return;
    switch (state) {
        case SelectionState::Normal: targetGraphic->SetTint(colors.normalColor); break;
        case SelectionState::Pressed: targetGraphic->SetTint(colors.pressedColor); break;
        case SelectionState::Disabled: targetGraphic->SetTint(colors.disabledColor); break;
    }
}

void Selectable::OnPointerDown(PointerEventData&) {
    pointerDown_ = true;
    pointerInside_ = true;
    RefreshState();
}

void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    RefreshState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    RefreshState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    RefreshState();
}

}  // namespace platform
