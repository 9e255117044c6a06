// JSON as the game stores it: ordered members, single-precision floats, lenient typed readers and map helpers.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

// Members keep insertion order, so a record prints its fields in declaration order. Floats are single precision
// and print in their shortest round-trip form (0.1f -> 0.1, 1.0f -> 1.0, 1/3f -> 0.33333334); from 1e6 upwards
// and below 1e-4 the printer switches to exponent form (1e+06, 1e-05), which reads back exactly all the same.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t,
                                  float>;

namespace json {

// The compact form every stored record uses: no whitespace at all, e.g. {"a":1,"b":[1,2]}. Non-ASCII text is
// written as raw UTF-8; invalid UTF-8 in a string is replaced by U+FFFD instead of failing. NaN and infinities
// print as null.
std::string Dump(const Json& value);

// A value for a message: numbers, booleans and null as Dump writes them, a string cut to `limit` characters (with
// "..." before the closing quote), an array or object only by its kind, so a message stays one short line.
std::string DumpShort(const Json& value, std::size_t limit = 60);

// The message for a member of the wrong type: "name" must be <expected>, not <the value, short>.
std::string MemberTypeProblem(std::string_view name, std::string_view expected, const Json& value);

// Deepest nesting of arrays and objects Parse takes; the game's files nest less than 20 levels.
inline constexpr std::size_t kMaxNesting = 256;

// Strict RFC 8259 parse of a whole text. Never throws: on failure returns nullopt and, if asked, the reason. A text
// nesting deeper than kMaxNesting is refused.
std::optional<Json> Parse(std::string_view text, std::string* error = nullptr);
// The member names that one object of `text` holds more than once, each once, as "outer.inner" paths (the parser
// keeps the last of them silently); empty for a text that does not parse.
std::vector<std::string> DuplicateKeys(std::string_view text);

// Names of an enumeration's members, for maps keyed by enumeration (written by member name).
template <typename E>
using EnumNames = std::span<const std::pair<E, const char*>>;

// The table may be any contiguous range of pairs (a C array, std::array, std::vector); E comes from the value.
template <typename E>
const char* EnumName(E value, std::type_identity_t<EnumNames<E>> names) {
    for (const auto& [member, name] : names)
        if (member == value) return name;
    return nullptr;
}

// Called with the enumeration spelled out: EnumFromName<CurrencyType>("Gold", names).
template <typename E>
std::optional<E> EnumFromName(std::string_view name, std::type_identity_t<EnumNames<E>> names) {
    for (const auto& [member, memberName] : names)
        if (name == memberName) return member;
    return std::nullopt;
}

// ---- Lenient conversion of one value. Each returns false and leaves `out` untouched when the value has another
// type or does not fit. Records of the game add their own `bool FromJson(const platform::Json&, T&)` beside the
// type; it is found by argument-dependent lookup, also for vectors and map values of that type.

inline bool FromJson(const Json& value, bool& out) {
    if (!value.is_boolean()) return false;
    out = value.get<bool>();
    return true;
}

inline bool FromJson(const Json& value, std::string& out) {
    if (!value.is_string()) return false;
    out = value.get_ref<const std::string&>();
    return true;
}

template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
bool FromJson(const Json& value, T& out) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(v);
        return true;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (!std::in_range<T>(v)) return false;
        out = static_cast<T>(v);
        return true;
    }
    return false;
}

// Integers are accepted for floats: 1 and 1.0 mean the same number.
template <typename T>
    requires std::is_floating_point_v<T>
bool FromJson(const Json& value, T& out) {
    if (!value.is_number()) return false;
    out = value.get<T>();
    return true;
}

// Enumerations are stored as their integer value; any integer of the underlying type is taken as is.
template <typename E>
    requires std::is_enum_v<E>
bool FromJson(const Json& value, E& out) {
    std::underlying_type_t<E> raw{};
    if (!FromJson(value, raw)) return false;
    out = static_cast<E>(raw);
    return true;
}

// All or nothing: one element of the wrong type leaves the whole vector unchanged.
template <typename T>
bool FromJson(const Json& value, std::vector<T>& out) {
    if (!value.is_array()) return false;
    std::vector<T> items;
    items.reserve(value.size());
    for (const Json& element : value) {
        T item{};
        if (!FromJson(element, item)) return false;
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
}

// The member `key` of `object`, or null when `object` is not an object or has no such member.
const Json* Find(const Json& object, std::string_view key);

// Whether two names are the same but for the case of ASCII letters: the shipped tables' members match that way.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);
// The member of `object` named `key` but for case, or null; of several, the last (as reading members in order
// would keep).
const Json* FindIgnoringCase(const Json& object, std::string_view key);

// Reads member `key` of `object` into `out`. Returns false, leaving `out` as it was, when the member is missing or
// of the wrong type; so a record's defaults survive an older or damaged text.
template <typename T>
bool Read(const Json& object, std::string_view key, T& out) {
    const Json* member = Find(object, key);
    if (!member) return false;
    T value = out;
    if (!FromJson(*member, value)) return false;
    out = std::move(value);
    return true;
}

// ---- Maps. Keys of a stored map are strings: integers in decimal, enumerations by member name.

// Parses a whole decimal integer key ("12", "-3"); nullopt for anything else.
std::optional<std::int64_t> ParseIntegerKey(std::string_view key);

// `entries` is any range of (integer, value) pairs, e.g. a std::map<int, V>; members follow its order.
template <typename Range>
Json IntKeyMap(const Range& entries) {
    Json object = Json::object();
    for (const auto& [key, value] : entries) object[std::to_string(key)] = value;
    return object;
}

// Members follow the order of `entries`; a value without a name in `names` is written in decimal.
template <typename Range, typename E = std::remove_cvref_t<decltype(std::begin(std::declval<const Range&>())->first)>>
Json EnumKeyMap(const Range& entries, std::type_identity_t<EnumNames<E>> names) {
    Json object = Json::object();
    for (const auto& [key, value] : entries) {
        const char* name = EnumName<E>(key, names);
        object[name ? std::string(name) : std::to_string(static_cast<std::underlying_type_t<E>>(key))] = value;
    }
    return object;
}

// Merges the members of `value` into `out`: every member with a decimal key and a value of the right type
// overwrites or adds its entry, the others are skipped; entries of `out` that `value` lacks stay. False when
// `value` is not an object.
template <typename Map>
bool ReadIntKeyMap(const Json& value, Map& out) {
    using Key = typename Map::key_type;
    if (!value.is_object()) return false;
    for (const auto& [name, item] : value.items()) {
        const auto number = ParseIntegerKey(name);
        if (!number || !std::in_range<Key>(*number)) continue;
        typename Map::mapped_type mapped{};
        if (!FromJson(item, mapped)) continue;
        out[static_cast<Key>(*number)] = std::move(mapped);
    }
    return true;
}

// As ReadIntKeyMap, with keys given by member name; unknown names are skipped, decimal keys are taken as values.
template <typename Map, typename E = typename Map::key_type>
bool ReadEnumKeyMap(const Json& value, Map& out, std::type_identity_t<EnumNames<E>> names) {
    if (!value.is_object()) return false;
    for (const auto& [name, item] : value.items()) {
        std::optional<E> key = EnumFromName<E>(name, names);
        if (!key) {
            const auto number = ParseIntegerKey(name);
            if (!number || !std::in_range<std::underlying_type_t<E>>(*number)) continue;
            key = static_cast<E>(*number);
        }
        typename Map::mapped_type mapped{};
        if (!FromJson(item, mapped)) continue;
        out[*key] = std::move(mapped);
    }
    return true;
}

}  // namespace json
}  // namespace platform
