// The heads-up display's menu button: a press opens the pause menu. It sits on the button of the HUD's template,
// so the HUD's own panel needs to know nothing of the menu.
#pragma once

#include "platform/scene/Component.h"

class PauseMenuButton : public platform::Component {
public:
    void Awake() override;
};
