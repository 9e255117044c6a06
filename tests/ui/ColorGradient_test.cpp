// Colour gradients and 8-bit colours: keys in time order, linear evaluation with held ends, scene settings; the
// truncating blend and the rounding conversion of 8-bit channels.
#include "ui/ColorGradient.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ui/Color32.h"

namespace colorgradienttest {

using platform::Color;

void ExpectColorNear(Color actual, Color expected, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

TEST(ColorGradient, EvaluatesLinearlyBetweenKeysAndHoldsTheEnds) {
    const ColorGradient gradient({{Color(1, 0, 0, 1), 0.2f}, {Color(0, 0, 1, 0), 0.6f}, {Color(0, 1, 0, 1), 1.0f}});
    struct Case {
        float time;
        Color expected;
    };
    for (const Case& c : {Case{-1, Color(1, 0, 0, 1)}, Case{0, Color(1, 0, 0, 1)}, Case{0.2f, Color(1, 0, 0, 1)},
                          Case{0.3f, Color(0.75f, 0, 0.25f, 0.75f)}, Case{0.4f, Color(0.5f, 0, 0.5f, 0.5f)},
                          Case{0.6f, Color(0, 0, 1, 0)}, Case{0.8f, Color(0, 0.5f, 0.5f, 0.5f)},
                          Case{1, Color(0, 1, 0, 1)}, Case{2, Color(0, 1, 0, 1)}}) {
        ExpectColorNear(gradient.Evaluate(c.time), c.expected, std::to_string(c.time).c_str());
    }
}

TEST(ColorGradient, KeysAreSortedByTimeAndClampedIntoTheUnitRange) {
    ColorGradient gradient;
    EXPECT_EQ(gradient.Evaluate(0.5f), Color::White()) << "no keys";
    gradient.SetKeys({{Color::Black(), 1.5f}, {Color::Red(), -0.5f}});
    ASSERT_EQ(gradient.keys().size(), 2u);
    EXPECT_EQ(gradient.keys()[0], (ColorGradient::Key{Color::Red(), 0}));
    EXPECT_EQ(gradient.keys()[1], (ColorGradient::Key{Color::Black(), 1}));
    ExpectColorNear(gradient.Evaluate(0.5f), Color(0.5f, 0, 0, 1), "middle");

    gradient.SetKeys({{Color::Green(), 0.3f}});
    EXPECT_EQ(gradient.Evaluate(0), Color::Green());
    EXPECT_EQ(gradient.Evaluate(1), Color::Green());
}

TEST(ColorGradient, KeysAtTheSameTimeMakeAStep) {
    const ColorGradient gradient({{Color::Black(), 0}, {Color::Red(), 0.5f}, {Color::Green(), 0.5f}, {Color::White(), 1}});
    ExpectColorNear(gradient.Evaluate(0.25f), Color(0.5f, 0, 0, 1), "before the step");
    ExpectColorNear(gradient.Evaluate(0.75f), Color(0.5f, 1, 0.5f, 1), "after the step");
}

TEST(ColorGradient, ReadsKeysFromSceneSettings) {
    ColorGradient gradient;
    std::string error;
    ASSERT_TRUE(gradient.Read(nlohmann::ordered_json::parse(
                                  R"([{"time": 1, "color": "#0000FF80"}, {"time": 0, "color": [1, 0.5, 0]}])"),
                              &error))
        << error;
    ASSERT_EQ(gradient.keys().size(), 2u);
    EXPECT_EQ(gradient.keys()[0], (ColorGradient::Key{Color(1, 0.5f, 0, 1), 0}));
    EXPECT_EQ(gradient.keys()[1], (ColorGradient::Key{Color(0, 0, 1, 128 / 255.0f), 1}));
}

TEST(ColorGradient, RefusesBadSettingsWhole) {
    const ColorGradient before({{Color::Red(), 0}});
    for (const char* bad : {R"({"time": 0})", R"([{"color": "#FFFFFF"}])", R"([{"time": "0", "color": "#FFFFFF"}])",
                            R"([{"time": 0, "color": "#FFF"}])", R"([{"time": 0, "color": [1, 1]}])",
                            R"([{"time": 0, "color": "#FFFFFF"}, 3])"}) {
        ColorGradient gradient = before;
        std::string error;
        EXPECT_FALSE(gradient.Read(nlohmann::ordered_json::parse(bad), &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_EQ(gradient.keys(), before.keys()) << bad;
    }
}

TEST(Color32, BlendsPerChannelWithTheFractionDroppedAndTClamped) {
    const Color32 black(0, 0, 0, 255);
    const Color32 white(255, 255, 255, 255);
    struct Case {
        Color32 from, to;
        float t;
        Color32 expected;
    };
    for (const Case& c : {Case{black, white, 0.5f, Color32(127, 127, 127, 255)},
                          Case{white, black, 0.5f, Color32(127, 127, 127, 255)},
                          Case{black, white, 0.999f, Color32(254, 254, 254, 255)},
                          Case{Color32(10, 200, 0, 0), Color32(20, 100, 3, 255), 0.25f, Color32(12, 175, 0, 63)},
                          Case{black, white, -3, black}, Case{black, white, 7, white}, Case{black, white, 1, white}}) {
        EXPECT_EQ(Color32::Lerp(c.from, c.to, c.t), c.expected) << c.t;
    }
}

TEST(Color32, ConvertsFromFloatsByRoundingAndBack) {
    EXPECT_EQ(Color32::FromColor(Color(1, 0, 0.5f, 0.2f)), Color32(255, 0, 128, 51));
    EXPECT_EQ(Color32::FromColor(Color(2, -1, 0.499f / 255, 1)), Color32(255, 0, 0, 255));
    EXPECT_EQ(Color32(255, 0, 51, 255).ToColor(), Color(1, 0, 0.2f, 1));
    for (int v : {0, 1, 127, 128, 254, 255}) {
        const Color32 c(static_cast<std::uint8_t>(v), 0, 0, 255);
        EXPECT_EQ(Color32::FromColor(c.ToColor()), c) << v;
    }
}

}  // namespace colorgradienttest
