// The player's record to and from its stored JSON.
#include "data/PlayerData.h"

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

std::string ToJsonText(const PlayerData& data) { return platform::json::Dump(ToJson(data)); }

bool FromJson(const platform::Json& value, PlayerData& out) {
    if (!value.is_object()) return false;
    using platform::json::Read;
    Read(value, "gameState", out.gameState);
    Read(value, "isSound_BGM", out.isSound_BGM);
    Read(value, "isSound_Effect", out.isSound_Effect);
    Read(value, "isSound", out.isSound);
    Read(value, "isVibrate", out.isVibrate);
    Read(value, "defaultLanguage", out.defaultLanguage);
    if (const platform::Json* currencies = platform::json::Find(value, "currencyDic"))
        platform::json::ReadEnumKeyMap(*currencies, out.currencyDic, kCurrencyTypeNames);
    return true;
}

std::optional<PlayerData> PlayerDataFromJsonText(std::string_view text, std::string* error) {
    const auto parsed = platform::json::Parse(text, error);
    if (!parsed) return std::nullopt;
    PlayerData data;
    if (!FromJson(*parsed, data)) {
        if (error) *error = "not a JSON object";
        return std::nullopt;
    }
    return data;
}
