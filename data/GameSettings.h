// The player's settings, each stored in prefs.db the moment it changes (so a choice made before the first save
// is kept too): the sound switches (mirrored into the record's isSound_Effect, isSound_BGM and isSound), the
// language, and the window's volume, mute on focus loss, fullscreen and drawing quality, which a headless game
// stores as well for the window of a later start.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "data/LocalizationManager.h"
#include "framework/Singleton.h"
#include "platform/render/RenderQuality.h"

class GameSettings : public Framework::Singleton<GameSettings> {
public:
    static constexpr const char* kLanguage = "settings.language";          // "en" or "zh"
    static constexpr const char* kSoundEffects = "settings.soundEffects";  // "1" or "0"
    static constexpr const char* kMusic = "settings.music";                // "1" or "0"
    // The window's keys (app/DesktopGame reads and writes the same).
    static constexpr const char* kVolume = "window.volume";                    // 0..1
    static constexpr const char* kMuteOnFocusLoss = "window.muteOnFocusLoss";  // "1" or "0"
    static constexpr const char* kFullscreen = "window.fullscreen";            // "1" or "0"
    static constexpr const char* kQuality = "window.quality";                  // "auto", "low", "medium", "high"
    static constexpr float kVolumeStep = 0.1f;

    // Reads the stored values of the current game's store; what is missing or unreadable keeps its default.
    GameSettings();

    // The language chosen in the settings, if one was; it wins over the device's at start.
    std::optional<LanguageType> chosenLanguage() const { return language_; }
    // Stores the choice and switches the game's language.
    void SetLanguage(LanguageType language);

    // The stored sound switches, when the player set them; they win over the record's at start.
    std::optional<bool> storedSoundEffects() const { return soundEffects_; }
    std::optional<bool> storedMusic() const { return music_; }
    // What the sounds do now, from the record.
    static bool SoundEffectsOn();
    static bool MusicOn();
    // Stores the switch, sets the record's flags and applies it to the sounds playing.
    void SetSoundEffects(bool on);
    void SetMusic(bool on);

    float volume() const { return volume_; }
    bool muteOnFocusLoss() const { return muteOnFocusLoss_; }
    bool fullscreen() const { return fullscreen_; }
    // Clamped into 0..1 and rounded to the step, stored, then the window is told.
    void SetVolume(float volume);
    void SetMuteOnFocusLoss(bool on);
    void SetFullscreen(bool on);

    // The drawing's level this game runs at: the run's own (--quality) until the player picks one, else the
    // stored one, else automatic.
    platform::QualityChoice quality() const;
    // The stored choice, if a sound one is stored.
    std::optional<platform::QualityChoice> storedQuality() const { return quality_; }
    // The choice of this run only (the command line's): shown and used, never stored; a pick in the settings
    // replaces it.
    void SetQualityForRun(std::optional<platform::QualityChoice> choice) { runQuality_ = choice; }
    std::optional<platform::QualityChoice> runQuality() const { return runQuality_; }
    // The player's pick: stored, then the window is told.
    void SetQuality(platform::QualityChoice choice);
    // The level the window draws at now, which the settings show beside "Auto"; none without a window.
    std::optional<platform::RenderQuality> qualityInUse() const { return qualityInUse_; }
    void SetQualityInUse(std::optional<platform::RenderQuality> quality) { qualityInUse_ = quality; }
    // The window applies the window settings when they change (one listener: the window of this game).
    void SetWindowListener(std::function<void()> listener) { windowListener_ = std::move(listener); }

    static std::string LanguageCode(LanguageType language);

private:
    void Store(const char* key, const std::string& value);
    void TellWindow();

    std::optional<LanguageType> language_;
    std::optional<bool> soundEffects_;
    std::optional<bool> music_;
    float volume_ = 1;
    bool muteOnFocusLoss_ = true;
    bool fullscreen_ = false;
    std::optional<platform::QualityChoice> quality_;
    std::optional<platform::QualityChoice> runQuality_;
    std::optional<platform::RenderQuality> qualityInUse_;
    std::function<void()> windowListener_;
};
