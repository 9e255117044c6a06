// The stored form of an upgrade's record.
#include "data/UpgradeInfo.h"

platform::Json ToJson(const UpgradeInfo& info) {
    platform::Json object = platform::Json::object();
    object["upgradeType"] = static_cast<std::int32_t>(info.upgradeType);
    object["level"] = info.level;
    object["upgradeProgress"] = info.upgradeProgress;
    object["upgradeData"] = ToJson(info.upgradeData);
    return object;
}

std::optional<UpgradeInfo> UpgradeInfoFromJson(const platform::Json& value) {
    if (!value.is_object()) return std::nullopt;
    UpgradeType type{};
    std::int32_t level = 0;
    float progress = 0;
    UpgradeData data;
    const platform::Json* row = platform::json::Find(value, "upgradeData");
    if (!platform::json::Read(value, "upgradeType", type) || !platform::json::Read(value, "level", level) ||
        !platform::json::Read(value, "upgradeProgress", progress) || row == nullptr || !row->is_object() ||
        !FromJson(*row, data) || level < 0)
        return std::nullopt;
    return UpgradeInfo(type, level, progress, data);
}
