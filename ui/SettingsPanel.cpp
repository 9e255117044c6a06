// The settings' controls and what each one changes.
#include "ui/SettingsPanel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "data/GameSettings.h"
#include "data/LocalizationText.h"
#include "framework/SoundSystem.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/PauseMenu.h"

namespace {

void PlaySettingsClick() { Framework::SoundSystem::instance().Play(SoundDefine::ON_CLICK); }

std::string PercentText(float volume) { return std::to_string(static_cast<int>(std::lround(volume * 100.0f))) + "%"; }

platform::Ref<platform::Transform> NodeOf(platform::Component* component) {
    return component != nullptr ? platform::Ref<platform::Transform>(component->transform())
                                : platform::Ref<platform::Transform>();
}

std::function<void()> Flip(platform::Toggle* toggle) {
    platform::Ref<platform::Toggle> flipped(toggle);
    return [flipped] {
        if (flipped && flipped->IsInteractable()) flipped->SetIsOn(!flipped->isOn());
    };
}

std::function<void()> Press(platform::Button* button) {
    platform::Ref<platform::Button> pressed(button);
    return [pressed] {
        if (pressed) pressed->Press();
    };
}

}  // namespace

void SettingsPanel::Awake() {
    InitUI();
    AddEvent();
    BuildFocus();
    RefreshUI();
}

void SettingsPanel::InitUI() {
    toggle_Effects = Bind<platform::Toggle>(kEffectsPath);
    toggle_Music = Bind<platform::Toggle>(kMusicPath);
    button_VolumeMinus = Bind<platform::Button>(kVolumeMinusPath);
    slider_Volume = Bind<platform::Slider>(kVolumeSliderPath);
    button_VolumePlus = Bind<platform::Button>(kVolumePlusPath);
    text_Volume = Bind<platform::Text>(kVolumeValuePath);
    toggle_English = Bind<platform::Toggle>(kEnglishPath);
    toggle_Chinese = Bind<platform::Toggle>(kChinesePath);
    toggle_Mute = Bind<platform::Toggle>(kMutePath);
    toggle_Fullscreen = Bind<platform::Toggle>(kFullscreenPath);
    button_QualityLower = Bind<platform::Button>(kQualityLowerPath);
    button_Quality = Bind<platform::Button>(kQualityPath);
    button_QualityHigher = Bind<platform::Button>(kQualityHigherPath);
    button_StartOver = Bind<platform::Button>(kStartOverPath);
    button_Back = Bind<platform::Button>(kBackPath);
}

void SettingsPanel::AddEvent() {
    // A switch: the player's flip is stored, then every control shows what is stored.
    const auto onSwitch = [this](platform::Toggle* toggle, std::function<void(bool)> store) {
        if (toggle == nullptr) return;
        toggle->onValueChanged.AddListener([this, store = std::move(store)](bool on) {
            if (refreshing_) return;
            PlaySettingsClick();
            store(on);
            RefreshUI();
        });
    };
    onSwitch(toggle_Effects, [](bool on) { GameSettings::instance().SetSoundEffects(on); });
    onSwitch(toggle_Music, [](bool on) { GameSettings::instance().SetMusic(on); });
    onSwitch(toggle_Mute, [](bool on) { GameSettings::instance().SetMuteOnFocusLoss(on); });
    onSwitch(toggle_Fullscreen, [](bool on) { GameSettings::instance().SetFullscreen(on); });
    // The language row's two choices: the one turned on is the language. The other one's turning off (which the
    // group does first) is no choice and must not set the row back.
    const auto onChoice = [this](platform::Toggle* toggle, LanguageType language) {
        if (toggle == nullptr) return;
        toggle->onValueChanged.AddListener([this, language](bool on) {
            if (refreshing_ || !on) return;
            PlaySettingsClick();
            GameSettings::instance().SetLanguage(language);
            RefreshUI();
        });
    };
    onChoice(toggle_English, LanguageType::English);
    onChoice(toggle_Chinese, LanguageType::Chinese);
    if (slider_Volume != nullptr) {
        slider_Volume->onValueChanged.AddListener([this](float value) {
            if (refreshing_) return;
            GameSettings::instance().SetVolume(value);
            RefreshUI();
        });
    }
    const auto onButton = [this](platform::Button* button, std::function<void()> action) {
        if (button == nullptr) return;
        button->onClick.AddListener([this, action = std::move(action)] {
            if (!isShowing()) return;
            PlaySettingsClick();
            action();
        });
    };
    onButton(button_VolumeMinus, [this] { StepVolume(-1); });
    onButton(button_VolumePlus, [this] { StepVolume(+1); });
    onButton(button_QualityLower, [this] { StepQuality(-1, false); });
    onButton(button_Quality, [this] { StepQuality(+1, true); });
    onButton(button_QualityHigher, [this] { StepQuality(+1, false); });
    onButton(button_StartOver, [] { PauseMenu::instance().AskStartOver(); });
    onButton(button_Back, [] { PauseMenu::instance().CloseSettings(); });
}

