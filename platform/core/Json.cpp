// JSON text in and out under the stored conventions; no serializer exception reaches the game.
#include "platform/core/Json.h"

#include <algorithm>

#include <charconv>

namespace platform::json {
namespace {

// Whether the arrays and objects of `text` nest at most `limit` deep; brackets inside strings do not count.
bool NestingWithin(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

}  // namespace

std::string Dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string DumpShort(const Json& value, std::size_t limit) {
    if (value.is_array()) return value.empty() ? "an empty array" : "an array";
    if (value.is_object()) return value.empty() ? "an empty object" : "an object";
    if (value.is_string() && value.get_ref<const std::string&>().size() > limit) {
        std::string text = Dump(Json(value.get_ref<const std::string&>().substr(0, limit)));
        text.insert(text.size() - 1, "...");
        return text;
    }
    return Dump(value);
}

std::string MemberTypeProblem(std::string_view name, std::string_view expected, const Json& value) {
    std::string text = "\"";
    text += name;
    text += "\" must be ";
    text += expected;
    text += ", not ";
    text += DumpShort(value);
    return text;
}

std::optional<Json> Parse(std::string_view text, std::string* error) {
    // Checked before parsing: copying, printing and comparing a value recurse once per level, so a deep enough
    // text would overflow the stack long after it parsed.
    if (!NestingWithin(text, kMaxNesting)) {
        if (error) *error = "arrays and objects nested deeper than " + std::to_string(kMaxNesting) + " levels";
        return std::nullopt;
    }
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        if (error) *error = e.what();
    } catch (const std::exception& e) {  // allocation failure on a huge text
        if (error) *error = e.what();
    }
    return std::nullopt;
}

std::vector<std::string> DuplicateKeys(std::string_view text) {
    std::vector<std::string> duplicates;
    if (!NestingWithin(text, kMaxNesting)) return duplicates;
    // Per open object: its path and the names seen so far; an array stands as an unnamed level.
    struct Level {
        std::string path;
        std::vector<std::string> names;
        bool object = false;
    };
    std::vector<Level> levels;
    std::string pendingKey;
    auto childPath = [&]() {
        std::string path = levels.empty() ? std::string() : levels.back().path;
        if (!levels.empty() && levels.back().object) {
            if (!path.empty()) path += '.';
            path += pendingKey;
        }
        return path;
    };
    Json::parser_callback_t callback = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start: levels.push_back({childPath(), {}, true}); break;
            case Json::parse_event_t::array_start: levels.push_back({childPath(), {}, false}); break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                if (!levels.empty()) levels.pop_back();
                break;
            case Json::parse_event_t::key: {
                pendingKey = parsed.is_string() ? parsed.get<std::string>() : std::string();
                if (levels.empty()) break;
                auto& names = levels.back().names;
                if (std::find(names.begin(), names.end(), pendingKey) == names.end()) {
                    names.push_back(pendingKey);
                    break;
                }
                std::string path = levels.back().path;
                if (!path.empty()) path += '.';
                path += pendingKey;
                if (std::find(duplicates.begin(), duplicates.end(), path) == duplicates.end())
                    duplicates.push_back(std::move(path));
                break;
            }
            case Json::parse_event_t::value: break;
        }
        return true;
    };
    try {
        const Json parsed = Json::parse(text, callback);
        (void)parsed;
    } catch (const std::exception&) {
        duplicates.clear();
    }
    return duplicates;
}

const Json* Find(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key() == key) return &*it;
    return nullptr;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

const Json* FindIgnoringCase(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const Json* found = nullptr;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (SameNameIgnoringCase(it.key(), key)) found = &*it;
    return found;
}

std::optional<std::int64_t> ParseIntegerKey(std::string_view key) {
    if (key.empty() || key.front() == '+') return std::nullopt;
    std::int64_t number = 0;
    const char* end = key.data() + key.size();
    const auto [ptr, ec] = std::from_chars(key.data(), end, number);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return number;
}

}  // namespace platform::json
