// Starting over: the current save is kept aside as copies of its own ("<save file>.kept-<stamp>[-N]", and every
// stored entry of the game as "<key>.kept-<stamp>[-N]"), then removed, so the next game built on the data folder
// begins a fresh record with the tutorial. The settings (settings.*, window.*) and earlier kept or damaged copies
// stay.
#pragma once

#include <string>
#include <string_view>

class FreshStart {
public:
    static constexpr const char* kKeptSuffix = ".kept";

    // Whether a stored key belongs to the settings or is a kept copy, which a fresh start leaves in place.
    static bool KeepsKey(std::string_view key);
    // Keeps the current game's save aside and removes it. "" on success, else what failed (the save then stands
    // as it was, or as much of it as could not be moved).
    static std::string KeepSaveAside();
};
