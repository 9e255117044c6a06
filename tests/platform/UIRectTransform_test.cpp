// Rect transforms: placement by Transform alone, anchors and stretching against the parent, following the anchors
// when the parent changes, the cache's version, and the canvas scaler on portrait and landscape screens.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/Canvas.h"
#include "platform/EngineComponents.h"
#include "platform/scene/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "UITestSupport.h"

namespace rectlayouttest {

using platform::Rect;
using platform::RectTransform;
using platform::Vector2;
using uitest::ExpectRectNear;

TEST(RectPlacementTest, AnObjectWithOnlyASizeSitsWhereItsTransformPutsIt) {
    uitest::UIScene ui;
    platform::GameObject& loose = ui.world().CreateGameObject("Loose");
    loose.transform().SetPosition({100, 100, 0});
    RectTransform& rect = loose.AddComponent<RectTransform>();
    rect.sizeDelta = {200, 100};
    ExpectRectNear(rect.screenRect(), {{100, 100}, {300, 200}}, "loose");

    platform::GameObject& half = ui.world().CreateGameObject("Half");
    half.transform().SetLocalScale({0.5f, 0.5f, 1});
    loose.transform().SetParent(&half.transform(), false);
    ExpectRectNear(rect.screenRect(), {{50, 50}, {150, 100}}, "under a half-scale parent");

    rect.pivot = {0.5f, 0.5f};
    ExpectRectNear(rect.screenRect(), {{0, 25}, {100, 75}}, "pivot in the middle");
}

TEST(RectPlacementTest, AnchorsPlaceAndStretchAgainstTheParentRectangle) {
    struct AnchorCase {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Rect screen;
    };
    const AnchorCase cases[] = {
        {"fills the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{0, 0}, {1000, 500}}},
        {"fills with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {{10, 20}, {990, 480}}},
        {"top centre", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {100, 50}, {{450, 440}, {550, 490}}},
        {"lower right", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {10, 10}, {{985, 5}, {995, 15}}},
        {"a band across the middle", {0, 0.5f}, {1, 0.5f}, {0, 0.5f}, {0, 0}, {0, 20}, {{0, 240}, {1000, 260}}},
        {"the left half, moved", {0, 0}, {0.5f, 1}, {0, 0}, {7, 0}, {0, 0}, {{7, 0}, {507, 500}}},
    };
    for (const AnchorCase& c : cases) {
        uitest::UIScene ui;
        RectTransform& parent = ui.Box("Parent", {0, 0}, {1000, 500});
        RectTransform& child = ui.Box("Child", {0, 0}, c.sizeDelta, &parent.gameObject());
        child.pivot = c.pivot;
        child.SetAnchors(c.anchorMin, c.anchorMax);
        child.SetAnchoredPosition(c.anchored);
        ExpectRectNear(child.screenRect(), c.screen, c.what);
        EXPECT_NEAR(child.anchoredPosition().x, c.anchored.x, 1e-3f) << c.what;
        EXPECT_NEAR(child.anchoredPosition().y, c.anchored.y, 1e-3f) << c.what;
    }
}

TEST(RectPlacementTest, WhenTheParentChangesChildrenFollowTheirAnchors) {
    uitest::UIScene ui;
    RectTransform& parent = ui.Box("Parent", {0, 0}, {1000, 500});
    RectTransform& corner = ui.Box("Corner", {0, 0}, {50, 50}, &parent.gameObject());
    corner.pivot = {1, 1};
    corner.SetAnchors({1, 1}, {1, 1});
    corner.SetAnchoredPosition({-10, -10});
    RectTransform& fill = ui.Box("Fill", {0, 0}, {0, 0}, &parent.gameObject());
    fill.Stretch();
    RectTransform& loose = ui.Box("Loose", {30, 40}, {20, 20}, &parent.gameObject());
    ExpectRectNear(corner.screenRect(), {{940, 440}, {990, 490}}, "corner before");

    parent.sizeDelta = {800, 300};
    ExpectRectNear(corner.screenRect(), {{740, 240}, {790, 290}}, "corner after");
    ExpectRectNear(fill.screenRect(), {{0, 0}, {800, 300}}, "fill after");
    ExpectRectNear(loose.screenRect(), {{30, 40}, {50, 60}}, "default anchors stay at the lower left");

    parent.pivot = {0.5f, 0.5f};  // the parent moves around its pivot; the children stay on it
    ExpectRectNear(fill.screenRect(), parent.screenRect(), "fill follows the moved parent");
    EXPECT_NEAR(corner.screenRect().max.x, parent.screenRect().max.x - 10, 1e-3f);
}

TEST(RectPlacementTest, TheVersionChangesOnlyWhenTheRectangleDoes) {
    uitest::UIScene ui;
    RectTransform& parent = ui.Box("Parent", {0, 0}, {400, 400});
    RectTransform& child = ui.Box("Child", {0, 0}, {0, 0}, &parent.gameObject());
    child.Stretch();
    const auto v0 = child.version();
    EXPECT_EQ(child.version(), v0);
    child.transform().SetLocalPosition({5, 5, 0});  // moving is no change of the local rectangle
    EXPECT_EQ(child.version(), v0);
    parent.sizeDelta = {300, 400};
    const auto v1 = child.version();
    EXPECT_NE(v1, v0);
    EXPECT_FLOAT_EQ(child.size().x, 300);
    parent.sizeDelta = {300, 400};
    EXPECT_EQ(child.version(), v1);
}

TEST(RectPlacementTest, ScreenPointsMapIntoTheRectangle) {
    uitest::UIScene ui;
    RectTransform& rect = ui.Box("Box", {100, 200}, {50, 50});
    rect.pivot = {0.5f, 0.5f};
    Vector2 local;
    ASSERT_TRUE(rect.ScreenPointToLocalPoint({100, 200}, local));
    EXPECT_NEAR(local.x, 0, 1e-4f);
    EXPECT_NEAR(local.y, 0, 1e-4f);
    EXPECT_TRUE(rect.ContainsScreenPoint({75, 175}));
    EXPECT_TRUE(rect.ContainsScreenPoint({125, 225}));
    EXPECT_FALSE(rect.ContainsScreenPoint({126, 200}));
    platform::Vector3 corners[4];
    rect.GetWorldCorners(corners);
    EXPECT_FLOAT_EQ(corners[0].x, 75);
    EXPECT_FLOAT_EQ(corners[1].y, 225);
    EXPECT_FLOAT_EQ(corners[2].x, 125);
    EXPECT_FLOAT_EQ(corners[3].y, 175);
}

TEST(CanvasScalerTest, FitsTheReferenceLayoutToPortraitAndLandscapeScreens) {
    struct ScreenCase {
        int width, height;
        float match, scale;
    };
    const ScreenCase cases[] = {
        {1080, 1920, 0, 1},              // the reference itself
        {540, 960, 0, 0.5f},             // same proportions, smaller
        {720, 1920, 0, 720.0f / 1080},   // narrower: width limits
        {1080, 1600, 1, 1600.0f / 1920},  // wider than the reference proportions: height limits
        {1920, 1080, 1, 1080.0f / 1920},  // landscape
    };
    for (const ScreenCase& c : cases) {
        uitest::UIScene ui;
        platform::Screen::SetSize(c.width, c.height);
        RectTransform& full = ui.Box("Full", {0, 0}, {0, 0});
        full.Stretch();
        RectTransform& button = ui.Box("Button", {0, 0}, {200, 100});
        button.pivot = {0.5f, 0};
        button.SetAnchors({0.5f, 0}, {0.5f, 0});
        button.SetAnchoredPosition({0, 50});
        ui.Step();
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_FLOAT_EQ(ui.canvas->matchWidthOrHeight(), c.match) << what;
        EXPECT_NEAR(ui.canvas->scaleFactor(), c.scale, 1e-5f) << what;
        EXPECT_NEAR(ui.canvasObject->transform().lossyScale().x, c.scale, 1e-5f) << what;
        // The canvas covers the screen, so a stretched child does too.
        ExpectRectNear(full.screenRect(), {{0, 0}, {static_cast<float>(c.width), static_cast<float>(c.height)}}, what,
                       1e-2f);
        // Anything placed in reference units scales with the screen and stays anchored.
        EXPECT_NEAR(button.screenRect().width(), 200 * c.scale, 1e-2f) << what;
        EXPECT_NEAR(button.screenRect().center().x, c.width * 0.5f, 1e-2f) << what;
        EXPECT_NEAR(button.screenRect().min.y, 50 * c.scale, 1e-2f) << what;
    }
}

TEST(CanvasScalerTest, FollowsTheScreenWhenItChanges) {
    uitest::UIScene ui;
    RectTransform& full = ui.Box("Full", {0, 0}, {0, 0});
    full.Stretch();
    ui.Step();
    platform::Screen::SetSize(1920, 1080);
    ui.Step();
    ExpectRectNear(full.screenRect(), {{0, 0}, {1920, 1080}}, "landscape", 1e-2f);
    platform::Screen::SetSize(1080, 1920);
    ui.Step();
    ExpectRectNear(full.screenRect(), {{0, 0}, {1080, 1920}}, "portrait again", 1e-2f);
}

TEST(CanvasScalerTest, AnOverlayCanvasLeftWithoutItsParentCanvasIsScaledAndWorldSpaceOnesAreLeftAlone) {
    uitest::UIScene ui;
    platform::Screen::SetSize(540, 960);
    // An overlay canvas nested in the root one, and a world-space canvas on its own, as over a guest.
    platform::GameObject& nested = ui.world().CreateGameObject("Nested", &ui.canvasObject->transform());
    nested.AddComponent<platform::Canvas>();
    platform::GameObject& board = ui.world().CreateGameObject("Board");
    board.AddComponent<platform::Canvas>().renderMode = platform::CanvasRenderMode::WorldSpace;
    board.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
    ui.Step();
    EXPECT_FLOAT_EQ(ui.canvasObject->transform().localScale().x, 0.5f) << "the root is scaled";
    EXPECT_FLOAT_EQ(nested.transform().localScale().x, 1.0f) << "a nested canvas is only a sorting node";
    EXPECT_FLOAT_EQ(board.transform().localScale().x, 0.01f) << "the screen does not scale a world-space canvas";

    ui.canvas->SetEnabled(false);
    ui.Step();
    EXPECT_FLOAT_EQ(nested.transform().localScale().x, 0.5f) << "without its parent canvas it is a root";

    // World-space canvases coming and going, and the hierarchy changing, leave the others as they are.
    board.SetActive(false);
    platform::GameObject& second = ui.world().CreateGameObject("SecondBoard", &board.transform());
    second.AddComponent<platform::Canvas>().renderMode = platform::CanvasRenderMode::WorldSpace;
    ui.Step();
    board.SetActive(true);
    ui.Step();
    EXPECT_FLOAT_EQ(board.transform().localScale().x, 0.01f);
    EXPECT_FLOAT_EQ(second.transform().localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(nested.transform().localScale().x, 0.5f);
    platform::Screen::SetSize(1080, 1920);
    ui.Step();
    EXPECT_FLOAT_EQ(nested.transform().localScale().x, 1.0f) << "and it follows the screen";
    EXPECT_FLOAT_EQ(board.transform().localScale().x, 0.01f);
}

TEST(RectSceneDataTest, SceneFieldsSetAnchorsAnchoredPositionAndWidgets) {
    test::TestWorld w;
    platform::RegisterEngineComponents(w.world().registry());
    const auto scene = nlohmann::ordered_json::parse(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "sortingOrder": 2}], "children": [
        {"name": "Top", "components": [
          {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
           "sizeDelta": [-40, 100], "anchoredPosition": [0, -20]},
          {"type": "Image", "sprite": "Ui/panel", "imageType": 1, "border": [8, 8, 8, 8], "color": "#FF000080",
           "material": {"shader": "UI/Gray", "_Slider": 0.25, "_Color": "#00FF00", "_Center": [0.5, 0.5]}}
        ]}
      ]}
    ]})");
    ASSERT_TRUE(w.world().LoadSceneJson(scene, "inline").ok);
    w.Step();
    platform::GameObject* top = w.world().Find("Canvas/Top");
    ASSERT_NE(top, nullptr);
    ExpectRectNear(top->GetComponent<RectTransform>()->screenRect(), {{20, 1800}, {1060, 1900}}, "top bar");
    const auto* image = top->GetComponent<platform::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sprite, "Ui/panel");
    EXPECT_EQ(image->type, platform::Image::Type::Sliced);
    EXPECT_EQ(image->border, (platform::Vector4{8, 8, 8, 8}));
    EXPECT_NEAR(image->color.a, 128.0f / 255, 1e-5f);
    EXPECT_EQ(image->material.shader, "UI/Gray");
    EXPECT_FLOAT_EQ(image->material.GetFloat("_Slider"), 0.25f);
    EXPECT_EQ(image->material.GetColor("_Color"), (platform::Color{0, 1, 0, 1}));
    EXPECT_EQ(image->material.GetVector("_Center"), (platform::Vector4{0.5f, 0.5f, 0, 0}));
    EXPECT_EQ(w.world().Find("Canvas")->GetComponent<platform::Canvas>()->sortingOrder, 2);
}

}  // namespace rectlayouttest
