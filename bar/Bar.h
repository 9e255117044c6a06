// The bar scene's index of its objects: workers, plots, stations, seats, the upgrade switch, the guests' points,
// the checkout's box and the door leaves. Everything is set in the scene.
#pragma once

#include <vector>

#include "platform/scene/Component.h"

namespace platform {
class FieldBinder;
class Transform;
}  // namespace platform
class Player;
class Waiter;
class Cashier;
class Plot;
class Wine;
class WineSeat;
class DanceSeat;
class UpgradeSwitch;
class GoldBox;

class Bar : public platform::Component {
public:
    // Turns both door leaves open over one second.
    void OpenDoor();

    void BindFields(platform::FieldBinder& binder) override;

    Player* player = nullptr;
    std::vector<Waiter*> waiters;  // hired or not, in hiring order
    std::vector<Cashier*> cashiers;
    std::vector<Plot*> plots;          // element i is plot i + 1
    std::vector<Wine*> wines;          // element i makes wine i + 1
    std::vector<WineSeat*> wineSeats;  // element i is wine seat i + 1
    std::vector<DanceSeat*> danceSeats;
    UpgradeSwitch* upgradeSwitch = nullptr;
    platform::Transform* guestBornPoint = nullptr;
    platform::Transform* checkPoint = nullptr;
    GoldBox* checkOutGoldBox = nullptr;
    platform::Transform* leftDoor = nullptr;
    platform::Transform* rightDoor = nullptr;
};
