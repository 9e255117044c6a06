// How much the renderer spends on a frame: the level (low, medium, high), what each level draws, and how the level
// is chosen (the command line over the stored setting over the automatic choice, which follows the GL renderer: a
// software rasteriser cannot afford the full shadows and lighting at 60 frames a second).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class RenderQuality : std::uint8_t { Low, Medium, High };

// What the player (or --quality) asks for: a level, or the automatic choice.
enum class QualityChoice : std::uint8_t { Auto, Low, Medium, High };

enum class ShadowKind : std::uint8_t {
    Blobs,  // a soft dark patch on the floor under each character, cast the light's way
    Map,    // a shadow map of every caster, from the key light
};

// What a level draws. The interface is always drawn at the framebuffer's full size.
struct QualityProfile {
    ShadowKind shadows = ShadowKind::Map;
    int shadowMapSize = 1024;  // texels a side
    int shadowTaps = 9;        // filtered comparisons per shaded pixel: 9 (3 x 3), 4 (2 x 2) or 1
    int shadowEvery = 1;       // the map is drawn again every this many frames
    bool cullCasters = false;  // casters drawn front faces only (thin pads then cast from one side only)
    bool cheapLighting = false;  // lit per vertex, no pow(): the same light, sheen and corners, at a fraction
    bool plainPowers = false;    // lit per pixel, the sheen's and the corners' powers as plain products
    bool bilinearInterface = false;  // the interface's pictures read from their nearest mipmap, not two
    // The 3D scene's share of the framebuffer's width and height, upscaled: at most sceneScale, less on a large
    // framebuffer so the scene stays within scenePixels (0: any), but never below sceneMinScale.
    float sceneScale = 1;
    float sceneMinScale = 1;
    int scenePixels = 0;
};

// "low", "medium", "high".
const char* QualityName(RenderQuality quality);
// "auto", "low", "medium", "high".
const char* QualityChoiceName(QualityChoice choice);
// The choice a name stands for (exactly the names above), or nothing.
std::optional<QualityChoice> ParseQualityChoice(std::string_view text);

const QualityProfile& ProfileOf(RenderQuality quality);

// The share of a width x height framebuffer's sides the profile draws its scene at (1: the full size).
float SceneScaleFor(const QualityProfile& profile, int width, int height);

// Whether GL_RENDERER names a software rasteriser (Mesa's llvmpipe, softpipe, swrast), case aside.
bool IsSoftwareRenderer(std::string_view renderer);

struct QualityDecision {
    RenderQuality quality = RenderQuality::High;
    // Why, for the log: "--quality medium", "chosen in the settings", "software renderer llvmpipe", ...
    std::string reason;
};

// The level of a run: the command line's choice wins, then the stored one; "auto" (or neither) follows the
// renderer: low on a software one, high otherwise.
QualityDecision DecideQuality(std::optional<QualityChoice> commandLine, std::optional<QualityChoice> stored,
                              std::string_view renderer);

// "Quality: low (software renderer llvmpipe)".
std::string QualityLogLine(const QualityDecision& decision);

}  // namespace platform
