// The bar's rest test for the time away.
#include "bar/BarRest.h"

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/Guest.h"
#include "bar/GuestManager.h"
#include "guide/GuideManager.h"
#include "platform/scene/Transform.h"
#include "service/DanceSystem.h"
#include "service/Player.h"
#include "service/PropSystem.h"
#include "service/Waiter.h"
#include "service/WineSystem.h"

namespace {

// A little beyond the player's guest scan, which meets the guest's collider rather than its centre.
constexpr float kBarRestReachSlack = 1.0f;

bool BarRestAnyWaiterHired(const Bar& bar) {
    for (const Waiter* waiter : bar.waiters)
        if (waiter != nullptr && !waiter->isLocked) return true;
    return false;
}

}  // namespace

bool BarRest::IsAtRest() {
    if (!BarManager::HasInstance()) return true;
    BarManager& barManager = BarManager::instance();
    const Bar* bar = barManager.bar();
    WineSystem* wines = barManager.wineSystem();
    DanceSystem* dance = barManager.danceSystem();
    if (bar == nullptr || wines == nullptr || dance == nullptr) return true;

    if (const PropSystem* props = barManager.propSystem(); props != nullptr && !props->goldInFlight.empty()) return false;
    const bool seatFree = wines->seatPart().IsHasFreeSeat() || dance->seatPart().IsHasFreeSeat();
    const bool spawning = GuideManager::instance().GetGuideState(GuideDefine::UnlockChair) == GuideState::Finish;
    if (spawning && seatFree) return false;
    if (!GuestManager::HasInstance()) return true;

    // A guest waiting for a seat takes one only once the guide lets guests choose.
    const bool seatTakeable = seatFree && GuideManager::instance().GetGuideState(GuideDefine::DrinkWine) == GuideState::Finish;
    const bool waiterHired = BarRestAnyWaiterHired(*bar);
    const Player* player = bar->player;
    const bool playerCarries = player != nullptr && !player->wineObjInfos.empty();
    for (const Guest* guest : GuestManager::instance().guests) {
        if (guest == nullptr) continue;
        if (guest->waitsForSeat() && guest->guestState() == GuestState::Idle) {
            if (seatTakeable) return false;
            continue;
        }
        if (!guest->GetIsCanGotWine()) return false;
        if (waiterHired) return false;
        if (playerCarries) {
            const float reach = player->scangeRadius + kBarRestReachSlack;
            const platform::Vector3 gap = guest->transform().position() - player->transform().position();
            if (gap.x * gap.x + gap.z * gap.z <= reach * reach) return false;
        }
    }
    return true;
}
