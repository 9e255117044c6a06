// The player's record to and from its stored JSON.
#include "data/PlayerData.h"

#include <charconv>
#include <iterator>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {

constexpr std::int64_t kMaxCurrency = std::numeric_limits<std::int32_t>::max();

std::int32_t Clamp(std::int64_t value) {
    return static_cast<std::int32_t>(value < 0 ? 0 : (value > kMaxCurrency ? kMaxCurrency : value));
}

std::int32_t Clamp(double value) {
    if (!std::isfinite(value)) return 0;
    const double whole = std::trunc(value);
    if (whole <= 0) return 0;
    if (whole >= static_cast<double>(kMaxCurrency)) return static_cast<std::int32_t>(kMaxCurrency);
    return static_cast<std::int32_t>(whole);
}

// A decimal number written as text ("995750", "-3", "12.5"); its whole part, clamped. Anything else (words,
// "NaN", exponents) says no amount at all.
std::optional<std::int32_t> WholeOfDecimalText(std::string_view text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    const std::size_t digitsBegin = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    const std::size_t digitsEnd = i;
    if (digitsEnd == digitsBegin) return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    }
    if (i != text.size()) return std::nullopt;
    if (negative) return 0;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data() + digitsBegin, text.data() + digitsEnd, value);
    (void)end;
    if (ec == std::errc::result_out_of_range) return static_cast<std::int32_t>(kMaxCurrency);
    return Clamp(value);
}

// The sound amount of one stored currency value; false when the stored value was not already one.
bool ReadCurrency(const platform::Json& item, std::int32_t& out) {
    if (item.is_number_unsigned()) {
        const auto v = item.get<std::uint64_t>();
        out = v > static_cast<std::uint64_t>(kMaxCurrency) ? static_cast<std::int32_t>(kMaxCurrency)
                                                           : static_cast<std::int32_t>(v);
        return v <= static_cast<std::uint64_t>(kMaxCurrency);
    }
    if (item.is_number_integer()) {
        const auto v = item.get<std::int64_t>();
        out = Clamp(v);
        return v == out;
    }
    if (item.is_number_float()) {
        out = Clamp(item.get<double>());
        return false;
    }
    if (item.is_string()) {
        out = WholeOfDecimalText(item.get_ref<const std::string&>()).value_or(0);
        return false;
    }
    out = 0;
    return false;
}

void ReadCurrencies(const platform::Json& value, std::map<CurrencyType, std::int32_t>& out,
                    std::vector<std::string>* problems) {
    auto report = [problems](std::string problem) {
        if (problems) problems->push_back(std::move(problem));
    };
    if (!value.is_object()) {
        std::string problem = "currencyDic is ";
        problem += platform::json::Dump(value);
        problem += ", not an object; currencies left at 0";
        report(std::move(problem));
        return;
    }
    for (const auto& [name, item] : value.items()) {
        const std::optional<CurrencyType> key = platform::json::EnumFromName<CurrencyType>(name, kCurrencyTypeNames);
        if (!key) {
            std::string problem = "currencyDic has \"";
            problem += name;
            problem += "\", not a currency name; dropped";
            report(std::move(problem));
            continue;
        }
        std::int32_t amount = 0;
        if (!ReadCurrency(item, amount)) {
            std::string problem = "currency ";
            problem += name;
            problem += " is ";
            problem += platform::json::Dump(item);
            problem += ", not a whole number in 0..2147483647; loaded as ";
            problem += std::to_string(amount);
            report(std::move(problem));
        }
        out[*key] = amount;
    }
}

}  // namespace

const char* EnumName(CurrencyType type) {
    const char* name = platform::json::EnumName(type, kCurrencyTypeNames);
    return name ? name : "";
}

platform::Json ToJson(const PlayerData& data) {
    platform::Json object = platform::Json::object();
    object["gameState"] = static_cast<std::int32_t>(data.gameState);
    object["isSound_BGM"] = data.isSound_BGM;
    object["isSound_Effect"] = data.isSound_Effect;
    object["isSound"] = data.isSound;
    object["isVibrate"] = data.isVibrate;
    object["defaultLanguage"] = static_cast<std::int32_t>(data.defaultLanguage);
    object["currencyDic"] = platform::json::EnumKeyMap(data.currencyDic, kCurrencyTypeNames);
    return object;
}

std::string ToJsonText(const PlayerData& data) {
    std::string text;
    AppendJsonText(text, data);
    return text;
}

namespace {

template <typename Int>
void PlayerDataAppendInt(std::string& out, Int value) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    out.append(digits, end);
}

void PlayerDataAppendBool(std::string& out, const char* member, bool value) {
    out += member;
    out += value ? "true" : "false";
}

}  // namespace

// As the JSON printer writes ToJson(data): members in that order, no spaces. Currency names are plain words.
void AppendJsonText(std::string& out, const PlayerData& data) {
    out += "{\"gameState\":";
    PlayerDataAppendInt(out, static_cast<std::int32_t>(data.gameState));
    PlayerDataAppendBool(out, ",\"isSound_BGM\":", data.isSound_BGM);
    PlayerDataAppendBool(out, ",\"isSound_Effect\":", data.isSound_Effect);
    PlayerDataAppendBool(out, ",\"isSound\":", data.isSound);
    PlayerDataAppendBool(out, ",\"isVibrate\":", data.isVibrate);
    out += ",\"defaultLanguage\":";
    PlayerDataAppendInt(out, static_cast<std::int32_t>(data.defaultLanguage));
    out += ",\"currencyDic\":{";
    bool first = true;
    for (const auto& [type, amount] : data.currencyDic) {
        if (!first) out += ',';
        first = false;
        out += '"';
        if (const char* name = platform::json::EnumName(type, kCurrencyTypeNames)) out += name;
        else PlayerDataAppendInt(out, static_cast<std::underlying_type_t<CurrencyType>>(type));
        out += "\":";
        PlayerDataAppendInt(out, amount);
    }
    out += "}}";
}

bool FromJson(const platform::Json& value, PlayerData& out, std::vector<std::string>* problems) {
    if (!value.is_object()) return false;
    using platform::json::Read;
    Read(value, "gameState", out.gameState);
    Read(value, "isSound_BGM", out.isSound_BGM);
    Read(value, "isSound_Effect", out.isSound_Effect);
    Read(value, "isSound", out.isSound);
    Read(value, "isVibrate", out.isVibrate);
    Read(value, "defaultLanguage", out.defaultLanguage);
    if (const platform::Json* currencies = platform::json::Find(value, "currencyDic"))
        ReadCurrencies(*currencies, out.currencyDic, problems);
    return true;
}

std::optional<PlayerData> PlayerDataFromJsonText(std::string_view text, std::string* error,
                                                 std::vector<std::string>* problems) {
    const auto parsed = platform::json::Parse(text, error);
    if (!parsed) return std::nullopt;
    PlayerData data;
    if (!FromJson(*parsed, data, problems)) {
        if (error) *error = "not a JSON object";
        return std::nullopt;
    }
    // The reader keeps the last of repeated members; which one the writer meant cannot be known, so it is said.
    if (problems) {
        for (const std::string& key : platform::json::DuplicateKeys(text))
            problems->push_back("member " + key + " appears more than once; the last one is loaded");
    }
    return data;
}
