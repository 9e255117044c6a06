// Image meshes: a plain quad, nine slices from the sprite table's borders (shrunk when the rectangle is small),
// filled bars, vertex colours and tint; a material the scene gets wrong fails the load.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/Button.h"
#include "platform/EngineComponents.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "UITestSupport.h"

namespace uiimagetest {

using platform::Image;
using platform::UIVertex;
using platform::Vector2;

// The lower-left and upper-right corners of quad q.
std::pair<Vector2, Vector2> QuadCorners(const std::vector<UIVertex>& mesh, std::size_t q) {
    return {mesh[q * 4].position, mesh[q * 4 + 2].position};
}

TEST(UIImageTest, APlainImageIsOneQuadOverItsRectangleInItsColour) {
    uitest::UIScene ui;
    Image& image = ui.ImageBox("Plain", {0, 0}, {200, 100});
    image.rectTransform()->pivot = {0.5f, 0.5f};
    image.color = {1, 0.5f, 0, 1};
    image.SetTint({0.5f, 1, 1, 1});
    const std::vector<UIVertex>& mesh = image.mesh();
    ASSERT_EQ(mesh.size(), 4u);
    EXPECT_EQ(QuadCorners(mesh, 0).first, (Vector2{-100, -50}));
    EXPECT_EQ(QuadCorners(mesh, 0).second, (Vector2{100, 50}));
    EXPECT_EQ(mesh[0].uv, (Vector2{0, 0}));
    EXPECT_EQ(mesh[2].uv, (Vector2{1, 1}));
    for (const UIVertex& v : mesh) EXPECT_EQ(v.color, (platform::Color{0.5f, 0.5f, 0, 1}));
}

TEST(UIImageTest, SlicedImagesKeepTheirCornersAndStretchTheMiddle) {
    uitest::UIScene ui;
    platform::Sprites::Register("Ui/panel", {{64, 64}, {16, 8, 16, 8}, {0, 0, 0.5f, 0.5f}});
    Image& image = ui.ImageBox("Panel", {0, 0}, {300, 100});
    image.sprite = "Ui/panel";
    image.type = Image::Type::Sliced;
    const std::vector<UIVertex>& mesh = image.mesh();
    ASSERT_EQ(mesh.size(), 9u * 4);
    EXPECT_EQ(QuadCorners(mesh, 0).second, (Vector2{16, 8})) << "lower-left corner keeps its pixels";
    EXPECT_EQ(QuadCorners(mesh, 4).first, (Vector2{16, 8}));
    EXPECT_EQ(QuadCorners(mesh, 4).second, (Vector2{284, 92})) << "the middle stretches";
    EXPECT_EQ(QuadCorners(mesh, 8).first, (Vector2{284, 92}));
    EXPECT_NEAR(mesh[4 * 4].uv.x, 16.0f / 64 * 0.5f, 1e-6f) << "texture borders follow the sprite's pixels";
    EXPECT_NEAR(mesh[8 * 4 + 2].uv.y, 0.5f, 1e-6f);

    image.fillCenter = false;
    EXPECT_EQ(image.mesh().size(), 8u * 4);
    image.rectTransform()->sizeDelta = {20, 100};  // narrower than both side borders
    const std::vector<UIVertex>& narrow = image.mesh();
    EXPECT_FLOAT_EQ(QuadCorners(narrow, 0).second.x, 10) << "the borders shrink to meet";
    image.border = {4, 4, 4, 4};
    image.rectTransform()->sizeDelta = {300, 100};
    EXPECT_EQ(QuadCorners(image.mesh(), 0).second, (Vector2{4, 4})) << "the image's own borders win";
}

TEST(UIImageTest, FilledImagesShowTheirFillAmount) {
    struct FillCase {
        Image::FillMethod method;
        int origin;
        float amount;
        Vector2 lo, hi;
    };
    const FillCase cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, {0, 0}, {50, 100}},
        {Image::FillMethod::Horizontal, 1, 0.25f, {150, 0}, {200, 100}},
        {Image::FillMethod::Vertical, 0, 0.5f, {0, 0}, {200, 50}},
        {Image::FillMethod::Vertical, 1, 0.5f, {0, 50}, {200, 100}},
        {Image::FillMethod::Horizontal, 0, 2, {0, 0}, {200, 100}},
    };
    uitest::UIScene ui;
    Image& bar = ui.ImageBox("Bar", {0, 0}, {200, 100});
    bar.type = Image::Type::Filled;
    for (const FillCase& c : cases) {
        bar.fillMethod = c.method;
        bar.fillOrigin = c.origin;
        bar.fillAmount = c.amount;
        const std::vector<UIVertex>& mesh = bar.mesh();
        ASSERT_EQ(mesh.size(), 4u);
        EXPECT_EQ(QuadCorners(mesh, 0).first, c.lo) << c.amount << " " << c.origin;
        EXPECT_EQ(QuadCorners(mesh, 0).second, c.hi) << c.amount << " " << c.origin;
    }
    bar.fillAmount = 0;
    EXPECT_TRUE(bar.mesh().empty());
}

