// A button: a click is a press and a release on the same interactable button.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvents.h"

namespace platform {

class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<> onClick;

    void OnPointerClick(PointerEventData& event) override;
    // What a tap on it does, as a script's "tap" or the player bot would do it: clicks if interactable.
    void Press();
};

}  // namespace platform
