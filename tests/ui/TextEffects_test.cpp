// The text effects on real texts: the vertical three-stop gradient (bottom, middle, top, with the centre moved)
// and the per-character gradient over a range of characters; both come from scene settings too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Image.h"
#include "platform/scene/World.h"
#include "shell/ShellComponents.h"
#include "support/TestWorld.h"
#include "ui/Color32.h"
#include "ui/Font_Manager.h"
#include "ui/HorizontalGradientTextEffect.h"

namespace texteffectstest {

using platform::UIVertex;

const Color32 kBlack(0, 0, 0, 255);
const Color32 kWhite(255, 255, 255, 255);

class TextEffectsTest : public ::testing::Test {
protected:
    platform::Text& NewText(const std::string& content) {
        platform::GameObject& object = test_.world().CreateGameObject("text");
        object.AddComponent<platform::RectTransform>().sizeDelta = {2000, 400};
        auto& text = object.AddComponent<platform::Text>();
        text.text = content;
        text.fontSize = 40;
        text.horizontalOverflow = platform::HorizontalWrapMode::Overflow;
        text.color = platform::Color(0.2f, 0.4f, 0.6f, 1);
        return text;
    }
    static Color32 At(const UIVertex& v) { return Color32::FromColor(v.color); }

    test::TestWorld test_;
};

// ---- Font_Manager

TEST(FontManagerCenterColor, BlendsThroughTheMiddleColourAtTheCentre) {
    Font_Manager effect;
    struct Case {
        float center, time;
        Color32 expected;
    };
    const Color32 middle(127, 127, 127, 255);
    for (const Case& c : {Case{0.5f, 0, kBlack}, Case{0.5f, 0.25f, Color32(63, 63, 63, 255)},
                          Case{0.5f, 0.5f, middle}, Case{0.5f, 0.75f, Color32(191, 191, 191, 255)},
                          Case{0.5f, 1, kWhite}, Case{0.25f, 0.125f, Color32(63, 63, 63, 255)},
                          Case{0.25f, 0.25f, middle}, Case{0.25f, 0.625f, Color32(191, 191, 191, 255)},
                          Case{0, 0.75f, kBlack}, Case{1, 0.25f, kWhite}, Case{0.5f, -2, kBlack},
                          Case{0.5f, 3, kWhite}}) {
        effect.center = c.center;
        EXPECT_EQ(effect.CenterColor(kBlack, kWhite, c.time), c.expected) << c.center << " at " << c.time;
    }
}

TEST(FontManagerCenterColor, WorksPerChannelWithAlphaAndTruncates) {
    Font_Manager effect;
    const Color32 bottom(200, 0, 10, 0);
    const Color32 top(0, 255, 11, 255);
    // Middle: 200 - 100 = 100, 127.5 -> 127, 10.5 -> 10, 127.5 -> 127.
    EXPECT_EQ(effect.CenterColor(bottom, top, 0.5f), Color32(100, 127, 10, 127));
    // A tenth of the way from the bottom to the middle: 200 - 10 = 190, 12.7 -> 12, 10, 12.7 -> 12.
    EXPECT_EQ(effect.CenterColor(bottom, top, 0.05f), Color32(190, 12, 10, 12));
}

TEST_F(TextEffectsTest, FontManagerColoursBottomTopAndHalfwayUp) {
    // Two lines: the vertices of the first line's bottom edge and the second line's top edge lie between.
    platform::Text& text = NewText("HHHH\nHHHH");
    auto& gradient = text.gameObject().AddComponent<Font_Manager>();
    ASSERT_EQ(gradient.center, 0.5f);
    ASSERT_EQ(gradient.topColor, kWhite);
    ASSERT_EQ(gradient.bottomColor, kBlack);

    const std::vector<UIVertex>& mesh = text.mesh();
    ASSERT_EQ(mesh.size(), 8u * platform::kVerticesPerQuad);
    const auto [low, high] = std::minmax_element(mesh.begin(), mesh.end(), [](const UIVertex& a, const UIVertex& b) {
        return a.position.y < b.position.y;
    });
    const float lowest = low->position.y;
    const float highest = high->position.y;
    ASSERT_GT(highest, lowest);
    int bottoms = 0, tops = 0;
    for (const UIVertex& v : mesh) {
        const float t = (v.position.y - lowest) / (highest - lowest);
        EXPECT_EQ(At(v), gradient.CenterColor(kBlack, kWhite, t)) << v.position.y;
        if (v.position.y == lowest) {
            EXPECT_EQ(At(v), kBlack);
            ++bottoms;
        }
        if (v.position.y == highest) {
            EXPECT_EQ(At(v), kWhite);
            ++tops;
        }
    }
    EXPECT_EQ(bottoms, 8) << "the lower edges of the second line";
    EXPECT_EQ(tops, 8) << "the upper edges of the first line";
}

TEST(FontManagerMesh, HalfwayUpIsTheMiddleColour) {
    Font_Manager gradient;
    gradient.bottomColor = Color32(255, 0, 0, 255);
    gradient.topColor = Color32(0, 0, 255, 255);
    std::vector<UIVertex> vertices;
    for (float y : {10.0f, 30.0f, 20.0f, 15.0f, 25.0f}) vertices.push_back({{0, y}, {}, platform::Color::White()});
    platform::World world;
    auto& text = world.CreateGameObject("t").AddComponent<platform::Text>();
    gradient.ModifyMesh(vertices, text);
    const Color32 expected[] = {Color32(255, 0, 0, 255), Color32(0, 0, 255, 255), Color32(127, 0, 127, 255),
                                Color32(191, 0, 63, 255), Color32(63, 0, 191, 255)};
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        EXPECT_EQ(Color32::FromColor(vertices[i].color), expected[i]) << vertices[i].position.y;
    }
}

