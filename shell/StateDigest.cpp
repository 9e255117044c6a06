// The digest's byte form and the walk over the live game that feeds it.
#include "shell/StateDigest.h"

#include <bit>
#include <cmath>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/GuestManager.h"
#include "data/PlayerDataManager.h"
#include "framework/StateMachine.h"
#include "guide/GuideManager.h"
#include "platform/scene/Transform.h"
#include "service/Cashier.h"
#include "service/DanceSystem.h"
#include "service/GoldBox.h"
#include "service/Player.h"
#include "service/PlotSystem.h"
#include "service/UnlockModel.h"
#include "service/Waiter.h"
#include "service/WineSystem.h"

void StateDigest::AddBytes(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        hash_ ^= byte;
        hash_ *= 0x100000001b3ULL;
    }
}

void StateDigest::AddInt(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    AddBytes(bytes);
}

void StateDigest::AddFloat(float value) {
    // -0 equals +0, and a NaN carries nothing worth telling apart.
    if (value == 0.0f) value = 0.0f;
    const std::uint32_t bits = std::isnan(value) ? 0x7fc00000U : std::bit_cast<std::uint32_t>(value);
    AddInt(bits);
}

void StateDigest::AddString(std::string_view text) {
    AddInt(static_cast<std::int64_t>(text.size()));
    AddBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::string StateDigest::Hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 0; i < 16; ++i) text[static_cast<std::size_t>(15 - i)] = kDigits[(hash_ >> (4 * i)) & 0xf];
    return text;
}

