// A colour of four 8-bit channels, as text colours are set in the scene and blended by the text effects.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color32&) const = default;

    // Each channel clamped to 0..1, times 255, rounded to the nearest whole value.
    static Color32 FromColor(platform::Color c);
    platform::Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    // Per channel, alpha included: a + (b - a) * t with t clamped to [0, 1], the fraction dropped.
    static Color32 Lerp(Color32 from, Color32 to, float t);
};
