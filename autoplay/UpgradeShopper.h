// The bot's finger on the upgrade panel: which rows are worth buying, in what order, and the taps that buy them.
// It only presses what a player sees: a shown, interactable element that is topmost at its own centre.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "autoplay/BotFinger.h"
#include "data/DataManager.h"
#include "platform/core/Math.h"

class UpgradePanel;
namespace platform {
class Component;
}

class UpgradeShopper {
public:
    // After the tutorial: staff first (they serve on their own), then the tray, the speeds, the cashiers.
    static const std::vector<UpgradeType>& Order();
    // The types that may be bought with `gold` now, best first. While the tutorial's two upgrade steps are open
    // only their rows count (PlayerCapacity, then WaiterCount), so the gold is saved for them.
    static std::vector<UpgradeType> WorthBuying(std::int32_t gold);
    // The upgrade panel, when it is the top panel of its layer and shown; null otherwise.
    static UpgradePanel* OpenPanel();
    // The centre of the element a finger would press, when a player can see and press it there.
    static std::optional<platform::Vector2> PressPoint(const platform::Component* element);

    // One frame on the switch. Presses rows while the panel is open and then its close button; false once the
    // visit is over (the panel closed, or it never opened within the patience).
    bool Poll(double now, std::int32_t gold);
    // A new visit: forgets the last one (but not who listens to the finger).
    void Reset();
    // Who hears the finger's touches (the run's recorder).
    void SetListener(BotFinger::Listener listener) { finger_.SetListener(std::move(listener)); }
    // The finger rests on the screen between this frame and the next.
    bool fingerDown() const { return upPending_; }
    // Where the finger pressed, while it is down.
    platform::Vector2 fingerAt() const { return pressedAt_; }
    int taps() const { return taps_; }

private:
    void Tap(platform::Vector2 point, double now);

    BotFinger finger_;
    bool upPending_ = false;
    platform::Vector2 pressedAt_{};
    double startedAt_ = -1;
    double panelSince_ = -1;
    double nextAt_ = 0;
    bool sawPanel_ = false;
    bool closing_ = false;
    int taps_ = 0;
};
