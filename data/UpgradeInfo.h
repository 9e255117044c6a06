// One upgrade's record: the level bought and its table row, shared by the parts that keep it and the workers it
// applies to.
#pragma once

#include <cstdint>
#include <optional>

#include "data/DataManager.h"
#include "platform/core/Json.h"

// The state of one upgrade; the upgrade panel refers to it, so it stays where its part keeps it.
class UpgradeInfo {
public:
    UpgradeInfo(UpgradeType upgradeType, std::int32_t level, float upgradeProgress, UpgradeData upgradeData)
        : upgradeType(upgradeType), level(level), upgradeProgress(upgradeProgress), upgradeData(upgradeData) {}

    UpgradeType upgradeType;
    std::int32_t level;       // 0 at the start
    float upgradeProgress;    // level / the table's maximum level, 0 to 1
    UpgradeData upgradeData;  // the row of the current level: the value in force and the next level's price
};

// {"upgradeType":0,"level":..,"upgradeProgress":..,"upgradeData":{...}}
platform::Json ToJson(const UpgradeInfo& info);
// All four members present and of their types, a level not below 0; nullopt otherwise.
[[nodiscard]] std::optional<UpgradeInfo> UpgradeInfoFromJson(const platform::Json& value);
