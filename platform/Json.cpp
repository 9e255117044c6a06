// JSON text in and out under the stored conventions; no serializer exception reaches the game.
#include "platform/Json.h"

#include <charconv>

namespace platform::json {

std::string Dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> Parse(std::string_view text, std::string* error) {
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        if (error) *error = e.what();
    } catch (const std::exception& e) {  // allocation failure on a huge text
        if (error) *error = e.what();
    }
    return std::nullopt;
}

const Json* Find(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key() == key) return &*it;
    return nullptr;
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
