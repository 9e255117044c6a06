// A kind of wine as the menu and the orders know it: its number and its price.
#pragma once

#include <algorithm>
#include <cstdint>

struct WineInfo {
    static constexpr std::int32_t kPricePerId = 10;

    WineInfo() = default;
    WineInfo(std::int32_t id, std::int32_t price) : id(id), price(price) {}
    // Wine `id` at its menu price, 10 x id; a stored id too large for that price (a damaged entry) is priced at
    // the most a price can be rather than overflowing.
    static WineInfo OfId(std::int32_t id) {
        const std::int64_t price = std::int64_t{kPricePerId} * id;
        return WineInfo(id, static_cast<std::int32_t>(std::clamp<std::int64_t>(price, INT32_MIN, INT32_MAX)));
    }

    bool operator==(const WineInfo&) const = default;

    std::int32_t id = 0;  // 1 to 3, also the 1-based index of the station that makes it; 0 = no wine
    std::int32_t price = 0;
};
