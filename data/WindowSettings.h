// What the window remembers between runs, in the game's key-value store under "window.*": read when the window
// opens, written when it closes.
#pragma once

#include <optional>

#include "data/GameSettings.h"
#include "platform/render/RenderQuality.h"

struct WindowSettings {
    static constexpr const char* kWidth = "window.width";
    static constexpr const char* kHeight = "window.height";
    static constexpr const char* kFullscreen = GameSettings::kFullscreen;
    static constexpr const char* kVolume = GameSettings::kVolume;
    static constexpr const char* kMuteOnFocusLoss = GameSettings::kMuteOnFocusLoss;
    static constexpr const char* kQuality = GameSettings::kQuality;

    int width = 540;
    int height = 960;
    bool fullscreen = false;
    float volume = 1;
    bool muteOnFocusLoss = true;
    // The settings' choice of the drawing's level; none stored (or an unknown word): automatic, and none written.
    std::optional<platform::QualityChoice> quality;

    // From the current game's store; missing or unreadable values keep their defaults.
    static WindowSettings Load();
    // All of them in one transaction of the current game's store: after a failed write or a crash the store holds
    // the old settings or the new ones, never a mix (a size without its fullscreen). False when nothing was stored
    // (the store has logged why); the window then opens with the settings it had before.
    [[nodiscard]] bool Save() const;
};
