// The quality levels: their names, the automatic choice from the GL renderer's name, the order in which the command
// line, the stored setting and the automatic choice win, the log line, and the scene's scale per level and frame.
#include "platform/render/RenderQuality.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::QualityChoice;
using platform::RenderQuality;

TEST(RenderQualityNames, EveryChoiceParsesFromItsOwnNameAndNothingElseDoes) {
    for (QualityChoice choice : {QualityChoice::Auto, QualityChoice::Low, QualityChoice::Medium, QualityChoice::High}) {
        EXPECT_EQ(platform::ParseQualityChoice(platform::QualityChoiceName(choice)), choice)
            << platform::QualityChoiceName(choice);
    }
    for (const char* bad : {"", "Low", "HIGH", " low", "low ", "med", "ultra", "0", "automatic"}) {
        EXPECT_EQ(platform::ParseQualityChoice(bad), std::nullopt) << "'" << bad << "'";
    }
    EXPECT_STREQ(platform::QualityName(RenderQuality::Low), "low");
    EXPECT_STREQ(platform::QualityName(RenderQuality::Medium), "medium");
    EXPECT_STREQ(platform::QualityName(RenderQuality::High), "high");
}

struct RendererCase {
    const char* renderer;
    RenderQuality quality;
    const char* reason;
};

TEST(RenderQualityAuto, ASoftwareRendererGetsLowAnyOtherHigh) {
    const std::vector<RendererCase> cases = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", RenderQuality::Low, "software renderer llvmpipe"},
        {"llvmpipe (LLVM 11.0.1, 128 bits)", RenderQuality::Low, "software renderer llvmpipe"},
        {"softpipe", RenderQuality::Low, "software renderer softpipe"},
        {"Mesa X11 swrast", RenderQuality::Low, "software renderer Mesa X11 swrast"},
        {"LLVMPIPE (LLVM 16)", RenderQuality::Low, "software renderer LLVMPIPE"},
        {"Software Rasterizer", RenderQuality::Low, "software renderer Software Rasterizer"},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", RenderQuality::High, "renderer Mesa Intel(R) UHD Graphics 620"},
        // A GPU driver built on LLVM is not the software one.
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", RenderQuality::High,
         "renderer AMD Radeon RX 580 Series"},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", RenderQuality::High, "renderer NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2"},
        {"", RenderQuality::High, "renderer unknown"},
    };
    for (const RendererCase& c : cases) {
        const platform::QualityDecision decision = platform::DecideQuality(std::nullopt, std::nullopt, c.renderer);
        EXPECT_EQ(decision.quality, c.quality) << c.renderer;
        EXPECT_EQ(decision.reason, c.reason) << c.renderer;
        EXPECT_EQ(platform::IsSoftwareRenderer(c.renderer), c.quality == RenderQuality::Low) << c.renderer;
    }
}

struct PrecedenceCase {
    std::optional<QualityChoice> commandLine;
    std::optional<QualityChoice> stored;
    const char* renderer;
    RenderQuality quality;
    const char* reason;
};

TEST(RenderQualityDecision, TheCommandLineWinsThenTheStoredChoiceThenTheRenderer) {
    constexpr const char* kSoftware = "llvmpipe (LLVM 15.0.6, 256 bits)";
    constexpr const char* kGpu = "Mesa Intel(R) Xe Graphics (TGL GT2)";
    const std::vector<PrecedenceCase> cases = {
        {std::nullopt, std::nullopt, kSoftware, RenderQuality::Low, "software renderer llvmpipe"},
        {std::nullopt, std::nullopt, kGpu, RenderQuality::High, "renderer Mesa Intel(R) Xe Graphics"},
        {std::nullopt, QualityChoice::High, kSoftware, RenderQuality::High, "chosen in the settings"},
        {std::nullopt, QualityChoice::Medium, kGpu, RenderQuality::Medium, "chosen in the settings"},
        {std::nullopt, QualityChoice::Auto, kSoftware, RenderQuality::Low, "software renderer llvmpipe"},
        {QualityChoice::High, std::nullopt, kSoftware, RenderQuality::High, "--quality high"},
        {QualityChoice::Low, QualityChoice::High, kGpu, RenderQuality::Low, "--quality low"},
        {QualityChoice::Medium, QualityChoice::Low, kSoftware, RenderQuality::Medium, "--quality medium"},
        // "auto" on the command line sets a stored level aside too.
        {QualityChoice::Auto, QualityChoice::High, kSoftware, RenderQuality::Low, "--quality auto: software renderer llvmpipe"},
        {QualityChoice::Auto, QualityChoice::Low, kGpu, RenderQuality::High, "--quality auto: renderer Mesa Intel(R) Xe Graphics"},
    };
    for (const PrecedenceCase& c : cases) {
        const platform::QualityDecision decision = platform::DecideQuality(c.commandLine, c.stored, c.renderer);
        EXPECT_EQ(decision.quality, c.quality) << c.reason;
        EXPECT_EQ(decision.reason, c.reason);
    }
}

TEST(RenderQualityDecision, TheLogLineNamesTheLevelAndWhy) {
    EXPECT_EQ(platform::QualityLogLine({RenderQuality::Low, "software renderer llvmpipe"}),
              "Quality: low (software renderer llvmpipe)");
    EXPECT_EQ(platform::QualityLogLine({RenderQuality::High, "--quality high"}), "Quality: high (--quality high)");
}

struct ScaleCase {
    RenderQuality quality;
    int width, height;
    float scale;
};

TEST(RenderQualityProfiles, OnlyTheCheaperLevelsDrawTheSceneSmallerAndOnlyOnLargeFrames) {
    const std::vector<ScaleCase> cases = {
        {RenderQuality::Low, 540, 960, 1.0f},   {RenderQuality::Low, 270, 480, 1.0f},
        {RenderQuality::Low, 720, 1280, 0.75f}, {RenderQuality::Low, 1080, 1920, 0.5f},
        {RenderQuality::Low, 4320, 7680, 0.5f},  // never below half the sides
        {RenderQuality::Medium, 1080, 1920, 0.5f}, {RenderQuality::High, 1080, 1920, 1.0f},
        {RenderQuality::High, 4320, 7680, 1.0f},
    };
    for (const ScaleCase& c : cases) {
        EXPECT_NEAR(platform::SceneScaleFor(platform::ProfileOf(c.quality), c.width, c.height), c.scale, 1e-4)
            << platform::QualityName(c.quality) << " " << c.width << "x" << c.height;
    }
}

TEST(RenderQualityProfiles, EachLevelSpendsLessThanTheOneAbove) {
    const platform::QualityProfile& low = platform::ProfileOf(RenderQuality::Low);
    const platform::QualityProfile& medium = platform::ProfileOf(RenderQuality::Medium);
    const platform::QualityProfile& high = platform::ProfileOf(RenderQuality::High);
    EXPECT_EQ(low.shadows, platform::ShadowKind::Blobs);
    EXPECT_TRUE(low.cheapLighting);
    EXPECT_EQ(medium.shadows, platform::ShadowKind::Map);
    EXPECT_EQ(high.shadows, platform::ShadowKind::Map);
    EXPECT_LT(medium.shadowMapSize, high.shadowMapSize);
    EXPECT_LT(medium.shadowTaps, high.shadowTaps);
    EXPECT_GT(medium.shadowEvery, 1);
    EXPECT_EQ(high.shadowEvery, 1);
    EXPECT_FALSE(high.cullCasters) << "the full picture keeps thin pads' shadows from both sides";
    EXPECT_FALSE(high.cheapLighting || high.plainPowers || high.bilinearInterface);
}

}  // namespace
