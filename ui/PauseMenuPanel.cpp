// The pause menu's buttons.
#include "ui/PauseMenuPanel.h"

#include <functional>
#include <vector>

#include "framework/SoundSystem.h"
#include "platform/ui/Button.h"
#include "ui/PauseMenu.h"

namespace {
void PlayMenuClick() { Framework::SoundSystem::instance().Play(SoundDefine::ON_CLICK); }
}  // namespace

void PauseMenuPanel::Awake() {
    button_Resume = Bind<platform::Button>(kResumeBtnPath);
    button_Settings = Bind<platform::Button>(kSettingsBtnPath);
    button_Quit = Bind<platform::Button>(kQuitBtnPath);
    const std::function<void()> actions[] = {[] { PauseMenu::instance().Close(); },
                                             [] { PauseMenu::instance().OpenSettings(); },
                                             [] { PauseMenu::instance().Quit(); }};
    platform::Button* buttons[] = {button_Resume, button_Settings, button_Quit};
    std::vector<FocusItem> items;
    for (int i = 0; i < 3; ++i) {
        platform::Button* button = buttons[i];
        if (button == nullptr) continue;
        // A press while the card pops out belongs to what is below it.
        button->onClick.AddListener([this, action = actions[i]] {
            if (!isShowing()) return;
            PlayMenuClick();
            action();
        });
        platform::Ref<platform::Button> pressed(button);
        items.push_back({platform::Ref<platform::Transform>(button->transform()), [pressed] {
                             if (pressed) pressed->Press();
                         }, {}});
    }
    navigator_.SetItems(std::move(items));
}

void PauseMenuPanel::OnBack() { PauseMenu::instance().Close(); }
