// Collecting the run's facts from the managers and writing them as the report object.
#include "shell/RunReport.h"

#include <algorithm>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "data/LocalizationManager.h"
#include "data/PlayerDataManager.h"
#include "guide/GuideManager.h"
#include "service/Cashier.h"
#include "service/DanceSystem.h"
#include "service/PlotSystem.h"
#include "service/Waiter.h"
#include "service/WineSystem.h"
#include "shell/StateDigest.h"
#include "ui/UIPanelManager.h"

// The listener holds `this`, so the collector must stay at one address for as long as it is
// registered. Only the text of error-level messages is kept, in order of arrival; the level is
// tested before the lock, so other messages never wait on it.
ErrorLogCollector::ErrorLogCollector() {
    id_ = platform::Log::AddListener([this](const std::string& text, const std::string&, platform::LogLevel level) {
        if (level != platform::LogLevel::Error) return;
        std::lock_guard lock(mutex_);
        lines_.push_back(text);
    });
}

// The listener is removed in the destructor's body, which runs before the mutex and the lines it
// uses are destroyed.
ErrorLogCollector::~ErrorLogCollector() { platform::Log::RemoveListener(id_); }

// Returns a copy made under the lock, so the caller can read it while further errors are being
// added.
std::vector<std::string> ErrorLogCollector::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

namespace {

// What the bar holds now: unlocked items per part, upgrade levels, the workers in service.
void CollectBarFacts(RunFacts& facts) {
    // With no bar manager the maps get no entries and the worker counts are not raised.
    if (!BarManager::HasInstance()) return;
    BarManager& barManager = BarManager::instance();
    const auto countUnlocked = [&facts](const UnlockPart& part) {
        int count = 0;
        for (const auto& info : part.allPart()) count += info->isUnlock ? 1 : 0;
        // Written even when the count is 0, so a part that exists with nothing unlocked differs
        // from a part whose system is absent, which has no entry.
        facts.unlocked[part.tag()] = count;
    };
    const auto addLevels = [&facts](const UpgradePart& part) {
        for (const auto& info : part.allUpgradeInfo()) facts.upgrades[EnumName(info->upgradeType)] = info->level;
    };
    if (PlotSystem* plots = barManager.plotSystem()) countUnlocked(plots->plotPart());
    if (WineSystem* wines = barManager.wineSystem()) {
        countUnlocked(wines->seatPart());
        countUnlocked(wines->winePart());
        addLevels(wines->playerPart());
        addLevels(wines->cashierPart());
        addLevels(wines->waiterPart());
    }
    if (DanceSystem* dance = barManager.danceSystem()) countUnlocked(dance->seatPart());
    if (const Bar* bar = barManager.bar()) {
        // Empty slots and locked waiters add nothing; the cashiers below are counted the same way.
        for (const Waiter* waiter : bar->waiters) facts.waitersHired += (waiter != nullptr && !waiter->isLocked) ? 1 : 0;
        for (const Cashier* cashier : bar->cashiers)
            facts.cashiersHired += (cashier != nullptr && !cashier->isLocked) ? 1 : 0;
    }
}

}  // namespace

// Reads the managers as they stand at the moment of the call, so it belongs after the last frame's
// updates and before the game is torn down. Milestones and stuck guests are not filled here; they
// stay as RunFacts starts them unless the caller sets them.
RunFacts CollectRunFacts(std::int64_t frames, double simSeconds, double wallSeconds, std::vector<std::string> errorLogs) {
    RunFacts facts;
    facts.frames = frames;
    facts.simSeconds = simSeconds;
    facts.wallSeconds = wallSeconds;
    // Asked only if the player data exists, so collecting facts does not create it; otherwise gold
    // keeps its starting value.
    if (PlayerDataManager::HasInstance()) facts.gold = PlayerDataManager::instance().GetCurrency(CurrencyType::Gold);
    facts.language = EnumName(LocalizationManager::languageType());
    // The guide answers before it has loaded (all Ready), so the report always names all eight steps.
    for (const auto& [key, state] : GuideManager::instance().guideStates()) {
        facts.guide.emplace_back(key, static_cast<int>(state));
    }
    CollectBarFacts(facts);
    const RunStats& stats = RunStats::instance();
    facts.guestsArrived = stats.guestsArrived;
    facts.guestsServed = stats.guestsServed;
    facts.ordersCompleted = stats.ordersCompleted;
    facts.goldCollected = stats.goldCollected;
    // The bar's count from CollectBarFacts must already be in place here. The larger number wins:
    // 3 waiters in service with 1 hire in the statistics gives 3.
    facts.waitersHired = std::max(facts.waitersHired, stats.waitersHired);
    facts.cashiersHired = std::max(facts.cashiersHired, stats.cashiersHired);
    facts.errorLogs = std::move(errorLogs);
    // Asked without making the manager: a game that never started its interface has empty stacks.
    const bool panelsMade = UIPanelManager::HasInstance();
    // Each layer gets an entry, with an empty list when no panel is on it.
    for (UIPanelLayer layer : kUIPanelLayers) {
        facts.panels.emplace_back(EnumName(layer),
                                  panelsMade ? UIPanelManager::instance().PanelNames(layer) : std::vector<std::string>{});
    }
    facts.stateHash = StateDigest::OfLiveGame().Hex();
    return facts;
}

platform::Json RunReportJson(const RunFacts& facts) {
    using platform::Json;
    Json report = Json::object();
    report["frames"] = facts.frames;
    report["simSeconds"] = facts.simSeconds;
    report["wallSeconds"] = facts.wallSeconds;
    if (facts.seed) report["seed"] = *facts.seed;
    report["gold"] = facts.gold;
    report["language"] = facts.language;
    Json guide = Json::object();
    for (const auto& [key, state] : facts.guide) guide[key] = state;
    report["guide"] = std::move(guide);
    Json unlocked = Json::object();
    for (const auto& [tag, count] : facts.unlocked) unlocked[tag] = count;
    report["unlocked"] = std::move(unlocked);
    Json upgrades = Json::object();
    for (const auto& [type, level] : facts.upgrades) upgrades[type] = level;
    report["upgrades"] = std::move(upgrades);
    report["guestsArrived"] = facts.guestsArrived;
    report["guestsServed"] = facts.guestsServed;
    report["ordersCompleted"] = facts.ordersCompleted;
    report["goldCollected"] = facts.goldCollected;
    report["waitersHired"] = facts.waitersHired;
    report["cashiersHired"] = facts.cashiersHired;
    Json errors = Json::array();
    for (const auto& line : facts.errorLogs) errors.push_back(line);
    report["errorLogs"] = std::move(errors);
    if (!facts.panels.empty()) {
        Json panels = Json::object();
        for (const auto& [layer, names] : facts.panels) {
            Json stack = Json::array();
            for (const auto& name : names) stack.push_back(name);
            panels[layer] = std::move(stack);
        }
        report["panels"] = std::move(panels);
    }
    if (!facts.stateHash.empty()) report["stateHash"] = facts.stateHash;
    if (!facts.milestones.is_null()) report["milestones"] = facts.milestones;
    if (!facts.stuckGuests.is_null()) report["stuckGuests"] = facts.stuckGuests;
    if (!facts.offline.is_null()) report["offline"] = facts.offline;
    return report;
}
