// Loading the upgrade tables and looking up their rows.
#include "data/DataManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>

#include "framework/MyDebuger.h"
#include "platform/io/InputFile.h"
#include "platform/core/Log.h"
#include "platform/scene/Resources.h"

namespace {

using platform::json::SameNameIgnoringCase;

std::string RowProblem(std::size_t row, const std::string& what) {
    std::string text = "row ";
    text += std::to_string(row);
    text += ": ";
    text += what;
    return text;
}

// One row, strictly: a member of the wrong type is the problem, never a 0.
bool ReadUpgradeRow(const platform::Json& value, UpgradeData& out, std::string& problem) {
    if (!value.is_object()) {
        problem = "not an object but " + platform::json::DumpShort(value);
        return false;
    }
    UpgradeData data;
    for (const auto& [name, member] : value.items()) {
        using platform::json::FromJson;
        if (SameNameIgnoringCase(name, "level")) {
            if (!FromJson(member, data.level)) return problem = platform::json::MemberTypeProblem(name, "a whole number", member), false;
        } else if (SameNameIgnoringCase(name, "result")) {
            if (!FromJson(member, data.result) || !std::isfinite(data.result))
                return problem = platform::json::MemberTypeProblem(name, "a number", member), false;
        } else if (SameNameIgnoringCase(name, "upgradeGold")) {
            if (!FromJson(member, data.upgradeGold) || data.upgradeGold < -1)
                return problem = platform::json::MemberTypeProblem(name, "a whole number of at least -1", member), false;
        } else if (SameNameIgnoringCase(name, "isMax")) {
            if (!FromJson(member, data.isMax)) return problem = platform::json::MemberTypeProblem(name, "true or false", member), false;
        }
    }
    out = data;
    return true;
}

// Why a resource that does not resolve is not there: something that is not a regular file may stand in its place.
std::string UnresolvedTable(const std::string& path, const char* what) {
    std::filesystem::path candidate = platform::Resources::root() / path;
    candidate += ".json";
    std::error_code ec;
    if (std::filesystem::exists(candidate, ec)) {
        std::string error;
        if (!platform::input_file::Read(candidate.string(), &error)) return error;
    }
    std::string problem = path;
    problem += ": ";
    problem += what;
    problem += " is missing under ";
    problem += platform::Resources::root().generic_string();
    return problem;
}

std::string TablePath(UpgradeType upgradeType) {
    const LogArg name[] = {LogArg(EnumName(upgradeType))};
    return MyDebuger::Format(DataManager::kPathFormat, name);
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
    // Checked and loaded as the game started: the files are not read a second time.
    if (upgradeDataDic_.size() == std::size(kUpgradeTypeNames)) return;
    // A missing or broken table has logged why; that type then simply has no levels.
    for (const auto& [type, name] : kUpgradeTypeNames) (void)LoadUpgradeData(type);
}

bool DataManager::ReadUpgradeTable(std::string_view jsonText, std::vector<UpgradeData>& rows, std::string* problem) {
    auto fail = [problem](std::string what) {
        if (problem) *problem = std::move(what);
        return false;
    };
    std::string error;
    const auto parsed = platform::json::Parse(jsonText, &error);
    if (!parsed) return fail("not valid JSON: " + error);
    if (!parsed->is_array()) return fail("not a JSON array of rows");
    if (parsed->empty()) return fail("no rows");
    std::vector<UpgradeData> read;
    read.reserve(parsed->size());
    for (std::size_t i = 0; i < parsed->size(); ++i) {
        UpgradeData data;
        if (std::string what; !ReadUpgradeRow((*parsed)[i], data, what)) return fail(RowProblem(i, what));
        read.push_back(data);
    }
    rows = std::move(read);
    return true;
}

std::string DataManager::LoadTables() {
    std::map<UpgradeType, std::vector<UpgradeData>> tables;
    for (const auto& [type, name] : kUpgradeTypeNames) {
        const std::string path = TablePath(type);
        const auto file = platform::Resources::ResolveFile(path);
        if (file.empty()) return UnresolvedTable(path, "the upgrade table");
        std::string error;
        const auto text = platform::input_file::Read(file.string(), &error);
        if (!text) return error;
        std::vector<UpgradeData> rows;
        if (!ReadUpgradeTable(*text, rows, &error)) return file.generic_string() + ": " + error;
        tables.emplace(type, std::move(rows));
    }
    upgradeDataDic_ = std::move(tables);
    return {};
}

bool DataManager::LoadUpgradeData(UpgradeType upgradeType) {
    const std::string path = TablePath(upgradeType);
    const auto file = platform::Resources::ResolveFile(path);
    if (file.empty()) {
        platform::Log::Error("Upgrade table missing: " + UnresolvedTable(path, "the upgrade table"));
        return false;
    }
    std::string error;
    const auto text = platform::input_file::Read(file.string(), &error);
    if (!text) {
        platform::Log::Error("Upgrade table " + path + " cannot be read: " + error);
        return false;
    }
    return LoadRows(upgradeType, *text, file.generic_string());
}

bool DataManager::LoadUpgradeDataFromText(UpgradeType upgradeType, std::string_view jsonText) {
    return LoadRows(upgradeType, jsonText, EnumName(upgradeType));
}

bool DataManager::LoadRows(UpgradeType upgradeType, std::string_view jsonText, const std::string& source) {
    if (upgradeDataDic_.contains(upgradeType)) {
        platform::Log::Error(std::string("Upgrade table loaded twice: ") + EnumName(upgradeType));
        return false;
    }
    std::vector<UpgradeData> rows;
    if (std::string problem; !ReadUpgradeTable(jsonText, rows, &problem)) {
        platform::Log::Error("Upgrade table " + source + " refused: " + problem);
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
