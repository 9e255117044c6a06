// The levels' names, what each draws, and the choice of a run's level.
#include "platform/render/RenderQuality.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform {

namespace {

// The frame bench's measure on llvmpipe sets these: low holds 60 frames a second on two threads at 540 x 960,
// medium keeps real (cheaper) shadows, high is the full picture. Low's scene is cheap enough per pixel that
// stretching a smaller one pays only on a large frame: up to 540 x 960 it is drawn whole, above that it keeps
// that many pixels, down to half the frame's sides.
constexpr QualityProfile kLowProfile{.shadows = ShadowKind::Blobs,
                                     .shadowMapSize = 0,
                                     .shadowTaps = 0,
                                     .shadowEvery = 1,
                                     .cullCasters = true,
                                     .cheapLighting = true,
                                     .plainPowers = true,
                                     .bilinearInterface = true,
                                     .sceneScale = 1,
                                     .sceneMinScale = 0.5f,
                                     .scenePixels = 540 * 960};
constexpr QualityProfile kMediumProfile{.shadows = ShadowKind::Map,
                                        .shadowMapSize = 512,
                                        .shadowTaps = 4,
                                        .shadowEvery = 3,
                                        .cullCasters = true,
                                        .cheapLighting = false,
                                        .plainPowers = true,
                                        .sceneScale = 1,
                                        .sceneMinScale = 0.5f,
                                        .scenePixels = 540 * 960};
constexpr QualityProfile kHighProfile{};

bool ContainsWord(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) return false;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < word.size() && same; ++k) {
            same = std::tolower(static_cast<unsigned char>(text[i + k])) == word[k];
        }
        if (same) return true;
    }
    return false;
}

RenderQuality LevelOf(QualityChoice choice) {
    switch (choice) {
        case QualityChoice::Low: return RenderQuality::Low;
        case QualityChoice::Medium: return RenderQuality::Medium;
        default: return RenderQuality::High;
    }
}

// The renderer's own name, up to its details in brackets: "llvmpipe" of "llvmpipe (LLVM 15.0.6, 256 bits)".
std::string_view RendererName(std::string_view renderer) {
    const std::size_t bracket = renderer.find(" (");
    std::string_view name = bracket == std::string_view::npos ? renderer : renderer.substr(0, bracket);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

QualityDecision Automatic(std::string_view renderer) {
    const std::string_view name = RendererName(renderer);
    if (IsSoftwareRenderer(renderer)) return {RenderQuality::Low, "software renderer " + std::string(name)};
    if (name.empty()) return {RenderQuality::High, "renderer unknown"};
    return {RenderQuality::High, "renderer " + std::string(name)};
}

}  // namespace

const char* QualityName(RenderQuality quality) {
    switch (quality) {
        case RenderQuality::Low: return "low";
        case RenderQuality::Medium: return "medium";
        case RenderQuality::High: return "high";
    }
    return "high";
}

const char* QualityChoiceName(QualityChoice choice) {
    switch (choice) {
        case QualityChoice::Auto: return "auto";
        case QualityChoice::Low: return "low";
        case QualityChoice::Medium: return "medium";
        case QualityChoice::High: return "high";
    }
    return "auto";
}

std::optional<QualityChoice> ParseQualityChoice(std::string_view text) {
    for (QualityChoice choice : {QualityChoice::Auto, QualityChoice::Low, QualityChoice::Medium, QualityChoice::High}) {
        if (text == QualityChoiceName(choice)) return choice;
    }
    return std::nullopt;
}

const QualityProfile& ProfileOf(RenderQuality quality) {
    switch (quality) {
        case RenderQuality::Low: return kLowProfile;
        case RenderQuality::Medium: return kMediumProfile;
        case RenderQuality::High: return kHighProfile;
    }
    return kHighProfile;
}

float SceneScaleFor(const QualityProfile& profile, int width, int height) {
    float scale = profile.sceneScale;
    const double pixels = static_cast<double>(std::max(width, 1)) * static_cast<double>(std::max(height, 1));
    if (profile.scenePixels > 0 && pixels * scale * scale > profile.scenePixels) {
        scale = static_cast<float>(std::sqrt(profile.scenePixels / pixels));
    }
    return std::clamp(scale, std::min(profile.sceneMinScale, profile.sceneScale), 1.0f);
}

bool IsSoftwareRenderer(std::string_view renderer) {
    // Mesa's classic software driver names itself "Software Rasterizer".
    for (std::string_view word : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (ContainsWord(renderer, word)) return true;
    }
    return false;
}

QualityDecision DecideQuality(std::optional<QualityChoice> commandLine, std::optional<QualityChoice> stored,
                              std::string_view renderer) {
    if (commandLine) {
        if (*commandLine != QualityChoice::Auto) {
            return {LevelOf(*commandLine), std::string("--quality ") + QualityChoiceName(*commandLine)};
        }
        QualityDecision automatic = Automatic(renderer);
        automatic.reason = "--quality auto: " + automatic.reason;
        return automatic;
    }
    if (stored && *stored != QualityChoice::Auto) {
        return {LevelOf(*stored), "chosen in the settings"};
    }
    return Automatic(renderer);
}

std::string QualityLogLine(const QualityDecision& decision) {
    std::string line = "Quality: ";
    line += QualityName(decision.quality);
    line += " (";
    line += decision.reason;
    line += ')';
    return line;
}

}  // namespace platform
