// The base of widgets the player presses: interactable flag, pressed state and the tint of a target graphic.
#pragma once

#include "platform/scene/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/Object.h"
#include "platform/ui/UIEvents.h"

namespace platform {

class Graphic;

// Colours multiplied into the target graphic (through its tint) per state.
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

enum class SelectionState { Normal, Pressed, Disabled };

// Pressed while the pointer that pressed it is down and over it. A selectable without a target graphic uses the
// Graphic on its own object.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    bool interactable = true;
    Graphic* targetGraphic = nullptr;
    ColorBlock colors;

    void BindFields(FieldBinder& binder) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Follows a plain write of `interactable` (canvas group changes show at the next pointer event).
    void LateUpdate() override;

    // interactable, and no canvas group above forbids it.
    bool IsInteractable() const;
    void SetInteractable(bool value);
    SelectionState currentState() const;

    void OnPointerDown(PointerEventData& event) override;
    void OnPointerUp(PointerEventData& event) override;
    void OnPointerEnter(PointerEventData& event) override;
    void OnPointerExit(PointerEventData& event) override;

protected:
    // Applies the tint of the current state to the target graphic.
    void RefreshState();

private:
    FieldWatch<Graphic> targetWatch_;
    bool appliedInteractable_ = true;
    bool pointerDown_ = false;
    bool pointerInside_ = false;
    SelectionState applied_ = SelectionState::Normal;
    bool appliedOnce_ = false;
};

}  // namespace platform
