// Fuzz target: the saved player record, as the game reads it back (plain, or deciphered first). A record that
// loads must save and load again as itself, and hold only sound amounts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/Extension.h"
#include "data/PlayerData.h"
#include "fuzz/FuzzSupport.h"

namespace {

void CheckSaveRecord(std::string_view text) {
    std::string error;
    std::vector<std::string> problems;
    const auto record = PlayerDataFromJsonText(text, &error, &problems);
    if (!record) return;
    for (const auto& [currency, amount] : record->currencyDic) fuzz::Require(amount >= 0, "a loaded currency is negative");
    const std::string saved = ToJsonText(*record);
    std::vector<std::string> again;
    const auto back = PlayerDataFromJsonText(saved, nullptr, &again);
    fuzz::Require(back.has_value(), "a saved record does not load");
    fuzz::Require(again.empty(), "a saved record needs mending when loaded");
    fuzz::Require(ToJsonText(*back) == saved, "a saved record loads as another record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Game game;
    const std::string_view text = fuzz::Text(data, size);
    CheckSaveRecord(text);
    // The enciphered form: whatever deciphers with the shipped pass text goes through the same parser.
    const std::string plain = Extension::DecryptString(text, "QuillMop");
    if (!plain.empty()) CheckSaveRecord(plain);
    return 0;
}