TEST(UIImageTest, NativeSizeComesFromTheSpriteTable) {
    uitest::UIScene ui;
    Image& icon = ui.ImageBox("Icon", {0, 0}, {10, 10});
    icon.sprite = "Ui/coin";
    icon.SetNativeSize();
    EXPECT_EQ(icon.rectTransform()->sizeDelta, (Vector2{10, 10})) << "unknown sprite: unchanged";
    platform::Sprites::Register("Ui/coin", {{48, 40}, {}, {0, 0, 1, 1}});
    icon.SetNativeSize();
    EXPECT_EQ(icon.rectTransform()->sizeDelta, (Vector2{48, 40}));
}

TEST(UIImageTest, AButtonOutlivesItsDestroyedTargetGraphic) {
    uitest::UIScene ui;
    Image& image = ui.ImageBox("Ok", {0, 0}, {100, 100});
    platform::Image& other = ui.ImageBox("Other", {200, 0}, {100, 100});
    platform::Button& button = image.gameObject().AddComponent<platform::Button>();
    button.targetGraphic = &other;
    platform::GameObject::Destroy(other.gameObject());
    ui.Step();
    button.SetInteractable(false);  // tints the target, which is gone
    EXPECT_EQ(button.targetGraphic, nullptr);
    EXPECT_EQ(button.currentState(), platform::SelectionState::Disabled);
}

TEST(UIImageTest, ATextWithoutRectangleShowsAllItsLines) {
    uitest::UIScene ui;
    platform::GameObject& label = ui.world().CreateGameObject("Label");
    platform::Text& text = label.AddComponent<platform::Text>();
    text.text = "3/4\nready";
    EXPECT_EQ(text.lineCount(), 2);
    EXPECT_EQ(text.glyphs().size(), 8u);
}

TEST(UIImageTest, AMaterialTheSceneGetsWrongFailsTheLoad) {
    test::TestWorld w;
    platform::RegisterEngineComponents(w.world().registry());
    struct MaterialCase {
        const char* material;
        bool ok;
    };
    for (MaterialCase c : {MaterialCase{R"({"_Slider": 0.5})", true}, MaterialCase{R"({"_Color": "#12345"})", false},
                           MaterialCase{R"({"_Center": [1]})", false}, MaterialCase{R"("UI/Gray")", false},
                           MaterialCase{R"({"shader": 3})", false}}) {
        nlohmann::ordered_json scene = {
            {"objects",
             {{{"name", "Icon"},
               {"components",
                {{{"type", "RectTransform"}}, {{"type", "Image"}, {"material", nlohmann::ordered_json::parse(c.material)}}}}}}}};
        const platform::LoadResult result = w.world().LoadSceneJson(scene, "inline");
        EXPECT_EQ(result.ok, c.ok) << c.material << ": " << result.error;
        if (!c.ok) {
            EXPECT_NE(result.error.find("\"material\""), std::string::npos) << result.error;
        }
    }
}

}  // namespace uiimagetest
