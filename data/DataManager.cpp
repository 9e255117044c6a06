// Loading the upgrade tables and looking up their rows.
#include "data/DataManager.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "framework/MyDebuger.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

const char* EnumName(UpgradeType type) {
    const char* name = platform::json::EnumName(type, kUpgradeTypeNames);
    return name ? name : "";
}

platform::Json ToJson(const UpgradeData& data) {
    platform::Json object = platform::Json::object();
    object["level"] = data.level;
    object["result"] = data.result;
    object["upgradeGold"] = data.upgradeGold;
    object["isMax"] = data.isMax;
    return object;
}

bool FromJson(const platform::Json& value, UpgradeData& out) {
    if (!value.is_object()) return false;
    UpgradeData data;
    for (const auto& [name, member] : value.items()) {
        using platform::json::FromJson;
        if (SameNameIgnoringCase(name, "level")) FromJson(member, data.level);
        else if (SameNameIgnoringCase(name, "result")) FromJson(member, data.result);
        else if (SameNameIgnoringCase(name, "upgradeGold")) FromJson(member, data.upgradeGold);
        else if (SameNameIgnoringCase(name, "isMax")) FromJson(member, data.isMax);
    }
    out = data;
    return true;
}

void DataManager::OnInit() {
    for (const auto& [type, name] : kUpgradeTypeNames) LoadUpgradeData(type);
}

bool DataManager::LoadUpgradeData(UpgradeType upgradeType) {
    const LogArg name[] = {LogArg(EnumName(upgradeType))};
    const std::string path = MyDebuger::Format(kPathFormat, name);
    const auto text = platform::Resources::LoadText(path);
    if (!text) {
        platform::Log::Error("Upgrade table missing: " + path);
        return false;
    }
    return LoadUpgradeDataFromText(upgradeType, *text);
}

bool DataManager::LoadUpgradeDataFromText(UpgradeType upgradeType, std::string_view jsonText) {
    if (upgradeDataDic_.contains(upgradeType)) {
        platform::Log::Error(std::string("Upgrade table loaded twice: ") + EnumName(upgradeType));
        return false;
    }
    std::string error;
    const auto parsed = platform::json::Parse(jsonText, &error);
    std::vector<UpgradeData> rows;
    if (!parsed || !platform::json::FromJson(*parsed, rows)) {
        platform::Log::Error(std::string("Upgrade table ") + EnumName(upgradeType) + " is not a JSON array of rows" +
                             (error.empty() ? "" : ": " + error));
        return false;
    }
    upgradeDataDic_.emplace(upgradeType, std::move(rows));
    return true;
}

UpgradeData DataManager::GetUpgradeData(UpgradeType upgradeType, std::int32_t level) const {
    const auto it = upgradeDataDic_.find(upgradeType);
    if (it == upgradeDataDic_.end()) {
        MyDebuger::LogError(std::string("upgradeDataDic 中没有此 key ") + EnumName(upgradeType));
        return {};
    }
    const auto& rows = it->second;
    if (rows.empty()) {
        MyDebuger::LogErrorFormat("{0} 无此等级 {1} 的数据", upgradeType, level);
        return {};
    }
    if (level < 0 || static_cast<std::size_t>(level) >= rows.size()) {
        MyDebuger::LogErrorFormat("{0} 无此等级 {1} 的数据", upgradeType, level);
        // The game must not stop: the nearest row stands in.
        return level < 0 ? rows.front() : rows.back();
    }
    return rows[static_cast<std::size_t>(level)];
}

std::int32_t DataManager::GetMaxLevel(UpgradeType upgradeType) const {
    const auto it = upgradeDataDic_.find(upgradeType);
    if (it == upgradeDataDic_.end()) {
        MyDebuger::LogError(std::string("upgradeDataDic 中没有此 key ") + EnumName(upgradeType));
        return -1;
    }
    return static_cast<std::int32_t>(it->second.size()) - 1;
}