namespace {

// Each section opens with its name and whether it is there, so that a missing part cannot pass for an empty one.
bool DigestSection(StateDigest& digest, std::string_view name, bool present) {
    digest.AddString(name);
    digest.AddBool(present);
    return present;
}

void DigestVector(StateDigest& digest, platform::Vector3 v) {
    digest.AddFloat(v.x);
    digest.AddFloat(v.y);
    digest.AddFloat(v.z);
}

void DigestPlacement(StateDigest& digest, const platform::Component& component) {
    const platform::Transform& transform = component.transform();
    DigestVector(digest, transform.position());
    const platform::Quaternion rotation = transform.rotation();
    digest.AddFloat(rotation.x);
    digest.AddFloat(rotation.y);
    digest.AddFloat(rotation.z);
    digest.AddFloat(rotation.w);
}

// The bottles on a tray, bottom first.
void DigestTray(StateDigest& digest, const Worker& worker) {
    digest.AddInt(static_cast<std::int64_t>(worker.wineObjInfos.size()));
    for (const WineObjInfo& bottle : worker.wineObjInfos) digest.AddInt(bottle.id);
}

void DigestUnlockPart(StateDigest& digest, const char* tag, const UnlockPart* part) {
    if (DigestSection(digest, tag, part != nullptr)) digest.AddString(part->ToJsonText());
}

// Which seats are free (in the order they are handed out) and which are taken: live state the stored part lacks.
void DigestSeatPart(StateDigest& digest, const char* tag, const SeatPart* part) {
    DigestUnlockPart(digest, tag, part);
    if (part == nullptr) return;
    digest.AddInt(static_cast<std::int64_t>(part->freeSeat().size()));
    for (const PartInfo* seat : part->freeSeat()) digest.AddInt(seat != nullptr ? seat->id : -1);
    digest.AddInt(static_cast<std::int64_t>(part->busySeat().size()));
    for (const auto& [id, seat] : part->busySeat()) digest.AddInt(id);
}

// The stored text carries the floats as the game saves them, which is the shortest text that reads back to the
// same bits: as exact as the bit pattern.
void DigestUpgradePart(StateDigest& digest, const char* tag, const UpgradePart* part) {
    if (DigestSection(digest, tag, part != nullptr)) digest.AddString(part->ToJsonText());
}

void DigestParts(StateDigest& digest, BarManager* barManager) {
    WineSystem* wines = barManager != nullptr ? barManager->wineSystem() : nullptr;
    DanceSystem* dance = barManager != nullptr ? barManager->danceSystem() : nullptr;
    PlotSystem* plots = barManager != nullptr ? barManager->plotSystem() : nullptr;
    DigestSeatPart(digest, WineSystem::kWineSeatTag, wines != nullptr ? &wines->seatPart() : nullptr);
    DigestUnlockPart(digest, WineSystem::kWineTag, wines != nullptr ? &wines->winePart() : nullptr);
    DigestSeatPart(digest, DanceSystem::kDanceSeatTag, dance != nullptr ? &dance->seatPart() : nullptr);
    DigestUnlockPart(digest, PlotSystem::kPlotTag, plots != nullptr ? &plots->plotPart() : nullptr);
    DigestUpgradePart(digest, WineSystem::kPlayerTag, wines != nullptr ? &wines->playerPart() : nullptr);
    DigestUpgradePart(digest, WineSystem::kCashierTag, wines != nullptr ? &wines->cashierPart() : nullptr);
    DigestUpgradePart(digest, WineSystem::kWaiterTag, wines != nullptr ? &wines->waiterPart() : nullptr);
}

void DigestGoldBox(StateDigest& digest, const GoldBox* box) {
    if (!DigestSection(digest, "box", box != nullptr)) return;
    digest.AddInt(static_cast<std::int64_t>(box->goldBases.size()));
    for (const GoldBase* piece : box->goldBases) digest.AddInt(piece != nullptr ? piece->value : -1);
}

// Gold earned but not yet collected: the checkout's pile, then every seat's box.
template <typename Seat>
void DigestSeatBoxes(StateDigest& digest, const std::vector<Seat*>& seats) {
    digest.AddInt(static_cast<std::int64_t>(seats.size()));
    for (const Seat* seat : seats) DigestGoldBox(digest, seat != nullptr ? seat->goldBox : nullptr);
}

void DigestBoxes(StateDigest& digest, const Bar* bar) {
    if (!DigestSection(digest, "gold boxes", bar != nullptr)) return;
    DigestGoldBox(digest, bar->checkOutGoldBox);
    DigestSeatBoxes(digest, bar->wineSeats);
    DigestSeatBoxes(digest, bar->danceSeats);
}

// 1 for a wine seat, 2 for a dance seat, 0 for none: the ids of the two kinds overlap.
int DigestSeatKind(const PartInfo* seat, BarManager* barManager) {
    if (seat == nullptr || barManager == nullptr) return 0;
    if (DanceSystem* dance = barManager->danceSystem()) {
        for (const auto& info : dance->seatPart().allPart())
            if (info.get() == seat) return 2;
    }
    return 1;
}

void DigestGuests(StateDigest& digest, BarManager* barManager) {
    if (!DigestSection(digest, "guests", GuestManager::HasInstance())) return;
    const GuestManager& manager = GuestManager::instance();
    digest.AddInt(manager.guestId);
    digest.AddFloat(manager.timer);
    digest.AddInt(static_cast<std::int64_t>(manager.guests.size()));
    for (const Guest* guest : manager.guests) {
        if (!DigestSection(digest, "guest", guest != nullptr)) continue;
        digest.AddInt(guest->guestId);
        digest.AddInt(static_cast<std::int32_t>(guest->guestType()));
        digest.AddInt(static_cast<std::int32_t>(guest->guestState()));
        digest.AddInt(static_cast<std::int32_t>(guest->guestIntention()));
        digest.AddInt(DigestSeatKind(guest->partInfo(), barManager));
        digest.AddInt(guest->partInfo() != nullptr ? guest->partInfo()->id : 0);
        digest.AddInt(guest->wineInfo().id);
        digest.AddBool(guest->isHasWine());
        digest.AddFloat(guest->timer());
        DigestPlacement(digest, *guest);
    }
}

void DigestWorkers(StateDigest& digest, const Bar* bar) {
    if (!DigestSection(digest, "workers", bar != nullptr)) return;
    if (DigestSection(digest, "player", bar->player != nullptr)) {
        const Player& player = *bar->player;
        digest.AddBool(player.isLocked);
        digest.AddInt(static_cast<std::int32_t>(player.workerState()));
        DigestPlacement(digest, player);
        DigestTray(digest, player);
    }
    digest.AddInt(static_cast<std::int64_t>(bar->waiters.size()));
    for (Waiter* waiter : bar->waiters) {
        if (!DigestSection(digest, "waiter", waiter != nullptr)) continue;
        digest.AddBool(waiter->isLocked);
        digest.AddInt(static_cast<std::int32_t>(waiter->workerState()));
        const Framework::State* state = waiter->waiterAIFSM().state();
        digest.AddString(state != nullptr ? state->name() : std::string());
        digest.AddBool(waiter->isSending());
        digest.AddInt(waiter->workingCount());
        digest.AddInt(static_cast<std::int64_t>(waiter->orderInfos().size()));
        for (const auto& order : waiter->orderInfos()) digest.AddInt(order != nullptr ? order->guestId : -1);
        DigestPlacement(digest, *waiter);
        DigestTray(digest, *waiter);
    }
    digest.AddInt(static_cast<std::int64_t>(bar->cashiers.size()));
    for (const Cashier* cashier : bar->cashiers) {
        if (!DigestSection(digest, "cashier", cashier != nullptr)) continue;
        digest.AddBool(cashier->isLocked);
        DigestPlacement(digest, *cashier);
    }
}

void DigestOrders(StateDigest& digest, const WineSystem* wines) {
    if (!DigestSection(digest, "orders", wines != nullptr)) return;
    digest.AddInt(static_cast<std::int64_t>(wines->allWineOrderInfos().size()));
    for (const auto& [guestId, order] : wines->allWineOrderInfos()) {
        digest.AddInt(guestId);
        digest.AddInt(order->seatInfo.id);
        digest.AddInt(order->wineInfo.id);
        digest.AddInt(order->wineInfo.price);
    }
    // The waiting line: the order in which waiters will be offered them.
    digest.AddInt(static_cast<std::int64_t>(wines->undistributedWineOrderInfos().size()));
    for (const auto& order : wines->undistributedWineOrderInfos()) digest.AddInt(order->guestId);
    digest.AddInt(static_cast<std::int64_t>(wines->waitIndex()));
}

}  // namespace

StateDigest StateDigest::OfLiveGame() {
    StateDigest digest;
    if (DigestSection(digest, "currencies", PlayerDataManager::HasInstance())) {
        const auto& currencies = PlayerDataManager::instance().GetPlayerData().currencyDic;
        digest.AddInt(static_cast<std::int64_t>(currencies.size()));
        for (const auto& [type, count] : currencies) {
            digest.AddInt(static_cast<std::int32_t>(type));
            digest.AddInt(count);
        }
    }
    BarManager* barManager = BarManager::HasInstance() ? &BarManager::instance() : nullptr;
    const Bar* bar = barManager != nullptr ? barManager->bar() : nullptr;
    DigestParts(digest, barManager);
    if (DigestSection(digest, GuideManager::tag, GuideManager::HasInstance())) {
        digest.AddString(GuideManager::instance().ToJsonText());
    }
    DigestBoxes(digest, bar);
    DigestGuests(digest, barManager);
    DigestWorkers(digest, bar);
    DigestOrders(digest, barManager != nullptr ? barManager->wineSystem() : nullptr);
    return digest;
}
