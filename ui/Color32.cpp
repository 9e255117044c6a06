// Colour conversions and the truncating blend of 8-bit channels.
#include "ui/Color32.h"

#include <cmath>

namespace {

// NaN counts as 0, so a broken colour never reaches the casts below.
float Fraction(float v) { return std::isnan(v) ? 0.0f : platform::math::Clamp01(v); }

std::uint8_t RoundedChannel(float channel) {
    return static_cast<std::uint8_t>(std::lround(Fraction(channel) * 255.0f));
}

// Both ends are whole channels and t lies in [0, 1], so the result stays within 0..255.
std::uint8_t BlendChannel(std::uint8_t from, std::uint8_t to, float t) {
    return static_cast<std::uint8_t>(static_cast<float>(from) + static_cast<float>(to - from) * t);
}

}  // namespace

Color32 Color32::FromColor(platform::Color c) {
    return {RoundedChannel(c.r), RoundedChannel(c.g), RoundedChannel(c.b), RoundedChannel(c.a)};
}

Color32 Color32::Lerp(Color32 from, Color32 to, float t) {
    t = Fraction(t);
    return {BlendChannel(from.r, to.r, t), BlendChannel(from.g, to.g, t), BlendChannel(from.b, to.b, t),
            BlendChannel(from.a, to.a, t)};
}
