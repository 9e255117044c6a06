// The pause menu's panel: Resume, Settings and Quit on a card over the held bar.
#pragma once

#include "ui/FocusPanel.h"

namespace platform {
class Button;
}

class PauseMenuPanel : public FocusPanel {
public:
    static constexpr const char* kResumeBtnPath = "content/ResumeBtn";
    static constexpr const char* kSettingsBtnPath = "content/SettingsBtn";
    static constexpr const char* kQuitBtnPath = "content/QuitBtn";

    platform::Button* button_Resume = nullptr;
    platform::Button* button_Settings = nullptr;
    platform::Button* button_Quit = nullptr;

    void Awake() override;
    // Escape on the menu resumes.
    void OnBack() override;
};
