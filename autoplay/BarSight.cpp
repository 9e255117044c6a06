// Reading the bar the way a player sees it.
#include "autoplay/BarSight.h"

#include <algorithm>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/Guest.h"
#include "bar/GuestManager.h"
#include "data/PlayerDataManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "service/GoldBox.h"
#include "service/Player.h"
#include "service/PropSystem.h"
#include "service/UnlockModel.h"
#include "service/UnlockSwitch.h"
#include "service/Wine.h"

namespace {

bool Shown(const platform::Component* component) {
    return component != nullptr && component->gameObject().activeInHierarchy();
}

// A locked item's switch, once per switch (one switch may sell several items).
void AddPad(BarSight& sight, UnlockModel* model) {
    if (model == nullptr || !model->isLocked) return;
    UnlockSwitch* pad = model->matchingUnlockSwitch.get();
    if (!Shown(pad)) return;
    for (const BarSight::Pad& seen : sight.pads)
        if (seen.pad.get() == pad) return;
    BarSight::Pad entry;
    entry.pad = pad;
    entry.price = pad->unlockGold;
    entry.position = pad->transform().position();
    // The pad grows while the player stands on it.
    entry.stoodOn = pad->transform().localScale().x > (pad->localScale1.x + pad->localScale2.x) * 0.5f;
    sight.pads.push_back(entry);
}

void AddBox(BarSight& sight, GoldBox* box) {
    if (box == nullptr || !box->IsHasGold() || !Shown(box)) return;
    sight.goldBoxes.push_back({box, box->transform().position()});
}

}  // namespace

BarSight BarSight::Look() {
    BarSight sight;
    if (!BarManager::HasInstance()) return sight;
    Bar* bar = BarManager::instance().bar();
    if (bar == nullptr || bar->player == nullptr || bar->player->isLocked || !Shown(bar->player)) return sight;
    sight.bar = bar;
    sight.player = bar->player;
    sight.playerPosition = bar->player->transform().position();
    if (PlayerDataManager::HasInstance()) sight.gold = PlayerDataManager::instance().GetCurrency(CurrencyType::Gold);
    sight.trayCapacity = bar->player->capacity();
    for (const WineObjInfo& bottle : bar->player->wineObjInfos) sight.tray.push_back(bottle.id);
    sight.charging = Shown(bar->player->progressBar());

    if (GuestManager::HasInstance()) {
        for (Guest* guest : GuestManager::instance().guests) {
            if (!Shown(guest) || !guest->GetIsCanGotWine()) continue;
            // The order shows as an icon over the seated guest.
            if (guest->wineIcon() != nullptr && !Shown(guest->wineIcon())) continue;
            const std::int32_t wine = guest->GetWantWineId();
            if (wine <= 0) continue;
            sight.waiting.push_back({guest, wine, guest->transform().position()});
        }
    }
    for (std::size_t i = 0; i < bar->wines.size(); ++i) {
        Wine* wine = bar->wines[i];
        if (wine == nullptr || wine->isLocked || !Shown(wine)) continue;
        const platform::Transform& center = wine->scangeCenter != nullptr ? *wine->scangeCenter : wine->transform();
        sight.stations.push_back({wine, static_cast<std::int32_t>(i + 1), center.position()});
    }

    AddBox(sight, bar->checkOutGoldBox);
    for (WineSeat* seat : bar->wineSeats)
        if (seat != nullptr && !seat->isLocked) AddBox(sight, seat->goldBox);
    for (DanceSeat* seat : bar->danceSeats)
        if (seat != nullptr && !seat->isLocked) AddBox(sight, seat->goldBox);

    for (WineSeat* seat : bar->wineSeats) AddPad(sight, seat);
    for (Wine* wine : bar->wines) AddPad(sight, wine);
    for (DanceSeat* seat : bar->danceSeats) AddPad(sight, seat);
    for (Plot* plot : bar->plots) AddPad(sight, plot);

    if (Shown(bar->upgradeSwitch)) sight.upgradeSwitch = bar->upgradeSwitch;
    return sight;
}

std::vector<platform::Vector3> BarSight::Arrows() {
    std::vector<platform::Vector3> arrows;
    for (ArrowBase* arrow : platform::GameObject::FindObjectsOfType<ArrowBase>())
        arrows.push_back(arrow->transform().position());
    return arrows;
}

int BarSight::OnTray(std::int32_t wineId) const {
    return static_cast<int>(std::count(tray.begin(), tray.end(), wineId));
}

const BarSight::Station* BarSight::StationOf(std::int32_t wineId) const {
    for (const Station& station : stations)
        if (station.wineId == wineId) return &station;
    return nullptr;
}
