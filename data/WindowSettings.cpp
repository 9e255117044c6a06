#include "data/WindowSettings.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/io/KeyValueStore.h"

namespace {

template <typename T>
T StoredNumber(platform::KeyValueStore& store, const char* key, T fallback) {
    const std::string text = store.GetString(key);
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

}  // namespace

WindowSettings WindowSettings::Load() {
    WindowSettings settings;
    auto& store = platform::KeyValueStore::Shared();
    const int width = StoredNumber(store, kWidth, 0);
    const int height = StoredNumber(store, kHeight, 0);
    if (width >= 64 && height >= 64 && width <= 8192 && height <= 8192) {
        settings.width = width;
        settings.height = height;
    }
    settings.fullscreen = store.GetString(kFullscreen) == "1";
    const float volume = StoredNumber(store, kVolume, -1.0f);
    if (volume >= 0 && volume <= 1) settings.volume = volume;
    settings.muteOnFocusLoss = store.GetString(kMuteOnFocusLoss, "1") != "0";
    settings.quality = platform::ParseQualityChoice(store.GetString(kQuality));
    return settings;
}

bool WindowSettings::Save() const {
    auto& store = platform::KeyValueStore::Shared();
    platform::KeyValueStore::Batch batch(store);
    char volumeText[32];
    std::snprintf(volumeText, sizeof volumeText, "%g", static_cast<double>(volume));
    std::vector<std::pair<const char*, std::string>> entries = {
        {kWidth, std::to_string(width)},
        {kHeight, std::to_string(height)},
        {kFullscreen, fullscreen ? "1" : "0"},
        {kVolume, volumeText},
        {kMuteOnFocusLoss, muteOnFocusLoss ? "1" : "0"},
    };
    if (quality) entries.emplace_back(kQuality, platform::QualityChoiceName(*quality));
    // A refused write fails the whole batch: the rest are refused too, and nothing of it is committed.
    for (const auto& [key, value] : entries) {
        if (!store.SetString(key, value)) {
            batch.Rollback();
            return false;
        }
    }
    return batch.Commit();
}
