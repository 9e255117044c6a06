// Builds the bar when the game starts (its systems, the camera, the starting workers, every unlockable shown
// locked or unlocked) and ticks it each frame of play; the one entry point for unlocking an item.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "bar/UnlockPart.h"
#include "framework/Singleton.h"

namespace platform {
class Camera;
}
class Bar;
class CameraMove;
class PlotSystem;
class WineSystem;
class DanceSystem;
class PropSystem;

// How the upgrade switch reaches its panel: the panels sit above the bar, so the bar holds only these two calls,
// which the shell sets as the game starts. Unset, the switch charges and opens nothing.
struct UpgradePanelDoor {
    std::function<bool()> isOpen;  // the upgrade panel is up
    std::function<void()> open;
};

class BarManager : public Framework::Singleton<BarManager> {
public:
    BarManager();
    ~BarManager() override;

    void OnInit() override;
    void OnUpdate() override;

    void UnlockPart(UnlockType unlockType, std::int32_t id);
    void UnlockPlot(std::int32_t id);
    void UnlockWine(std::int32_t id);
    void UnlockWineSeat(std::int32_t id);
    void UnlockDanceSeat(std::int32_t id);

    // Null until OnInit.
    Bar* bar() const { return bar_; }
    platform::Camera* mainCamera() const { return mainCamera_; }
    CameraMove* cameraMove() const { return cameraMove_; }
    PlotSystem* plotSystem() const { return plotSystem_.get(); }
    WineSystem* wineSystem() const { return wineSystem_.get(); }
    DanceSystem* danceSystem() const { return danceSystem_.get(); }
    PropSystem* propSystem() const { return propSystem_.get(); }

    void SetUpgradePanelDoor(UpgradePanelDoor door) { upgradePanelDoor_ = std::move(door); }
    const UpgradePanelDoor& upgradePanelDoor() const { return upgradePanelDoor_; }

private:
    Bar* bar_ = nullptr;
    platform::Camera* mainCamera_ = nullptr;
    CameraMove* cameraMove_ = nullptr;
    std::unique_ptr<PlotSystem> plotSystem_;
    std::unique_ptr<WineSystem> wineSystem_;
    std::unique_ptr<DanceSystem> danceSystem_;
    std::unique_ptr<PropSystem> propSystem_;
    UpgradePanelDoor upgradePanelDoor_;
};