TEST(FontManagerMesh, AFlatMeshIsAllBottomColour) {
    Font_Manager gradient;
    std::vector<UIVertex> vertices(4, UIVertex{{3, 7}, {}, platform::Color::Red()});
    platform::World world;
    auto& text = world.CreateGameObject("t").AddComponent<platform::Text>();
    gradient.ModifyMesh(vertices, text);
    for (const UIVertex& v : vertices) EXPECT_EQ(Color32::FromColor(v.color), kBlack);
    std::vector<UIVertex> none;
    gradient.ModifyMesh(none, text);
    EXPECT_TRUE(none.empty());
}

TEST_F(TextEffectsTest, FontManagerFollowsChangesAndLetsGoWhenDisabled) {
    platform::Text& text = NewText("HH");
    auto& gradient = text.gameObject().AddComponent<Font_Manager>();
    EXPECT_EQ(At(text.mesh().front()), kBlack);
    gradient.bottomColor = Color32(0, 255, 0, 255);
    gradient.SetDirty();
    EXPECT_EQ(At(text.mesh().front()), Color32(0, 255, 0, 255));
    gradient.SetEnabled(false);
    EXPECT_EQ(text.mesh().front().color, text.color);
}

// ---- HorizontalGradientTextEffect

ColorGradient BlackToWhite() { return ColorGradient({{platform::Color::Black(), 0}, {platform::Color::White(), 1}}); }

TEST_F(TextEffectsTest, HorizontalGradientGivesCharacterFiveOfTenTheMiddle) {
    platform::Text& text = NewText("ABCDEFGHIJKL");
    auto& effect = text.gameObject().AddComponent<HorizontalGradientTextEffect>();
    effect.ColorGrad = BlackToWhite();
    effect.startIndex = 0;
    effect.endIndex = 10;
    effect.SetDirty();

    const std::vector<UIVertex>& mesh = text.mesh();
    ASSERT_EQ(text.glyphs().size(), 12u);
    EXPECT_EQ(effect.totalAffectedCharacters, 10);
    for (int i = 0; i < 12; ++i) {
        const int quad = text.glyphs()[i].quad;
        // i / 10 of the way, rounded into 8 bits; beyond the range the text's own colour stays.
        const Color32 expected = i < 10 ? Color32::FromColor(BlackToWhite().Evaluate(i / 10.0f))
                                        : Color32::FromColor(text.color);
        for (int k = 0; k < platform::kVerticesPerQuad; ++k) {
            EXPECT_EQ(At(mesh[quad * platform::kVerticesPerQuad + k]), expected) << "character " << i;
        }
    }
    EXPECT_EQ(At(mesh[text.glyphs()[5].quad * platform::kVerticesPerQuad]), Color32::FromColor(BlackToWhite().Evaluate(0.5f)));
    EXPECT_EQ(At(mesh[text.glyphs()[5].quad * platform::kVerticesPerQuad]), Color32(128, 128, 128, 255));
    EXPECT_EQ(At(mesh[0]), kBlack);
}

TEST_F(TextEffectsTest, HorizontalGradientCountsCharactersNotLineBreaksOrTags) {
    platform::Text& text = NewText("AB\n<color=#FF0000>CD</color>");
    auto& effect = text.gameObject().AddComponent<HorizontalGradientTextEffect>();
    effect.ColorGrad = BlackToWhite();
    effect.SetDirty();  // the whole text: endIndex -1

    const std::vector<UIVertex>& mesh = text.mesh();
    ASSERT_EQ(text.glyphs().size(), 4u);
    EXPECT_EQ(effect.totalAffectedCharacters, 4);
    const Color32 expected[] = {Color32(0, 0, 0, 255), Color32(64, 64, 64, 255), Color32(128, 128, 128, 255),
                                Color32(191, 191, 191, 255)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(At(mesh[text.glyphs()[i].quad * platform::kVerticesPerQuad + 2]), expected[i]) << i;
    }
}