void SettingsPanel::BuildFocus() {
    // Either arrow or Enter on the language picks the other one: there are two.
    const auto otherLanguage = [this] {
        platform::Toggle* other = toggle_English != nullptr && toggle_English->isOn() ? toggle_Chinese : toggle_English;
        if (other != nullptr) other->SetIsOn(true);
    };
    std::vector<FocusItem> items;
    items.push_back({NodeOf(toggle_Effects), Flip(toggle_Effects), {}});
    items.push_back({NodeOf(toggle_Music), Flip(toggle_Music), {}});
    items.push_back({NodeOf(slider_Volume), {}, [this](int step) { StepVolume(step); }});
    platform::Transform* languageRow = transform().Find("content/Language/Choices");
    items.push_back({platform::Ref<platform::Transform>(languageRow), otherLanguage, [otherLanguage](int) { otherLanguage(); }});
    items.push_back({NodeOf(toggle_Mute), Flip(toggle_Mute), {}});
    items.push_back({NodeOf(toggle_Fullscreen), Flip(toggle_Fullscreen), {}});
    items.push_back({NodeOf(button_Quality), Press(button_Quality), [this](int step) {
                         PlaySettingsClick();
                         StepQuality(step, false);
                     }});
    items.push_back({NodeOf(button_StartOver), Press(button_StartOver), {}});
    items.push_back({NodeOf(button_Back), Press(button_Back), {}});
    navigator_.SetItems(std::move(items));
}

void SettingsPanel::StepVolume(int step) {
    GameSettings& settings = GameSettings::instance();
    settings.SetVolume(settings.volume() + static_cast<float>(step) * GameSettings::kVolumeStep);
    RefreshUI();
}

void SettingsPanel::StepQuality(int step, bool wrap) {
    constexpr int kChoices = 4;  // auto, low, medium, high: the enum's order
    GameSettings& settings = GameSettings::instance();
    int at = static_cast<int>(settings.quality()) + step;
    at = wrap ? (at % kChoices + kChoices) % kChoices : std::clamp(at, 0, kChoices - 1);
    const auto choice = static_cast<platform::QualityChoice>(at);
    // A step against an end, with the command line's choice in force, still makes it the player's own.
    if (choice != settings.quality() || settings.runQuality()) settings.SetQuality(choice);
    RefreshUI();
}

void SettingsPanel::ShowQuality() {
    if (button_Quality == nullptr) return;
    platform::Transform* label = button_Quality->transform().Find(kSwitchLabel);
    auto* words = label != nullptr ? label->gameObject().GetComponent<LocalizationText>() : nullptr;
    if (words == nullptr) return;
    const GameSettings& settings = GameSettings::instance();
    const platform::QualityChoice choice = settings.quality();
    const int id = kQualityAutoId + static_cast<int>(choice);
    // Automatic, with the level it came to beside it once a window drew.
    if (choice == platform::QualityChoice::Auto && settings.qualityInUse()) {
        words->SetId({id, kQualityAutoId + 1 + static_cast<int>(*settings.qualityInUse())}, "{0} \u00b7 {1}");
    } else {
        words->SetId({id}, "{0}");
    }
}

void SettingsPanel::ShowSwitch(platform::Toggle* toggle, bool on) {
    if (toggle == nullptr) return;
    toggle->SetIsOnWithoutNotify(on);
    if (platform::Transform* label = toggle->transform().Find(kSwitchLabel)) {
        if (auto* words = label->gameObject().GetComponent<LocalizationText>()) words->SetId(on ? kOnId : kOffId);
    }
}

void SettingsPanel::RefreshUI() {
    refreshing_ = true;
    const GameSettings& settings = GameSettings::instance();
    ShowSwitch(toggle_Effects, GameSettings::SoundEffectsOn());
    ShowSwitch(toggle_Music, GameSettings::MusicOn());
    ShowSwitch(toggle_Mute, settings.muteOnFocusLoss());
    ShowSwitch(toggle_Fullscreen, settings.fullscreen());
    const bool english = LocalizationManager::languageType() == LanguageType::English;
    if (toggle_English != nullptr) toggle_English->SetIsOnWithoutNotify(english);
    if (toggle_Chinese != nullptr) toggle_Chinese->SetIsOnWithoutNotify(!english);
    if (slider_Volume != nullptr) slider_Volume->SetValue(settings.volume());
    if (text_Volume != nullptr) text_Volume->text = PercentText(settings.volume());
    ShowQuality();
    refreshing_ = false;
}

void SettingsPanel::OnEnter(const std::any& obj) {
    RefreshUI();
    FocusPanel::OnEnter(obj);
}

void SettingsPanel::OnResume() {
    RefreshUI();
    FocusPanel::OnResume();
}

void SettingsPanel::OnBack() { PauseMenu::instance().CloseSettings(); }
