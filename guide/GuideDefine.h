// The tutorial's step keys and step states.
#pragma once

#include <array>
#include <cstdint>

enum class GuideState : std::int32_t { Ready = 0, Underway = 1, Finish = 2 };

// Member name; "" for a value outside the enumeration.
const char* EnumName(GuideState state);

namespace GuideDefine {
inline constexpr const char* DrinkWine = "DrinkWine";
inline constexpr const char* CheckOut = "CheckOut";
inline constexpr const char* OrderWine = "OrderWine";
inline constexpr const char* SendWine = "SendWine";
inline constexpr const char* UnlockChair = "UnlockChair";
inline constexpr const char* GotWine = "GotWine";
inline constexpr const char* UpgradePlayer = "UpgradePlayer";
inline constexpr const char* UpgradeWorker = "UpgradeWorker";

// The order the steps are played in, which is the order they finish in.
inline constexpr std::array<const char*, 8> kPlayOrder = {DrinkWine,   CheckOut, OrderWine,     SendWine,
                                                          UnlockChair, GotWine,  UpgradePlayer, UpgradeWorker};

// The order of a new record, which StartGuide walks (not the declaration order above).
inline constexpr std::array<const char*, 8> kStepOrder = {DrinkWine,   OrderWine, SendWine,      CheckOut,
                                                          UnlockChair, GotWine,   UpgradePlayer, UpgradeWorker};
}  // namespace GuideDefine
