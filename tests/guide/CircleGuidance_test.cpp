// The circular highlight: the hole's centre and radius on a target in canvas units, the veil's parameters, the
// radius closing in over time without passing the target and then left alone, a second show, hiding, a target
// that moves, a hole centred on another element, and a veil that takes every press, in the hole too.
#include "guide/CircleGuidance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "guide/GuidanceTestSupport.h"
#include "platform/scene/Camera.h"
#include "platform/ui/UIRaycast.h"

namespace circleguidancetest {

using guidancetest::GuidanceScene;
using platform::Vector2;
using platform::Vector4;

constexpr float kHalfDiagonal = 111.80340f;  // of a 200 x 100 rectangle

void ExpectVectorNear(Vector4 actual, Vector4 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
    EXPECT_NEAR(actual.w, expected.w, 1e-3f) << what;
}

class CircleGuidanceTest : public ::testing::Test {
protected:
    GuidanceScene ui;
    CircleGuidance& overlay() { return *ui.overlay; }
    float Slider() { return ui.veilMaterial().GetFloat("_Slider"); }
};

TEST_F(CircleGuidanceTest, TakesItsImagesMaterialAndStartsHidden) {
    EXPECT_EQ(overlay().material, &ui.veilImage->material);
    EXPECT_FALSE(overlay().isShown());
    EXPECT_FALSE(overlay().gameObject().activeSelf());
    EXPECT_FLOAT_EQ(overlay().shrinkTime, 0.25f);
}

TEST_F(CircleGuidanceTest, ShowPutsTheHoleOnTheTargetAndStartsItBeyondTheScreen) {
    platform::RectTransform& row = ui.Box("row", {300, 700}, {200, 100}, ui.middle);
    overlay().Show(&row.gameObject());

    EXPECT_TRUE(overlay().gameObject().activeSelf());
    EXPECT_TRUE(overlay().isShown());
    EXPECT_NEAR(overlay().radius, kHalfDiagonal, 1e-3f);
    EXPECT_FLOAT_EQ(overlay().currentRadius, 1500);
    EXPECT_FLOAT_EQ(Slider(), 1500);
    ExpectVectorNear(ui.veilMaterial().GetVector("_Center"), {300, 700, 0, 0}, "centre at the pivot");
    EXPECT_EQ(ui.veilMaterial().GetColor("_Color"), (platform::Color{0, 0, 0, 0.9f}));
    // The corners of the target, lower-left first, clockwise.
    EXPECT_EQ(overlay().corners[0], (platform::Vector3{200, 650, 0}));
    EXPECT_EQ(overlay().corners[1], (platform::Vector3{200, 750, 0}));
    EXPECT_EQ(overlay().corners[2], (platform::Vector3{400, 750, 0}));
    EXPECT_EQ(overlay().corners[3], (platform::Vector3{400, 650, 0}));
}

TEST_F(CircleGuidanceTest, TheCentreIsThePivotNotTheMiddle) {
    platform::RectTransform& row = ui.Box("row", {300, 700}, {200, 100}, ui.middle);
    row.pivot = {0, 0};
    overlay().Show(&row.gameObject());
    ExpectVectorNear(ui.veilMaterial().GetVector("_Center"), {300, 700, 0, 0}, "pivot at the lower left");
    EXPECT_NEAR(overlay().radius, kHalfDiagonal, 1e-3f);
}

TEST_F(CircleGuidanceTest, HoleClosesInOverTimeWithoutPassingItsTargetThenSettles) {
    platform::RectTransform& row = ui.Box("row", {540, 960}, {200, 100}, ui.middle);
    overlay().Show(&row.gameObject());
    float previous = Slider();
    for (int frame = 0; frame < 90; ++frame) {
        ui.Step();
        EXPECT_LT(Slider(), previous) << frame;
        EXPECT_GE(Slider(), kHalfDiagonal - 1e-3f) << frame;
        EXPECT_FLOAT_EQ(Slider(), overlay().currentRadius) << frame;
        previous = Slider();
    }
    // A quarter-second smoothing: half a second in, most of the way; six times that, settled.
    ui.Step(270);
    EXPECT_NEAR(Slider(), kHalfDiagonal, 1e-2f);
    const std::uint64_t version = ui.veilMaterial().version();
    ui.Step(60);
    EXPECT_EQ(ui.veilMaterial().version(), version) << "a settled hole writes nothing";
}

TEST_F(CircleGuidanceTest, HalfASecondInTheHoleIsMostlyClosed) {
    platform::RectTransform& row = ui.Box("row", {540, 960}, {200, 100}, ui.middle);
    overlay().Show(&row.gameObject());
    ui.Step(15);  // one smoothing time
    const float quarter = Slider();
    ui.Step(15);
    const float half = Slider();
    // A critically damped spring: (1 + 2 t / T) e^(-2 t / T) of the gap is left; about 41 % and 9 %.
    const float gap = 1500 - kHalfDiagonal;
    EXPECT_NEAR((quarter - kHalfDiagonal) / gap, 3 * std::exp(-2.0f), 0.02f);
    EXPECT_NEAR((half - kHalfDiagonal) / gap, 5 * std::exp(-4.0f), 0.02f);
}

TEST_F(CircleGuidanceTest, ShowingAgainWhileClosingRestartsFromTheEdgeWithTheVelocityItHad) {
    platform::RectTransform& row = ui.Box("row", {540, 960}, {200, 100}, ui.middle);
    overlay().Show(&row.gameObject());
    ui.Step(5);
    const float velocity = overlay().shrinkVelocity;
    ASSERT_LT(velocity, 0);
    overlay().Show(&row.gameObject());
    EXPECT_FLOAT_EQ(overlay().currentRadius, 1500);
    EXPECT_FLOAT_EQ(Slider(), 1500);
    EXPECT_FLOAT_EQ(overlay().shrinkVelocity, velocity);

    // With that head start the second closing runs ahead of a fresh one.
    GuidanceScene fresh;
    platform::RectTransform& other = fresh.Box("row", {540, 960}, {200, 100}, fresh.middle);
    fresh.overlay->Show(&other.gameObject());
    ui.Step();
    fresh.Step();
    EXPECT_LT(Slider(), fresh.veilMaterial().GetFloat("_Slider"));
}

TEST_F(CircleGuidanceTest, HideLiftsTheVeilAndResetsTheHole) {
    platform::RectTransform& row = ui.Box("row", {540, 960}, {200, 100}, ui.middle);
    overlay().Show(&row.gameObject());
    ui.Step(30);
    ASSERT_LT(Slider(), 500);
    overlay().Hide();
    EXPECT_FLOAT_EQ(Slider(), 1500);
    EXPECT_FALSE(overlay().gameObject().activeSelf());
    EXPECT_FALSE(overlay().isShown());
    EXPECT_EQ(overlay().target(), nullptr);
}

TEST_F(CircleGuidanceTest, RadiusIsInCanvasUnitsOnAScaledScreen) {
    GuidanceScene small({540, 960});
    small.Step();  // the scaler: half a pixel per canvas unit
    ASSERT_FLOAT_EQ(small.canvas->scaleFactor(), 0.5f);
    platform::RectTransform& row = small.Box("row", {540, 960}, {200, 100}, small.middle);
    small.overlay->Show(&row.gameObject());
    EXPECT_NEAR(small.overlay->radius, kHalfDiagonal, 1e-3f);
    ExpectVectorNear(small.veilMaterial().GetVector("_Center"), {540, 960, 0, 0}, "canvas units");
    // The middle of the screen is inside the hole, a point 120 canvas units (60 pixels) off is not once it closed.
    small.Step(300);
    EXPECT_TRUE(small.overlay->HoleContainsScreenPoint({270, 480}));
    EXPECT_TRUE(small.overlay->HoleContainsScreenPoint({270 + 55, 480}));
    EXPECT_FALSE(small.overlay->HoleContainsScreenPoint({270 + 60, 480}));
}

TEST_F(CircleGuidanceTest, HoleFollowsATargetThatMovesOrGrows) {
    platform::RectTransform& row = ui.Box("row", {540, 960}, {200, 100}, ui.middle);
    overlay().Show(&row.gameObject());
    ui.Step(300);
    row.transform().SetLocalPosition({540, 400, 0});
    row.sizeDelta = {400, 200};
    ui.Step();
    ExpectVectorNear(ui.veilMaterial().GetVector("_Center"), {540, 400, 0, 0}, "moved");
    EXPECT_NEAR(overlay().radius, 2 * kHalfDiagonal, 1e-3f);
    ui.Step(300);
    EXPECT_NEAR(Slider(), 2 * kHalfDiagonal, 1e-2f);
}

TEST_F(CircleGuidanceTest, TheVeilTakesPressesInsideTheHoleAsWellAsOutside) {
    // Two rows of a panel below the veil; the hole is around the first.
    guidancetest::CountedButton& inside = ui.ButtonBox("inside", {540, 960}, {200, 100}, ui.middle);
    guidancetest::CountedButton& outside = ui.ButtonBox("outside", {540, 600}, {200, 100}, ui.middle);
    overlay().Show(&inside.button->gameObject());
    ui.Step(300);

    // The circle holds the whole row and a little more, but only to be seen: every press lands on the veil.
    ASSERT_TRUE(overlay().HoleContainsScreenPoint({540, 960}));
    EXPECT_TRUE(overlay().HoleContainsScreenPoint({540 + 99, 960 + 49}));
    EXPECT_TRUE(overlay().HoleContainsScreenPoint({540, 960 + 105}));
    EXPECT_FALSE(overlay().HoleContainsScreenPoint({540, 960 + 115}));
    EXPECT_EQ(platform::RaycastTopmost({540, 960}), ui.veilImage);
    EXPECT_EQ(platform::RaycastTopmost({600, 1000}), ui.veilImage);
    EXPECT_EQ(platform::RaycastTopmost({540, 960 + 105}), ui.veilImage);
    EXPECT_EQ(platform::RaycastTopmost({540, 600}), ui.veilImage);
    EXPECT_EQ(platform::RaycastTopmost({10, 10}), ui.veilImage);
    ui.Tap({540, 960});
    ui.Tap({540, 600});
    EXPECT_EQ(inside.clicks, 0);
    EXPECT_EQ(outside.clicks, 0);

    overlay().Hide();
    ui.Tap({540, 960});
    ui.Tap({540, 600});
    EXPECT_EQ(inside.clicks, 1) << "no veil, no block";
    EXPECT_EQ(outside.clicks, 1);
}

TEST_F(CircleGuidanceTest, WhileTheHoleIsStillWideNothingPassesThroughEither) {
    guidancetest::CountedButton& far = ui.ButtonBox("far", {100, 100}, {100, 100}, ui.middle);
    platform::RectTransform& row = ui.Box("row", {540, 960}, {200, 100}, ui.middle);
    overlay().Show(&row.gameObject());
    ASSERT_TRUE(overlay().HoleContainsScreenPoint({100, 100}));
    EXPECT_EQ(platform::RaycastTopmost({100, 100}), ui.veilImage);
    ui.Tap({100, 100});
    EXPECT_EQ(far.clicks, 0);
    ui.Step(300);
    EXPECT_EQ(platform::RaycastTopmost({100, 100}), ui.veilImage);
}

TEST_F(CircleGuidanceTest, CentredOnAnotherElementTheHoleKeepsTheTargetsSizeAroundThatElementsMiddle) {
    // A row whose pivot is its top edge, and a button on its right.
    platform::RectTransform& row = ui.Box("row", {540, 960}, {800, 200}, ui.middle);
    row.pivot = {0.5f, 1.0f};
    platform::RectTransform& button = ui.Box("button", {250, -100}, {300, 120}, &row.gameObject());
    button.pivot = {1.0f, 0.0f};  // its own pivot is not its middle either
    overlay().Show(&row.gameObject(), &button.gameObject());
    EXPECT_EQ(overlay().target(), &row.gameObject());
    EXPECT_EQ(overlay().centreOn(), &button.gameObject());
    EXPECT_NEAR(overlay().radius, std::sqrt(400.0f * 400.0f + 100.0f * 100.0f), 1e-3f) << "the row's size";
    // The button spans x 490..790 and y 860..980 of the canvas: its middle.
    ExpectVectorNear(ui.veilMaterial().GetVector("_Center"), {640, 920, 0, 0}, "the button's middle");
    EXPECT_FLOAT_EQ(Slider(), 1500);

    // It follows the button (a list scrolling), and a plain Show afterwards is back on the pivot.
    button.transform().SetLocalPosition({250, -50, 0});
    ui.Step();
    ExpectVectorNear(ui.veilMaterial().GetVector("_Center"), {640, 970, 0, 0}, "moved with the button");
    overlay().Hide();
    EXPECT_EQ(overlay().centreOn(), nullptr);
    overlay().Show(&row.gameObject());
    ExpectVectorNear(ui.veilMaterial().GetVector("_Center"), {540, 960, 0, 0}, "the row's pivot");
}

TEST_F(CircleGuidanceTest, ACentreElementDestroyedWhileShownLeavesTheHoleWhereItWas) {
    platform::RectTransform& row = ui.Box("row", {540, 960}, {800, 200}, ui.middle);
    platform::RectTransform& button = ui.Box("button", {200, 0}, {300, 120}, &row.gameObject());
    overlay().Show(&row.gameObject(), &button.gameObject());
    platform::GameObject::Destroy(button.gameObject());
    ui.Step(2);
    row.transform().SetLocalPosition({540, 400, 0});
    ui.Step();
    EXPECT_TRUE(overlay().isShown());
    ExpectVectorNear(ui.veilMaterial().GetVector("_Center"), {740, 960, 0, 0}, "kept");
}

TEST_F(CircleGuidanceTest, ATargetDestroyedWhileShownLeavesTheHoleWhereItWas) {
    platform::RectTransform& row = ui.Box("row", {300, 300}, {200, 100}, ui.middle);
    overlay().Show(&row.gameObject());
    platform::GameObject::Destroy(row.gameObject());
    ui.Step(300);
    EXPECT_TRUE(overlay().isShown());
    ExpectVectorNear(ui.veilMaterial().GetVector("_Center"), {300, 300, 0, 0}, "kept");
    EXPECT_NEAR(Slider(), kHalfDiagonal, 1e-2f);
}

TEST_F(CircleGuidanceTest, ConversionHelpersGiveCanvasUnits) {
    ui.Step();
    EXPECT_EQ(overlay().WorldToCanvasPos(ui.canvas, {300, 200, 0}), (Vector2{300, 200}));
    EXPECT_EQ(overlay().WorldToCanvasPos(nullptr, {300, 200, 0}), (Vector2{0, 0}));

    // The viewport point seen by the UI camera, times the canvas size: the camera's view centre is the middle.
    platform::GameObject& cameraObject = ui.world().CreateGameObject("UICamera");
    cameraObject.transform().SetPosition({0, 0, -10});
    auto& camera = cameraObject.AddComponent<platform::Camera>();
    camera.orthographic = true;
    camera.orthographicSize = 960;
    EXPECT_EQ(overlay().WorldToCanvasPos({0, 0, 0}, platform::Rect{{0, 0}, {1080, 1920}}), (Vector2{0, 0}))
        << "no camera";
    overlay().UICamera = &camera;
    const Vector2 middle = overlay().WorldToCanvasPos({0, 0, 0}, platform::Rect{{0, 0}, {1080, 1920}});
    EXPECT_NEAR(middle.x, 540, 1e-2f);
    EXPECT_NEAR(middle.y, 960, 1e-2f);
}

}  // namespace circleguidancetest
