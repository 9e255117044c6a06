// Which tutorial steps the stored parts of the bar prove finished.
#include "bar/BarGuideMend.h"

#include <cstdint>
#include <string>

#include "bar/UnlockPart.h"
#include "data/DataManager.h"
#include "data/UpgradeInfo.h"
#include "bar/UpgradePart.h"
#include "guide/GuideDefine.h"
#include "guide/GuideManager.h"
#include "service/DanceSystem.h"
#include "service/WineSystem.h"

namespace {

// The fifth seat of either seat part finishes UnlockChair.
constexpr std::int32_t kUnlockChairSeats = 5;

std::int32_t UnlockedCount(const UnlockPart& part) {
    std::int32_t count = 0;
    for (const auto& info : part.allPart())
        if (info->isUnlock) ++count;
    return count;
}

// The first type of the part with a level bought, or null.
const UpgradeInfo* BoughtLevel(const UpgradePart& part) {
    for (const auto& info : part.allUpgradeInfo())
        if (info->level > 0) return info.get();
    return nullptr;
}

std::string LevelText(const UpgradePart& part, const UpgradeInfo& info) {
    std::string type = std::to_string(static_cast<std::int32_t>(info.upgradeType));
    for (const auto& [value, name] : kUpgradeTypeNames)
        if (value == info.upgradeType) type = name;
    return "the stored part " + part.tag() + " has " + type + " at level " + std::to_string(info.level);
}

}  // namespace

void BarMendGuideFromParts(WineSystem& wineSystem, DanceSystem& danceSystem) {
    GuideManager& guide = GuideManager::instance();
    // The furthest step first: finishing it finishes every step before it.
    for (UpgradePart* staff : {static_cast<UpgradePart*>(&wineSystem.waiterPart()),
                               static_cast<UpgradePart*>(&wineSystem.cashierPart())}) {
        if (const UpgradeInfo* bought = BoughtLevel(*staff)) {
            guide.FinishThrough(GuideDefine::UpgradeWorker, LevelText(*staff, *bought));
            return;
        }
    }
    if (const UpgradeInfo* bought = BoughtLevel(wineSystem.playerPart())) {
        guide.FinishThrough(GuideDefine::UpgradePlayer, LevelText(wineSystem.playerPart(), *bought));
        return;
    }
    // Wine 1 is there from the start; another one is bought at its station, which GotWine brings in.
    if (const std::int32_t wines = UnlockedCount(wineSystem.winePart()); wines > 1) {
        guide.FinishThrough(GuideDefine::GotWine,
                            "the stored part " + wineSystem.winePart().tag() + " has " + std::to_string(wines) +
                                " wines unlocked");
        return;
    }
    for (UnlockPart* seats : {static_cast<UnlockPart*>(&wineSystem.seatPart()),
                              static_cast<UnlockPart*>(&danceSystem.seatPart())}) {
        if (const std::int32_t count = UnlockedCount(*seats); count >= kUnlockChairSeats) {
            guide.FinishThrough(GuideDefine::UnlockChair,
                                "the stored part " + seats->tag() + " has " + std::to_string(count) +
                                    " seats unlocked");
            return;
        }
    }
}
