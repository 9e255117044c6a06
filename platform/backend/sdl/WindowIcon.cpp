#include "platform/backend/sdl/WindowIcon.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

namespace {

struct IconColour {
    float r, g, b, a;
};

IconColour IconOver(IconColour below, IconColour above) {
    const float a = above.a + below.a * (1 - above.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](float top, float bottom) { return (top * above.a + bottom * below.a * (1 - above.a)) / a; };
    return {mix(above.r, below.r), mix(above.g, below.g), mix(above.b, below.b), a};
}

// The colour at a point of the unit square (0,0 top left), without antialiasing.
IconColour IconSample(float x, float y) {
    IconColour colour{0, 0, 0, 0};
    const float dx = x - 0.5f, dy = y - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    if (r <= 0.48f) {
        // The badge: amber, lighter towards the upper left, with a darker rim.
        const float light = std::clamp(1.0f - std::sqrt((x - 0.35f) * (x - 0.35f) + (y - 0.3f) * (y - 0.3f)) * 1.3f, 0.0f, 1.0f);
        colour = {0.80f + 0.18f * light, 0.42f + 0.30f * light, 0.12f + 0.14f * light, 1};
        if (r > 0.44f) colour = {0.55f, 0.22f, 0.08f, 1};
    }
    // The glass: a bowl (the lower half of an ellipse under a rim), a stem and a foot.
    const IconColour glass{0.98f, 0.95f, 0.88f, 1};
    const IconColour wine{0.55f, 0.04f, 0.12f, 1};
    const float bowlTop = 0.22f, bowlCentreY = 0.34f, bowlHalfWidth = 0.17f, bowlDepth = 0.22f;
    if (y >= bowlTop && y <= bowlCentreY + bowlDepth) {
        const float ny = y <= bowlCentreY ? 0.0f : (y - bowlCentreY) / bowlDepth;
        const float halfWidth = bowlHalfWidth * std::sqrt(std::max(0.0f, 1 - ny * ny));
        const float inner = halfWidth - 0.025f;
        if (std::abs(dx) <= halfWidth) {
            colour = IconOver(colour, glass);
            if (std::abs(dx) <= inner && y >= 0.36f && y <= bowlCentreY + bowlDepth - 0.025f) colour = IconOver(colour, wine);
        }
    }
    if (std::abs(dx) <= 0.022f && y >= bowlCentreY + bowlDepth - 0.01f && y <= 0.76f) colour = IconOver(colour, glass);
    if (y >= 0.75f && y <= 0.79f) {
        const float foot = 0.12f - (y - 0.75f) * 0.5f;
        if (std::abs(dx) <= foot + 0.02f) colour = IconOver(colour, glass);
    }
    return colour;
}

}  // namespace

Picture DrawIcon(int size) {
    Picture picture;
    picture.width = size;
    picture.height = size;
    picture.rgba.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    constexpr int kSamples = 4;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) / static_cast<float>(size);
                    const float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / static_cast<float>(size);
                    const IconColour c = IconSample(x, y);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            const std::size_t at = (static_cast<std::size_t>(py) * static_cast<std::size_t>(size) + static_cast<std::size_t>(px)) * 4;
            auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
            picture.rgba[at + 0] = byte(a > 0 ? r / a : 0);
            picture.rgba[at + 1] = byte(a > 0 ? g / a : 0);
            picture.rgba[at + 2] = byte(a > 0 ? b / a : 0);
            picture.rgba[at + 3] = byte(a / (kSamples * kSamples));
        }
    }
    return picture;
}

}  // namespace platform::sdl
