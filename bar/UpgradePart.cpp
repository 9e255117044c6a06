// Loading, mending, buying and saving the upgrade parts, and what each upgrade does to the workers.
#include "bar/UpgradePart.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "data/PlayerData.h"
#include "data/PlayerDataManager.h"
#include "framework/EventDefine.h"
#include "framework/Messenger.h"
#include "framework/MyDebuger.h"
#include "framework/SDkInitCtrl.h"
#include "platform/io/KeptCopies.h"
#include "platform/io/KeyValueStore.h"
#include "service/Cashier.h"
#include "service/Waiter.h"
#include "service/Worker.h"

namespace {

// Keeps a level for each registered upgrade type with the table row of that level, and hands each
// newly bought row to a handler that applies it to the workers. The derived InitPart methods
// register their handlers before the base load, because the registered types decide which records
// are built and in what order. A purchase checks the level, takes the gold, raises the level,
// fetches the new row, announces it, runs the handler and asks for a save. Loading only fills the
// records and runs no handler. Saving reuses the last text while no record has changed.
const char* TypeName(UpgradeType type) {
    const char* name = EnumName(type);
    // A null name becomes an empty string, because callers build a std::string from the result.
    return name != nullptr ? name : "";
}

}  // namespace

// Turns a table's float into a whole number by cutting towards zero, so 3.9 gives 3 and -3.9 gives
// -3, and clamps what does not fit, since casting an out-of-range float is undefined.
std::int32_t TruncateResult(float result) {
    // NaN is handled first: both range comparisons below are false for it, so it would reach the
    // cast.
    if (std::isnan(result)) return 0;
    const float cut = std::trunc(result);
    if (cut <= static_cast<float>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    // As a float the largest int32 rounds up to 2147483648, which itself does not fit, so the test
    // must include equality.
    if (cut >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(cut);
}

// ---- UpgradePart

void UpgradePart::AddUpgradeEvent(UpgradeType upgradeType, UpgradeEvent event) {
    // A type registered again has its handler replaced in place, so a second InitPart neither
    // lists it twice nor changes the order.
    for (auto& [type, existing] : upgradeEvent_) {
        if (type == upgradeType) {
            existing = std::move(event);
            return;
        }
    }
    upgradeEvent_.emplace_back(upgradeType, std::move(event));
}

// The pointer is good only until the next registration, which may move the vector's elements.
const UpgradePart::UpgradeEvent* UpgradePart::FindEvent(UpgradeType upgradeType) const {
    for (const auto& [type, event] : upgradeEvent_)
        if (type == upgradeType) return &event;
    return nullptr;
}

UpgradeInfo* UpgradePart::Find(UpgradeType upgradeType) const {
    for (const auto& info : allUpgradeInfo_)
        if (info->upgradeType == upgradeType) return info.get();
    return nullptr;
}

void UpgradePart::AddFresh(UpgradeType upgradeType) {
    // A fresh record starts at level 0 with no progress and the level 0 row, which already holds
    // the price of the first step.
    allUpgradeInfo_.push_back(
        std::make_unique<UpgradeInfo>(upgradeType, 0, 0.0f, DataManager::instance().GetUpgradeData(upgradeType, 0)));
}

void UpgradePart::InitPart() {
    // This destroys the old records, so pointers from an earlier GetUpgradeInfo are no longer
    // valid.
    allUpgradeInfo_.clear();
    auto& store = platform::KeyValueStore::Shared();
    if (!store.HasKey(tag_)) {
        for (const auto& entry : upgradeEvent_) AddFresh(entry.first);
        return;
    }
    const std::string text = store.GetString(tag_);
    const std::string problems = LoadStored(text);
    if (problems.empty()) return;
    const std::string aside =
        platform::kept::KeepEntryAside(store, tag_, kCorruptSuffix, text).value_or("(not kept)");
    MyDebuger::LogErrorFormat("Stored part {0} mended: {1}; the old entry is kept as {2} (in {3})", tag_, problems,
                              aside, platform::KeyValueStore::Shared().path());
}

std::string UpgradePart::LoadStored(const std::string& text) {
    std::string error;
    const auto parsed = platform::json::Parse(text, &error);
    std::string problems;
    if (!parsed || !parsed->is_object()) {
        problems = " not a JSON object" + (error.empty() ? std::string() : " (" + error + ")") + ";";
    } else {
        for (const auto& [name, value] : parsed->items()) {
            const auto key = platform::json::EnumFromName<UpgradeType>(name, kUpgradeTypeNames);
            auto info = UpgradeInfoFromJson(value);
            if (!key || !Handles(*key) || Find(*key) != nullptr) {
                problems += " dropped " + name + ";";
            } else if (!info || info->upgradeType != *key) {
                problems += " bad entry " + name + ";";
            } else {
                // A level past the table (or below it) has no row to read: the nearest level there is, with
                // the row and progress that level has.
                auto& tables = DataManager::instance();
                const std::int32_t maxLevel = tables.GetMaxLevel(*key);
                if (info->level < 0 || info->level > maxLevel) {
                    const std::int32_t level = info->level < 0 ? 0 : maxLevel;
                    problems += " " + name + " level " + std::to_string(info->level) + " outside the table's 0.." +
                                std::to_string(maxLevel) + ", set to " + std::to_string(level) + ";";
                    info->level = level;
                    info->upgradeProgress =
                        maxLevel > 0 ? static_cast<float>(level) / static_cast<float>(maxLevel) : 1.0f;
                    info->upgradeData = tables.GetUpgradeData(*key, level);
                }
                allUpgradeInfo_.push_back(std::make_unique<UpgradeInfo>(*info));
            }
        }
    }
    for (const auto& [type, event] : upgradeEvent_) {
        if (Find(type) != nullptr) continue;
        AddFresh(type);
        problems += std::string(" ") + TypeName(type) + " built at level 0;";
    }
    if (problems.empty()) return problems;
    // A mended part goes back to registration order, the order in which the game itself writes it.
    std::vector<std::unique_ptr<UpgradeInfo>> ordered;
    for (const auto& [type, event] : upgradeEvent_) {
        auto it = std::find_if(allUpgradeInfo_.begin(), allUpgradeInfo_.end(),
                               [type = type](const auto& info) { return info && info->upgradeType == type; });
        ordered.push_back(std::move(*it));
    }
    allUpgradeInfo_ = std::move(ordered);
    return problems.substr(1, problems.size() - 2);
}

UpgradeInfo* UpgradePart::GetUpgradeInfo(UpgradeType upgradeType) {
    UpgradeInfo* info = Find(upgradeType);
    if (info == nullptr) MyDebuger::LogErrorFormat(kNoInfoLog, tag_, TypeName(upgradeType));
    return info;
}

bool UpgradePart::UpgradeByUpgradeType(UpgradeType upgradeType) {
    UpgradeInfo* info = Find(upgradeType);
    if (info == nullptr) {
        MyDebuger::LogErrorFormat(kNoInfoLog, tag_, TypeName(upgradeType));
        return false;
    }
    auto& tables = DataManager::instance();
    const std::int32_t maxLevel = tables.GetMaxLevel(upgradeType);
    if (info->level >= maxLevel) {
        // There is no row past the last one to move to.
        MyDebuger::LogErrorFormat("{0} {1} 已是最高等级 {2}", tag_, TypeName(upgradeType), info->level);
        return false;
    }
    // The price is in the row of the current level: the level 2 row holds the cost of going from 2
    // to 3. It must be read before the row is replaced below.
    const std::int32_t price = info->upgradeData.upgradeGold;
    auto& bank = PlayerDataManager::instance();
    // A negative price skips the payment and the level still rises; a price of 0 goes through the
    // bank like any other.
    if (price >= 0) {
        // The charge is tried only if the balance suffices, and a failure of either call returns
        // before the record is touched.
        if (!bank.JudgeCurrencyIsEnough(CurrencyType::Gold, price) || !bank.ChangeCurrency(CurrencyType::Gold, -price)) {
            MyDebuger::LogError(kNotEnoughGoldLog);
            return false;
        }
    }
    info->level += 1;
    SDkInitCtrl::instance().UpgradeEvent(TypeName(upgradeType), info->level);
    // Progress is the share of the top level reached: level 2 of 8 gives 0.25, and the top level
    // gives 1.
    info->upgradeProgress = static_cast<float>(info->level) / static_cast<float>(maxLevel);
    // Fetched after the level was raised; before that it would return the old row, and the handler
    // would apply the old value again.
    info->upgradeData = tables.GetUpgradeData(upgradeType, info->level);
    Messenger::Broadcast<UpgradeInfo>(EventDefine::Refresh_Upgrade_UI, *info);
    // The handler runs last and returns nothing, so if it finds no worker to change, the paid
    // level still stands.
    if (const UpgradeEvent* event = FindEvent(upgradeType); event != nullptr && *event) (*event)(info->upgradeData);
    // A purchase is saved at the next tick of play (an automatic save).
    bank.RequestSave();
    return true;
}

std::string UpgradePart::ToJsonText() const {
    platform::Json object = platform::Json::object();
    for (const auto& info : allUpgradeInfo_) {
        const char* name = EnumName(info->upgradeType);
        // A type without a name is written under its number, so two such records would not
        // overwrite each other under an empty key.
        object[name != nullptr && *name != '\0' ? std::string(name)
                                                : std::to_string(static_cast<std::int32_t>(info->upgradeType))] =
            ToJson(*info);
    }
    return platform::json::Dump(object);
}

// A comparable copy of one record. It has to cover each field that goes into the JSON: a change in
// a field left out would go unnoticed and the old text would be saved again.
UpgradePart::SavedUpgrade UpgradePart::SavedFormOf(const UpgradeInfo& info) {
    SavedUpgrade form;
    form.type = static_cast<std::int32_t>(info.upgradeType);
    form.level = info.level;
    form.progressBits = std::bit_cast<std::uint32_t>(info.upgradeProgress);
    form.data = info.upgradeData;
    form.data.result = 0;  // compared by its bits below: -0 and 0, or two NaNs, print differently or alike
    form.resultBits = std::bit_cast<std::uint32_t>(info.upgradeData.result);
    return form;
}

const std::string& UpgradePart::SaveText() const {
    // The first save has nothing to compare with, and a different number of records means a
    // change. Records are compared by position, so a new order also rebuilds the text.
    bool same = hasSavedText_ && savedForm_.size() == allUpgradeInfo_.size();
    for (std::size_t i = 0; same && i < allUpgradeInfo_.size(); ++i)
        same = savedForm_[i] == SavedFormOf(*allUpgradeInfo_[i]);
    if (same) return savedText_;
    savedForm_.clear();
    // The forms and the text are renewed together from the same records; if only one were, a later
    // comparison would vouch for the wrong text.
    for (const auto& info : allUpgradeInfo_) savedForm_.push_back(SavedFormOf(*info));
    savedText_ = ToJsonText();
    hasSavedText_ = true;
    return savedText_;
}

// Unchanged records spare only the building of the text; the store is still written on each call.
bool UpgradePart::SaveData() const { return platform::KeyValueStore::Shared().SetString(tag_, SaveText()); }

// ---- PlayerPart

void PlayerPart::InitPart() {
    AddUpgradeEvent(UpgradeType::PlayerCapacity, [this](const UpgradeData& d) { OnUpgradePlayerCapacity(d); });
    AddUpgradeEvent(UpgradeType::PlayerCollectSpeed, [this](const UpgradeData& d) { UpgradePlayerCollectSpeed(d); });
    AddUpgradeEvent(UpgradeType::PlayerMoveSpeed, [this](const UpgradeData& d) { UpgradePlayerMoveSpeed(d); });
    // Runs after the registrations, since the base load builds and accepts records by the
    // registered types.
    UpgradePart::InitPart();
}

// Logs a missing player itself, so the handlers only test for null and skip their change.
Worker* PlayerPart::Player() const {
    if (player_ == nullptr) MyDebuger::LogErrorFormat("{0} 没有玩家", tag());
    return player_;
}

void PlayerPart::OnUpgradePlayerCapacity(const UpgradeData& data) {
    MyDebuger::Log("升级玩家拿货量");
    // Capacity is a whole number, so the result is cut: 4.7 sets 4. The two speeds are passed on
    // with their fraction.
    if (Worker* player = Player()) player->SetCapacity(TruncateResult(data.result));
}

void PlayerPart::UpgradePlayerCollectSpeed(const UpgradeData& data) {
    MyDebuger::Log("升级玩家拿货速度");
    if (Worker* player = Player()) player->SetCollectSpeed(data.result);
}

void PlayerPart::UpgradePlayerMoveSpeed(const UpgradeData& data) {
    MyDebuger::Log("升级玩家移动速度");
    if (Worker* player = Player()) player->SetMoveSpeed(data.result);
}

// ---- WaiterPart

void WaiterPart::InitPart() {
    AddUpgradeEvent(UpgradeType::WaiterCount, [this](const UpgradeData& d) { OnUpgradeWaiterCount(d); });
    AddUpgradeEvent(UpgradeType::WaiterCapacity, [this](const UpgradeData& d) { UpgradeWaiterCapacity(d); });
    AddUpgradeEvent(UpgradeType::WaiterMoveSpeed, [this](const UpgradeData& d) { UpgradeWaiterMoveSpeed(d); });
    UpgradePart::InitPart();
}

void WaiterPart::OnUpgradeWaiterCount(const UpgradeData& data) {
    MyDebuger::Log("升级服务员人数");
    // The result says which waiter comes in, counted from 1, not how many to add: a result of 3
    // starts only the waiter at index 2. A result of 0 gives -1 and is refused below.
    const std::int32_t index = TruncateResult(data.result) - 1;
    // The negative test must come first, because the cast to an unsigned size would turn -1 into a
    // huge number. Empty slots are refused too.
    if (index < 0 || static_cast<std::size_t>(index) >= waiters_.size() || waiters_[static_cast<std::size_t>(index)] == nullptr) {
        MyDebuger::LogErrorFormat("{0} 没有下标 {1} 的服务员", tag(), index);
        return;
    }
    Waiter* waiter = waiters_[static_cast<std::size_t>(index)];
    if (!waiter->isLocked) {
        // Bringing a working waiter in again would restart it; tables that do not rise by one land here.
        MyDebuger::LogWarning(tag() + " 下标 " + std::to_string(index) + " 的服务员已在工作");
        return;
    }
    waiter->Init();
}

void WaiterPart::UpgradeWaiterCapacity(const UpgradeData& data) {
    MyDebuger::Log("升级服务员拿货量");
    // Only waiters already at work get the new capacity; null slots and locked waiters are passed
    // over.
    for (Waiter* waiter : waiters_)
        if (waiter != nullptr && !waiter->isLocked) waiter->SetCapacity(TruncateResult(data.result));
}

void WaiterPart::UpgradeWaiterMoveSpeed(const UpgradeData& data) {
    MyDebuger::Log("升级服务员移动速度");
    // The same filter as for capacity, but the speed keeps its fraction.
    for (Waiter* waiter : waiters_)
        if (waiter != nullptr && !waiter->isLocked) waiter->SetMoveSpeed(data.result);
}

// ---- CashierPart

void CashierPart::InitPart() {
    AddUpgradeEvent(UpgradeType::CashierCount, [this](const UpgradeData& d) { OnUpgradeCashierCount(d); });
    // As in the other parts, the base load needs the registration above to know its one type.
    UpgradePart::InitPart();
}

void CashierPart::OnUpgradeCashierCount(const UpgradeData& data) {
    MyDebuger::Log("升级收银员人数");
    // Counted from 1 like the waiters: a result of 1 starts the cashier at index 0.
    const std::int32_t index = TruncateResult(data.result) - 1;
    if (index < 0 || static_cast<std::size_t>(index) >= cashiers_.size() ||
        cashiers_[static_cast<std::size_t>(index)] == nullptr) {
        MyDebuger::LogErrorFormat("{0} 没有下标 {1} 的收银员", tag(), index);
        return;
    }
    Cashier* cashier = cashiers_[static_cast<std::size_t>(index)];
    // A cashier already at work is left as it is, so Init does not run on it a second time; this
    // is only a warning, while a bad index is an error.
    if (!cashier->isLocked) {
        MyDebuger::LogWarning(tag() + " 下标 " + std::to_string(index) + " 的收银员已在工作");
        return;
    }
    cashier->Init();
}