TEST_F(TextEffectsTest, HorizontalGradientRangeMayStartLaterAndRunPastTheText) {
    platform::Text& text = NewText("ABCDEF");
    auto& effect = text.gameObject().AddComponent<HorizontalGradientTextEffect>();
    effect.ColorGrad = BlackToWhite();
    effect.startIndex = 2;
    effect.endIndex = 10;
    effect.SetDirty();

    const std::vector<UIVertex>& mesh = text.mesh();
    EXPECT_EQ(effect.totalAffectedCharacters, 8);
    EXPECT_EQ(At(mesh[text.glyphs()[1].quad * platform::kVerticesPerQuad]), Color32::FromColor(text.color));
    EXPECT_EQ(At(mesh[text.glyphs()[2].quad * platform::kVerticesPerQuad]), kBlack);
    // Character 4 is 2 / 8 of the way: 63.75 -> 64.
    EXPECT_EQ(At(mesh[text.glyphs()[4].quad * platform::kVerticesPerQuad]), Color32(64, 64, 64, 255));
}

TEST_F(TextEffectsTest, HorizontalGradientLeavesOtherGraphicsAlone) {
    platform::GameObject& object = test_.world().CreateGameObject("image");
    object.AddComponent<platform::RectTransform>();
    auto& image = object.AddComponent<platform::Image>();
    auto& effect = object.AddComponent<HorizontalGradientTextEffect>();
    effect.ColorGrad = BlackToWhite();
    const std::vector<UIVertex>& mesh = image.mesh();
    ASSERT_FALSE(mesh.empty());
    for (const UIVertex& v : mesh) EXPECT_EQ(v.color, platform::Color::White());
}

// ---- scene settings

TEST(TextEffectsScene, BothEffectsTakeTheirSettingsFromTheScene) {
    test::TestWorld test;
    RegisterGameComponents(test.world().registry());
    const auto scene = nlohmann::ordered_json::parse(R"({"objects": [{
        "name": "Title",
        "components": [
          {"type": "RectTransform", "sizeDelta": [800, 100]},
          {"type": "Text", "text": "GOLD"},
          {"type": "Font_Manager", "topColor": "#FFCC00", "bottomColor": [1, 0, 0, 0.5], "center": 0.3},
          {"type": "HorizontalGradientTextEffect", "startIndex": 1, "endIndex": 3,
           "ColorGrad": [{"time": 0, "color": "#00FF00"}, {"time": 1, "color": "#0000FF"}]}
        ]}]})");
    const platform::LoadResult loaded = test.world().LoadSceneJson(scene, "effects");
    ASSERT_TRUE(loaded) << loaded.error;
    platform::GameObject* title = test.world().Find("Title");
    ASSERT_NE(title, nullptr);
    const auto* gradient = title->GetComponent<Font_Manager>();
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->topColor, Color32(255, 204, 0, 255));
    EXPECT_EQ(gradient->bottomColor, Color32(255, 0, 0, 128));
    EXPECT_FLOAT_EQ(gradient->center, 0.3f);
    const auto* effect = title->GetComponent<HorizontalGradientTextEffect>();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->startIndex, 1);
    EXPECT_EQ(effect->endIndex, 3);
    ASSERT_EQ(effect->ColorGrad.keys().size(), 2u);
    EXPECT_EQ(effect->ColorGrad.Evaluate(0.5f), platform::Color(0, 0.5f, 0.5f, 1));

    // The later effect runs last: characters 1 and 2 take the horizontal gradient, the others the vertical one.
    const auto* text = title->GetComponent<platform::Text>();
    const std::vector<UIVertex>& mesh = text->mesh();
    EXPECT_EQ(Color32::FromColor(mesh[text->glyphs()[1].quad * platform::kVerticesPerQuad].color),
              Color32(0, 255, 0, 255));
    EXPECT_EQ(Color32::FromColor(mesh[text->glyphs()[2].quad * platform::kVerticesPerQuad].color),
              Color32(0, 128, 128, 255));
    EXPECT_NE(Color32::FromColor(mesh[text->glyphs()[0].quad * platform::kVerticesPerQuad].color),
              Color32(0, 255, 0, 255));
}

}  // namespace texteffectstest
