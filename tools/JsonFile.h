// Writing generated JSON the way the generators commit it: indented object trees, with the values a generator
// chooses kept on one line, and a file written whole or an error on stderr.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace tooljson {

using Json = nlohmann::ordered_json;

// `oneLine` says which values stay on one line; the others open, one member per line, two spaces deeper.
inline void PrintIndented(std::string& out, const Json& value, int indent,
                          const std::function<bool(const Json&)>& oneLine) {
    if (oneLine(value)) {
        out += value.dump();
        return;
    }
    const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
    const bool isObject = value.is_object();
    out += isObject ? "{\n" : "[\n";
    bool first = true;
    for (const auto& [key, member] : value.items()) {
        if (!first) out += ",\n";
        first = false;
        out += pad;
        if (isObject) {
            out += Json(key).dump();
            out += ": ";
        }
        PrintIndented(out, member, indent + 2, oneLine);
    }
    out += '\n';
    out += std::string(static_cast<std::size_t>(indent), ' ');
    out += isObject ? '}' : ']';
}

// The printed JSON and a final newline into `file`, its folders made; false (and a line naming `tool`) on failure.
inline bool WriteFile(const char* tool, const std::filesystem::path& file, const Json& json,
                      const std::function<bool(const Json&)>& oneLine) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string text;
    PrintIndented(text, json, 0, oneLine);
    out << text << '\n';
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, file.string().c_str());
        return false;
    }
    return true;
}

}  // namespace tooljson
