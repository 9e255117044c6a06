// The HUD's menu button.
#include "ui/PauseMenuButton.h"

#include "framework/SoundSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "ui/PauseMenu.h"

void PauseMenuButton::Awake() {
    auto* button = gameObject().GetComponent<platform::Button>();
    if (button == nullptr) return;
    button->onClick.AddListener([] {
        Framework::SoundSystem::instance().Play(SoundDefine::ON_CLICK);
        PauseMenu::instance().Open();
    });
}
