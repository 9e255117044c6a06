// Path tables: JSON arrays of {"Id": number, "path": text} rows that map effect and sound ids to resource paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Json.h"

struct AssetPathInfo {
    std::int32_t Id = 0;
    std::string path;

    bool operator==(const AssetPathInfo&) const = default;
};

// A row is an object; a missing member keeps its default, a member of the wrong type rejects the row.
bool FromJson(const platform::Json& value, AssetPathInfo& out);

// The rows of a path table text in file order; nullopt, with the reason in `error`, when the text is not
// a JSON array of rows.
std::optional<std::vector<AssetPathInfo>> ParseAssetPathRows(std::string_view text, std::string* error = nullptr);

// id -> path, rows taken in file order. An id must occur once; a repeat keeps the first path and is
// reported at error level, naming `tableName`.
std::unordered_map<std::int32_t, std::string> BuildAssetPathMap(const std::vector<AssetPathInfo>& rows,
                                                                std::string_view tableName);

// Both steps; a table that cannot be read is reported at error level and gives an empty map.
std::unordered_map<std::int32_t, std::string> ParseAssetPathTable(std::string_view text, std::string_view tableName);
