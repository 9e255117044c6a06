// The settings: sound effects and music on or off, the master volume, the language, mute when the window is in
// the background, fullscreen, the drawing's quality, and starting over (behind a question). Every change is stored at once
// (GameSettings); the window's four are shown and stored headless too, for the window of a later start.
#pragma once

#include "ui/FocusPanel.h"

namespace platform {
class Button;
class Slider;
class Text;
class Toggle;
}  // namespace platform

class LocalizationText;

class SettingsPanel : public FocusPanel {
public:
    static constexpr const char* kEffectsPath = "content/SoundEffects/Toggle";
    static constexpr const char* kMusicPath = "content/Music/Toggle";
    static constexpr const char* kVolumeMinusPath = "content/Volume/Minus";
    static constexpr const char* kVolumeSliderPath = "content/Volume/Slider";
    static constexpr const char* kVolumePlusPath = "content/Volume/Plus";
    static constexpr const char* kVolumeValuePath = "content/Volume/value";
    static constexpr const char* kEnglishPath = "content/Language/Choices/English";
    static constexpr const char* kChinesePath = "content/Language/Choices/Chinese";
    static constexpr const char* kMutePath = "content/MuteOnFocusLoss/Toggle";
    static constexpr const char* kFullscreenPath = "content/Fullscreen/Toggle";
    static constexpr const char* kQualityLowerPath = "content/Quality/Lower";
    static constexpr const char* kQualityPath = "content/Quality/value";
    static constexpr const char* kQualityHigherPath = "content/Quality/Higher";
    static constexpr const char* kStartOverPath = "content/StartOverBtn";
    static constexpr const char* kBackPath = "content/BackBtn";
    // The words on a switch, below it.
    static constexpr const char* kSwitchLabel = "label";
    static constexpr int kOnId = 950020;
    static constexpr int kOffId = 950021;
    // The quality's words: auto, low, medium, high.
    static constexpr int kQualityAutoId = 950041;

    platform::Toggle* toggle_Effects = nullptr;
    platform::Toggle* toggle_Music = nullptr;
    platform::Button* button_VolumeMinus = nullptr;
    platform::Slider* slider_Volume = nullptr;
    platform::Button* button_VolumePlus = nullptr;
    platform::Text* text_Volume = nullptr;
    platform::Toggle* toggle_English = nullptr;
    platform::Toggle* toggle_Chinese = nullptr;
    platform::Toggle* toggle_Mute = nullptr;
    platform::Toggle* toggle_Fullscreen = nullptr;
    platform::Button* button_QualityLower = nullptr;
    platform::Button* button_Quality = nullptr;
    platform::Button* button_QualityHigher = nullptr;
    platform::Button* button_StartOver = nullptr;
    platform::Button* button_Back = nullptr;

    void Awake() override;
    void OnEnter(const std::any& obj) override;
    void OnResume() override;
    // Escape goes back to the menu.
    void OnBack() override;

    // Every control shows the stored value (the window may have changed fullscreen on its own).
    void RefreshUI();

private:
    void InitUI();
    void AddEvent();
    void BuildFocus();
    void ShowSwitch(platform::Toggle* toggle, bool on);
    // One step of the volume up (+1) or down (-1).
    void StepVolume(int step);
    // The quality's choice one step along auto, low, medium, high (no further than either end); with `wrap`,
    // past high comes auto again.
    void StepQuality(int step, bool wrap);
    void ShowQuality();

    bool refreshing_ = false;  // the controls are being set from the settings: their events are not the player's
};
