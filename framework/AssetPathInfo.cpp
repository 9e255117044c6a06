// Reading path tables into id -> path maps.
#include "framework/AssetPathInfo.h"

#include "platform/core/Log.h"

bool FromJson(const platform::Json& value, AssetPathInfo& out) {
    if (!value.is_object()) return false;
    AssetPathInfo row;
    const platform::Json* id = platform::json::Find(value, "Id");
    if (id && !platform::json::FromJson(*id, row.Id)) return false;
    const platform::Json* path = platform::json::Find(value, "path");
    if (path && !platform::json::FromJson(*path, row.path)) return false;
    out = std::move(row);
    return true;
}

std::optional<std::vector<AssetPathInfo>> ParseAssetPathRows(std::string_view text, std::string* error) {
    std::string parseError;
    std::optional<platform::Json> document = platform::json::Parse(text, &parseError);
    auto fail = [&](std::string reason) -> std::optional<std::vector<AssetPathInfo>> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    if (!document) return fail(parseError);
    if (!document->is_array()) return fail("a path table is a JSON array of rows");
    std::vector<AssetPathInfo> rows;
    rows.reserve(document->size());
    for (std::size_t i = 0; i < document->size(); ++i) {
        AssetPathInfo row;
        if (!FromJson((*document)[i], row)) {
            return fail("row " + std::to_string(i) + " is not an object with a number \"Id\" and a text \"path\"");
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::unordered_map<std::int32_t, std::string> BuildAssetPathMap(const std::vector<AssetPathInfo>& rows,
                                                                std::string_view tableName) {
    std::unordered_map<std::int32_t, std::string> map;
    map.reserve(rows.size());
    for (const AssetPathInfo& row : rows) {
        auto [it, added] = map.try_emplace(row.Id, row.path);
        if (!added) {
            platform::Log::Error("path table " + std::string(tableName) + ": id " + std::to_string(row.Id) +
                                 " appears again; keeping \"" + it->second + "\"");
        }
    }
    return map;
}

std::unordered_map<std::int32_t, std::string> ParseAssetPathTable(std::string_view text, std::string_view tableName) {
    std::string error;
    std::optional<std::vector<AssetPathInfo>> rows = ParseAssetPathRows(text, &error);
    if (!rows) {
        platform::Log::Error("path table " + std::string(tableName) + " unreadable: " + error);
        return {};
    }
    return BuildAssetPathMap(*rows, tableName);
}
