// What a player sees of the bar at one moment: the guests waiting with an order icon, the bottles on the tray,
// the wine stations shown, the gold lying in boxes, the unlock switches with their prices, the upgrade switch,
// the arrows and the gold on the display. Read from the scene and the managers, never changed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Object.h"

class Bar;
class Guest;
class GoldBox;
class Player;
class UnlockSwitch;
class UpgradeSwitch;
class Wine;

struct BarSight {
    struct WaitingGuest {
        Guest* guest = nullptr;
        std::int32_t wineId = 0;
        platform::Vector3 position{};
    };
    struct Station {
        Wine* wine = nullptr;
        std::int32_t wineId = 0;
        platform::Vector3 point{};  // where a worker stands to be served
    };
    struct Box {
        GoldBox* box = nullptr;
        platform::Vector3 position{};
    };
    struct Pad {
        platform::Ref<UnlockSwitch> pad;
        std::int32_t price = 0;
        platform::Vector3 position{};
        bool stoodOn = false;  // the pad has grown under the player's feet
    };

    // Reads the bar as it is now; empty (bar null) while no bar is built or its player is not in play.
    static BarSight Look();
    // The arrows over the bar; a separate look since it searches the whole scene.
    static std::vector<platform::Vector3> Arrows();

    Bar* bar = nullptr;
    Player* player = nullptr;
    platform::Vector3 playerPosition{};
    std::int32_t gold = 0;
    int trayCapacity = 0;
    std::vector<std::int32_t> tray;  // the wine of every bottle on the tray
    bool charging = false;           // the bar over the player's head fills (a switch or a station at work)
    std::vector<WaitingGuest> waiting;
    std::vector<Station> stations;
    std::vector<Box> goldBoxes;  // only boxes with gold in them
    std::vector<Pad> pads;       // unlock switches shown, each once
    UpgradeSwitch* upgradeSwitch = nullptr;  // when shown

    int OnTray(std::int32_t wineId) const;
    const Station* StationOf(std::int32_t wineId) const;
};
