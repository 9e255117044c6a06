// The settings' stored values and what changing each one does.
#include "data/GameSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "data/PlayerDataManager.h"
#include "platform/io/KeyValueStore.h"

namespace {

std::optional<bool> StoredSwitch(platform::KeyValueStore& store, const char* key) {
    if (!store.HasKey(key)) return std::nullopt;
    const std::string text = store.GetString(key);
    if (text == "1") return true;
    if (text == "0") return false;
    return std::nullopt;
}

}  // namespace

GameSettings::GameSettings() {
    auto& store = platform::KeyValueStore::Shared();
    const std::string language = store.GetString(kLanguage);
    if (language == "en") language_ = LanguageType::English;
    else if (language == "zh") language_ = LanguageType::Chinese;
    soundEffects_ = StoredSwitch(store, kSoundEffects);
    music_ = StoredSwitch(store, kMusic);
    const std::string volume = store.GetString(kVolume);
    float value = -1;
    auto [end, ec] = std::from_chars(volume.data(), volume.data() + volume.size(), value);
    if (ec == std::errc() && end == volume.data() + volume.size() && value >= 0 && value <= 1) volume_ = value;
    muteOnFocusLoss_ = StoredSwitch(store, kMuteOnFocusLoss).value_or(true);
    fullscreen_ = StoredSwitch(store, kFullscreen).value_or(false);
    // An unknown word (a later version's level, a hand edit) counts as no choice: automatic.
    quality_ = platform::ParseQualityChoice(store.GetString(kQuality));
}

std::string GameSettings::LanguageCode(LanguageType language) {
    return language == LanguageType::Chinese ? "zh" : "en";
}

void GameSettings::Store(const char* key, const std::string& value) {
    // A refused write is logged by the store; the choice still holds for this game.
    (void)platform::KeyValueStore::Shared().SetString(key, value);
}

void GameSettings::SetLanguage(LanguageType language) {
    language_ = language;
    Store(kLanguage, LanguageCode(language));
    LocalizationManager::CutLanguageType(language);
}

bool GameSettings::SoundEffectsOn() {
    const PlayerData& record = PlayerDataManager::instance().GetPlayerData();
    return record.isSound && record.isSound_Effect;
}

bool GameSettings::MusicOn() {
    const PlayerData& record = PlayerDataManager::instance().GetPlayerData();
    return record.isSound && record.isSound_BGM;
}

void GameSettings::SetSoundEffects(bool on) {
    soundEffects_ = on;
    Store(kSoundEffects, on ? "1" : "0");
    PlayerDataManager::instance().SetSoundSwitches(on, MusicOn());
}

void GameSettings::SetMusic(bool on) {
    music_ = on;
    Store(kMusic, on ? "1" : "0");
    PlayerDataManager::instance().SetSoundSwitches(SoundEffectsOn(), on);
}

void GameSettings::SetVolume(float volume) {
    const float steps = std::round(std::clamp(volume, 0.0f, 1.0f) / kVolumeStep);
    volume_ = std::clamp(steps * kVolumeStep, 0.0f, 1.0f);
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(volume_));
    Store(kVolume, text);
    TellWindow();
}

void GameSettings::SetMuteOnFocusLoss(bool on) {
    muteOnFocusLoss_ = on;
    Store(kMuteOnFocusLoss, on ? "1" : "0");
    TellWindow();
}

void GameSettings::SetFullscreen(bool on) {
    fullscreen_ = on;
    Store(kFullscreen, on ? "1" : "0");
    TellWindow();
}

platform::QualityChoice GameSettings::quality() const {
    return runQuality_.value_or(quality_.value_or(platform::QualityChoice::Auto));
}

void GameSettings::SetQuality(platform::QualityChoice choice) {
    quality_ = choice;
    runQuality_.reset();
    Store(kQuality, platform::QualityChoiceName(choice));
    TellWindow();
}

void GameSettings::TellWindow() {
    if (windowListener_) windowListener_();
}
