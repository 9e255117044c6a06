// Fuzz target: the stored entries of the bar's parts (seats, wines, player, cashier, waiter upgrades). The first
// byte picks the entry, the rest is its stored text. Whatever loads must store and load again as itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/DataManager.h"
#include "fuzz/FuzzSupport.h"
#include "platform/io/KeyValueStore.h"
#include "service/WineSystem.h"

namespace {

constexpr const char* kStoredPartTags[] = {WineSystem::kWineSeatTag, WineSystem::kWineTag, WineSystem::kPlayerTag,
                                           WineSystem::kCashierTag, WineSystem::kWaiterTag};

// The five stored texts, in the order WineSystem saves them.
std::string StoredPartTexts(WineSystem& parts) {
    std::string texts = parts.seatPart().ToJsonText();
    texts += '\n';
    texts += parts.winePart().ToJsonText();
    texts += '\n';
    texts += parts.playerPart().ToJsonText();
    texts += '\n';
    texts += parts.cashierPart().ToJsonText();
    texts += '\n';
    texts += parts.waiterPart().ToJsonText();
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::Game game;
    DataManager::instance().OnInit();
    const char* tag = kStoredPartTags[data[0] % std::size(kStoredPartTags)];
    // An entry the store will not take is one the game can never meet.
    if (!platform::KeyValueStore::Shared().SetString(tag, fuzz::Text(data + 1, size - 1))) return 0;

    std::string first;
    {
        WineSystem parts({});
        first = StoredPartTexts(parts);
        parts.SaveData();
    }
    WineSystem again({});
    fuzz::Require(StoredPartTexts(again) == first, "stored parts load as other parts");
    return 0;
}
