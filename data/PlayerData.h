// The player's record: currencies and switches, with its stored JSON form.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/LocalizationManager.h"
#include "framework/GameState.h"
#include "platform/core/Json.h"

enum class CurrencyType : std::int32_t { Free = 0, Gold = 1, Diamond = 2 };

inline constexpr std::pair<CurrencyType, const char*> kCurrencyTypeNames[] = {
    {CurrencyType::Free, "Free"}, {CurrencyType::Gold, "Gold"}, {CurrencyType::Diamond, "Diamond"}};

// Member name, for logs and the stored map; "" for a value outside the enumeration.
const char* EnumName(CurrencyType type);

struct CurrencyInfo {
    CurrencyType currencyType = CurrencyType::Free;
    std::int32_t count = 0;
};

// The stored form is these fields in this order; see ToJsonText.
struct PlayerData {
    GameState gameState = GameState::None;
    bool isSound_BGM = true;
    bool isSound_Effect = true;
    bool isSound = true;  // the master sound switch
    bool isVibrate = true;
    LanguageType defaultLanguage = LanguageType::Chinese;
    std::map<CurrencyType, std::int32_t> currencyDic{{CurrencyType::Gold, 0}, {CurrencyType::Diamond, 0}};
};

platform::Json ToJson(const PlayerData& data);
// Compact JSON, e.g. the fresh record:
// {"gameState":0,"isSound_BGM":true,"isSound_Effect":true,"isSound":true,"isVibrate":true,"defaultLanguage":0,
//  "currencyDic":{"Gold":0,"Diamond":0}}
std::string ToJsonText(const PlayerData& data);
// The same text written at the end of `out`, without building a JSON value: the record is saved every minute.
void AppendJsonText(std::string& out, const PlayerData& data);

// Members missing from `value` (or of the wrong type) keep what `out` holds; currencyDic entries are merged.
// A currency that is not a whole number in 0..INT32_MAX loads as the nearest sound amount (clamped; a float or
// decimal text as its whole part; anything else 0) and a member that is not a currency name is dropped; each
// such mend is described in `problems`. False when `value` is not an object.
[[nodiscard]] bool FromJson(const platform::Json& value, PlayerData& out, std::vector<std::string>* problems = nullptr);
// A fresh record overlaid with the text's members; nullopt when the text is not a JSON object.
[[nodiscard]] std::optional<PlayerData> PlayerDataFromJsonText(std::string_view text, std::string* error = nullptr,
                                                               std::vector<std::string>* problems = nullptr);
