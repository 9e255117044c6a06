// The upgrade parts: per upgrade type the level bought and its table row, kept in the key-value store under the
// part's tag; a purchase charges the gold, moves one level up, tells the panel and applies the value to workers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/DataManager.h"
#include "data/UpgradeInfo.h"
#include "platform/core/Json.h"

class Worker;
class Waiter;
class Cashier;

class UpgradePart {
public:
    using UpgradeEvent = std::function<void(const UpgradeData&)>;

    static constexpr const char* kNoInfoLog = "{0} 没有此key值 {1} 的allUpgradeInfo";
    static constexpr const char* kNotEnoughGoldLog = "金币不足";
    static constexpr const char* kCorruptSuffix = ".corrupt";

    explicit UpgradePart(std::string tag) : tag_(std::move(tag)) {}
    virtual ~UpgradePart() = default;
    UpgradePart(const UpgradePart&) = delete;
    UpgradePart& operator=(const UpgradePart&) = delete;

    // Loads the stored entry under `tag`, or every handled type at level 0 with its table's first row; no
    // callback runs. The kinds register their callbacks before calling this. A stored entry that is not a JSON
    // object of this form, or lacks a handled type, is mended: valid entries are kept, the missing types are
    // built at level 0, entries of other types are dropped, and the damaged text is kept aside under
    // "<tag>.corrupt-<stamp>[-N]", with an error log.
    virtual void InitPart();
    // The state of a type, or null with an error log.
    virtual UpgradeInfo* GetUpgradeInfo(UpgradeType upgradeType);
    // Buys the next level: takes its price, raises the level, broadcasts REFRESH_UPGRADE_UI (argument: the
    // UpgradeInfo) and runs the type's callback. False, with an error log and nothing changed, for a type the
    // part does not handle, a level that is already the table's last, or too little gold. A row priced below 0
    // is offered through an advertisement: buying it takes no gold and gives none.
    virtual bool UpgradeByUpgradeType(UpgradeType upgradeType);

    // Writes the JSON of allUpgradeInfo under `tag`; false when the store failed.
    bool SaveData() const;
    // {"PlayerCapacity":{...},...} in map order.
    std::string ToJsonText() const;

    const std::string& tag() const { return tag_; }
    // The handled types with what applying a level does, in registration order.
    const std::vector<std::pair<UpgradeType, UpgradeEvent>>& upgradeEvent() const { return upgradeEvent_; }
    // Registration order when built fresh, stored order when loaded.
    const std::vector<std::unique_ptr<UpgradeInfo>>& allUpgradeInfo() const { return allUpgradeInfo_; }

protected:
    // A second registration of a type replaces the first.
    void AddUpgradeEvent(UpgradeType upgradeType, UpgradeEvent event);

private:
    UpgradeInfo* Find(UpgradeType upgradeType) const;
    const UpgradeEvent* FindEvent(UpgradeType upgradeType) const;
    bool Handles(UpgradeType upgradeType) const { return FindEvent(upgradeType) != nullptr; }
    void AddFresh(UpgradeType upgradeType);
    // Reads a stored entry, mending what it must; the problems found, empty when the text was sound.
    std::string LoadStored(const std::string& text);

    // What the last saved text was made of, bit for bit: levels change only on purchases, while a save comes every
    // minute, so an unchanged part stores the text it made before.
    struct SavedUpgrade {
        std::int32_t type = 0;
        std::int32_t level = 0;
        std::uint32_t progressBits = 0;
        UpgradeData data;
        std::uint32_t resultBits = 0;
        bool operator==(const SavedUpgrade&) const = default;
    };
    static SavedUpgrade SavedFormOf(const UpgradeInfo& info);
    // The text for a save, made again only when an upgrade changed since the last one.
    const std::string& SaveText() const;

    std::string tag_;
    std::vector<std::pair<UpgradeType, UpgradeEvent>> upgradeEvent_;
    std::vector<std::unique_ptr<UpgradeInfo>> allUpgradeInfo_;
    mutable std::vector<SavedUpgrade> savedForm_;
    mutable std::string savedText_;
    mutable bool hasSavedText_ = false;
};

// The player's carrying capacity, collecting speed and moving speed.
class PlayerPart : public UpgradePart {
public:
    // `player` is the scene's player character, owned by the scene; null leaves the callbacks nobody to act on.
    PlayerPart(std::string tag, Worker* player) : UpgradePart(std::move(tag)), player_(player) {}
    void InitPart() override;

private:
    void OnUpgradePlayerCapacity(const UpgradeData& data);
    void UpgradePlayerCollectSpeed(const UpgradeData& data);
    void UpgradePlayerMoveSpeed(const UpgradeData& data);
    Worker* Player() const;

    Worker* player_;
};

// The number of waiters, their capacity and their speed.
class WaiterPart : public UpgradePart {
public:
    // Every waiter of the scene in hiring order, hired or not; owned by the scene.
    WaiterPart(std::string tag, std::vector<Waiter*> waiters) : UpgradePart(std::move(tag)), waiters_(std::move(waiters)) {}
    void InitPart() override;

private:
    // A count row's result is how many waiters work at that level: the one it adds is brought in.
    void OnUpgradeWaiterCount(const UpgradeData& data);
    // Only waiters already working change; the others read the value when they are brought in.
    void UpgradeWaiterCapacity(const UpgradeData& data);
    void UpgradeWaiterMoveSpeed(const UpgradeData& data);

    std::vector<Waiter*> waiters_;
};

// The number of cashiers.
class CashierPart : public UpgradePart {
public:
    CashierPart(std::string tag, std::vector<Cashier*> cashiers)
        : UpgradePart(std::move(tag)), cashiers_(std::move(cashiers)) {}
    void InitPart() override;

private:
    void OnUpgradeCashierCount(const UpgradeData& data);

    std::vector<Cashier*> cashiers_;
};

// A table value used as a count: cut toward zero, held inside the int32 range (NaN gives 0).
std::int32_t TruncateResult(float result);
