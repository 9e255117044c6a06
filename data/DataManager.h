// The upgrade tables: for each kind of upgrade its levels, each with its value and the price of the next level.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/Singleton.h"
#include "platform/core/Json.h"

enum class UpgradeType : std::int32_t {
    PlayerCapacity = 0,
    PlayerCollectSpeed = 1,
    PlayerMoveSpeed = 2,
    CashierCount = 10,
    WaiterCount = 11,
    WaiterCapacity = 12,
    WaiterMoveSpeed = 13,
};

// In the order DataManager loads them.
inline constexpr std::pair<UpgradeType, const char*> kUpgradeTypeNames[] = {
    {UpgradeType::PlayerCapacity, "PlayerCapacity"}, {UpgradeType::PlayerCollectSpeed, "PlayerCollectSpeed"},
    {UpgradeType::PlayerMoveSpeed, "PlayerMoveSpeed"}, {UpgradeType::WaiterCount, "WaiterCount"},
    {UpgradeType::WaiterCapacity, "WaiterCapacity"},   {UpgradeType::WaiterMoveSpeed, "WaiterMoveSpeed"},
    {UpgradeType::CashierCount, "CashierCount"},
};

// Member name; "" for a value outside the enumeration.
const char* EnumName(UpgradeType type);

struct UpgradeData {
    std::int32_t level = 0;        // informational; lookups go by row position
    float result = 0;              // the value of the upgrade at this level
    std::int32_t upgradeGold = 0;  // price of the next level; -1: offered through an advertisement instead
    bool isMax = false;            // the last level
    bool operator==(const UpgradeData&) const = default;
};

// {"level":..,"result":..,"upgradeGold":..,"isMax":..}
platform::Json ToJson(const UpgradeData& data);
// Member names match regardless of case; missing members read as 0 / false, others are ignored.
[[nodiscard]] bool FromJson(const platform::Json& value, UpgradeData& out);

class DataManager : public Framework::Singleton<DataManager> {
public:
    static constexpr const char* kPathFormat = "Res/Data/{0}";

    // Loads the seven tables, unless LoadTables already has (each is read once per game); a missing or broken one is
    // logged and that type has no levels.
    void OnInit() override;
    // Loads the table of one type from its resource; false (with an error log naming the file and the problem)
    // when it is missing, unreadable, refused by ReadUpgradeTable, or the type is already loaded. A refused table
    // is not loaded at all: a row read as 0 would make a level free.
    [[nodiscard]] bool LoadUpgradeData(UpgradeType upgradeType);
    [[nodiscard]] bool LoadUpgradeDataFromText(UpgradeType upgradeType, std::string_view jsonText);

    // A table's rows: a non-empty JSON array of objects whose members (names of any case) have their types:
    // level and upgradeGold whole numbers (upgradeGold -1 or more), result a finite number, isMax true or false.
    // Missing members read as 0 / false, others are ignored. False with "row N: <problem>" otherwise.
    [[nodiscard]] static bool ReadUpgradeTable(std::string_view jsonText, std::vector<UpgradeData>& rows,
                                               std::string* problem);
    // The seven tables read and checked before the game starts, without logging: "" when all are sound, and then
    // they are loaded (OnInit does not read them again); else "<file>: <problem>" for the first that is not, and
    // nothing is loaded.
    [[nodiscard]] std::string LoadTables();

    // The row of a level. A type without a table logs and gives a zeroed row; a level past the table logs and
    // gives the last row (a negative one the first).
    UpgradeData GetUpgradeData(UpgradeType upgradeType, std::int32_t level) const;
    // Row count - 1; -1 (with an error log) for a type without a table.
    std::int32_t GetMaxLevel(UpgradeType upgradeType) const;

    const std::map<UpgradeType, std::vector<UpgradeData>>& upgradeDataDic() const { return upgradeDataDic_; }

private:
    // `source` names the file (or the type, for a text) in the error line.
    [[nodiscard]] bool LoadRows(UpgradeType upgradeType, std::string_view jsonText, const std::string& source);

    std::map<UpgradeType, std::vector<UpgradeData>> upgradeDataDic_;
};
