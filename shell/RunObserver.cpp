// The run's milestones and stuck guests, read from the managers after each frame.
#include "shell/RunObserver.h"

#include <algorithm>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/Guest.h"
#include "bar/GuestManager.h"
#include "bar/UnlockPart.h"
#include "bar/UpgradePart.h"
#include "data/DataManager.h"
#include "guide/GuideManager.h"
#include "platform/scene/GameObject.h"
#include "service/DanceSystem.h"
#include "service/Waiter.h"
#include "service/WineSystem.h"

namespace {

// A part with no items counts as fully unlocked, since the loop finds nothing locked.
bool AllUnlocked(const UnlockPart& part) {
    for (const auto& info : part.allPart())
        if (!info->isUnlock) return false;
    return true;
}

platform::Json SecondsOrNull(const std::optional<double>& at) { return at ? platform::Json(*at) : platform::Json(); }

}  // namespace

// Each milestone is set once, by the first call that sees its condition hold, and later calls
// leave it alone. So a time is exact to one frame, and something already done at the first call
// gets that call's time.
void RunObserver::Step(double now) {
    if (GuideManager::HasInstance()) {
        const auto& states = GuideManager::instance().guideStates();
        // The keys are copied once, in the record's order; while the record is still empty the
        // copy is tried again next frame.
        if (guide_.empty())
            for (const auto& [key, state] : states) guide_.emplace_back(key, std::nullopt);
        for (auto& [key, at] : guide_)
            if (!at && GuideManager::instance().GetGuideState(key) == GuideState::Finish) at = now;
    }
    // Without a bar manager the guest look further down is skipped too.
    if (!BarManager::HasInstance()) return;
    BarManager& barManager = BarManager::instance();
    if (const Bar* bar = barManager.bar(); bar != nullptr && !firstWaiter_) {
        for (const Waiter* waiter : bar->waiters)
            if (waiter != nullptr && !waiter->isLocked) firstWaiter_ = now;
    }
    WineSystem* wines = barManager.wineSystem();
    if (wines != nullptr && !allSeats_) {
        DanceSystem* dance = barManager.danceSystem();
        // A bar without a dance system needs its wine seats alone for this milestone.
        if (AllUnlocked(wines->seatPart()) && (dance == nullptr || AllUnlocked(dance->seatPart())))
            allSeats_ = now;
    }
    if (wines != nullptr && !allUpgrades_) {
        bool all = true;
        for (const UpgradePart* part : {static_cast<UpgradePart*>(&wines->playerPart()),
                                        static_cast<UpgradePart*>(&wines->cashierPart()),
                                        static_cast<UpgradePart*>(&wines->waiterPart())}) {
            for (const auto& info : part->allUpgradeInfo()) {
                // Looked up by type, not by name: no text is made per frame.
                auto it = std::find_if(upgrades_.begin(), upgrades_.end(),
                                       [&](const auto& entry) { return entry.first == info->upgradeType; });
                // The type is entered before it is maxed, so the report can show it as null. The
                // iterator is taken from insert because growing the vector invalidates the old
                // one.
                if (it == upgrades_.end()) it = upgrades_.insert(upgrades_.end(), {info->upgradeType, std::nullopt});
                if (!it->second && info->upgradeData.isMax) it->second = now;
                // Tests the recorded time, not this frame's flag: with one type maxed at 100 s and
                // the last at 250 s, allUpgrades_ becomes 250.
                all = all && it->second.has_value();
            }
        }
        // With no upgrade entries `all` is still true, so the empty check keeps the milestone from
        // being set at once.
        if (all && !upgrades_.empty()) allUpgrades_ = now;
    }

    // Guests keep the time of their last change of state; a look twice a second finds a stuck one in time.
    if (!GuestManager::HasInstance() || now < nextGuestLook_) return;
    // Counted from this look, so a frame longer than the interval causes one look, not several to
    // catch up.
    nextGuestLook_ = now + kGuestLookInterval;
    for (const Guest* guest : GuestManager::instance().guests) {
        if (!guest->gameObject().activeInHierarchy()) continue;
        const bool seated = guest->guestState() != GuestState::Walk && guest->guestState() != GuestState::Idle;
        // A guest walking since 30 s is passed over at 149.9 s (119.9 < 120) and counted from the
        // first look at 150 s or later.
        if (seated || now - guest->stateSince() < kStuckSeconds) continue;
        // An id is entered once and stays, even if the guest moves on afterwards.
        if (std::find(stuckIds_.begin(), stuckIds_.end(), guest->guestId) == stuckIds_.end())
            stuckIds_.push_back(guest->guestId);
    }
}

platform::Json RunObserver::Milestones() const {
    platform::Json milestones = platform::Json::object();
    platform::Json guide = platform::Json::object();
    for (const auto& [key, at] : guide_) guide[key] = SecondsOrNull(at);
    milestones["guide"] = std::move(guide);
    milestones["firstWaiterHired"] = SecondsOrNull(firstWaiter_);
    milestones["allSeatsUnlocked"] = SecondsOrNull(allSeats_);
    platform::Json upgrades = platform::Json::object();
    // Enum names are made here, when the report is built, rather than in every Step.
    for (const auto& [type, at] : upgrades_) upgrades[EnumName(type)] = SecondsOrNull(at);
    milestones["upgradesMaxed"] = std::move(upgrades);
    milestones["allUpgradesMaxed"] = SecondsOrNull(allUpgrades_);
    return milestones;
}

platform::Json RunObserver::StuckGuests() const {
    platform::Json stuck = platform::Json::object();
    stuck["count"] = stuckIds_.size();
    platform::Json ids = platform::Json::array();
    for (std::int32_t id : stuckIds_) ids.push_back(id);
    stuck["ids"] = std::move(ids);
    return stuck;
}
