// The rectangular highlight: half sizes and centre of the hole on a target, a start no smaller than the reach to
// the canvas's farthest corner (and never below an earlier, larger size), closing in, presses let through the hole
// only, and the last one made per game.
#include "guide/RectGuidance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/GameWorld.h"
#include "guide/GuidanceTestSupport.h"
#include "platform/ui/UIRaycast.h"

namespace rectguidancetest {

using guidancetest::GuidanceScene;

// Middle of the reference screen to a corner.
const float kCornerReach = std::sqrt(540.0f * 540.0f + 960.0f * 960.0f);

// Builds a highlight over the reference screen, with the targets placed in a layer below it so
// that it can hold back their presses. The scene is declared before the two pointers, which refer
// to components it owns.
class RectGuidanceTest : public ::testing::Test {
protected:
    RectGuidanceTest() {
        platform::GameObject& veil = ui.world().CreateGameObject("rectGuidanceImg", &ui.front->transform());
        // Stretched over its parent, so a press anywhere on the screen meets the image unless the
        // hole lets it through.
        veil.AddComponent<platform::RectTransform>().Stretch();
        image = &veil.AddComponent<platform::Image>();
        // The object starts inactive and is left so; Init has to switch it on, which the first
        // test checks.
        veil.SetActive(false);
        overlay = &veil.AddComponent<RectGuidance>();
        overlay->canvas = ui.canvas;
    }
    // Returns the image's own material by reference, so the values read are those the overlay last
    // wrote.
    platform::Material& material() { return image->material; }

    GuidanceScene ui;
    platform::Image* image = nullptr;
    RectGuidance* overlay = nullptr;
};

TEST_F(RectGuidanceTest, InitPutsTheHoleOnTheTargetAndStartsItAtTheFarthestCanvasCorner) {
    platform::RectTransform& row = ui.Box("row", {540, 960}, {200, 100}, ui.middle);
    // One frame has to pass before Init so that the canvas has its scale; the corner distances are
    // measured in canvas units.
    ui.Step();  // the canvas scaler
    overlay->Init(&row.gameObject());

    EXPECT_TRUE(overlay->gameObject().activeSelf());
    EXPECT_EQ(overlay->target, &row.gameObject());
    // The targets are half sizes: the 200 by 100 box gives 100 and 50.
    EXPECT_FLOAT_EQ(overlay->targetOffsetX, 100);
    EXPECT_FLOAT_EQ(overlay->targetOffsetY, 50);
    EXPECT_EQ(material().GetVector("_Center"), (platform::Vector4{540, 960, 0, 0}));
    // From the exact middle the four corners are equally far, about 1101.5, so both half sizes
    // start with the same value.
    EXPECT_NEAR(overlay->currentOffsetX, kCornerReach, 1e-2f);
    EXPECT_NEAR(overlay->currentOffsetY, kCornerReach, 1e-2f);
    // Init has to write the starting sizes to the material itself, since no frame runs between it
    // and this check.
    EXPECT_FLOAT_EQ(material().GetFloat("_SliderX"), overlay->currentOffsetX);
    EXPECT_FLOAT_EQ(material().GetFloat("_SliderY"), overlay->currentOffsetY);
}

TEST_F(RectGuidanceTest, TheCentreIsTheRectanglesMiddleWhereverItsPivot) {
    platform::RectTransform& row = ui.Box("row", {100, 200}, {200, 100}, ui.middle);
    // With the pivot in the lower left corner, the box at (100, 200) spans 100 to 300 across and
    // 200 to 300 up. Its middle is (200, 250), and using the pivot instead would give (100, 200).
    row.pivot = {0, 0};
    ui.Step();
    overlay->Init(&row.gameObject());
    EXPECT_EQ(material().GetVector("_Center"), (platform::Vector4{200, 250, 0, 0}));
    // From (200, 250): the lower-left and upper-right corners reach the width's half size, the others the
    // height's; the farthest of each pair counts.
    EXPECT_NEAR(overlay->currentOffsetX, std::sqrt(880.0f * 880.0f + 1670.0f * 1670.0f), 1e-2f);
    // The upper left corner is 200 across and 1670 up from the centre, about 1681.9. The lower
    // right one is 880 and 250 away, about 914.8, so the first decides. For the width it is the
    // upper right corner, at about 1887.7.
    EXPECT_NEAR(overlay->currentOffsetY, std::sqrt(200.0f * 200.0f + 1670.0f * 1670.0f), 1e-2f);
}

TEST_F(RectGuidanceTest, AnEarlierLargerHoleIsNotShrunkBackAtInit) {
    platform::RectTransform& row = ui.Box("row", {540, 960}, {200, 100}, ui.middle);
    ui.Step();
    // Larger than the corner reach of about 1101.5, so Init must keep it. Only the width is set,
    // which shows that each half size is decided for itself.
    overlay->currentOffsetX = 5000;
    overlay->Init(&row.gameObject());
    EXPECT_FLOAT_EQ(overlay->currentOffsetX, 5000);
    EXPECT_NEAR(overlay->currentOffsetY, kCornerReach, 1e-2f);
}

TEST_F(RectGuidanceTest, BothHalfSizesCloseInWithoutPassingTheirTargetsThenSettle) {
    platform::RectTransform& row = ui.Box("row", {540, 960}, {200, 100}, ui.middle);
    ui.Step();
    overlay->Init(&row.gameObject());
    EXPECT_FLOAT_EQ(overlay->shrinkTime, 0.5f);
    float x = material().GetFloat("_SliderX");
    float y = material().GetFloat("_SliderY");
    // Over these 120 frames both sizes must shrink in every single frame and stay at or above
    // their targets, apart from a small rounding tolerance. A hole that went below its target
    // would cover the edge of the thing it points at.
    for (int frame = 0; frame < 120; ++frame) {
        ui.Step();
        const float nx = material().GetFloat("_SliderX");
        const float ny = material().GetFloat("_SliderY");
        EXPECT_LT(nx, x) << frame;
        EXPECT_LT(ny, y) << frame;
        EXPECT_GE(nx, 100 - 1e-3f) << frame;
        EXPECT_GE(ny, 50 - 1e-3f) << frame;
        x = nx;
        y = ny;
    }
    ui.Step(600);
    // Steps below a millionth of the size are not taken: it settles a hair off.
    EXPECT_NEAR(material().GetFloat("_SliderX"), 100, 1e-2f);
    EXPECT_NEAR(material().GetFloat("_SliderY"), 50, 1e-2f);
    // The version shows whether the material was changed. Once the hole has settled it must stay
    // the same, so a resting highlight does not go on changing the material each frame.
    const std::uint64_t version = material().version();
    ui.Step(30);
    EXPECT_EQ(material().version(), version);
}

TEST_F(RectGuidanceTest, PressesPassThroughTheRectangleOnly) {
    // The hole will span 440 to 640 across and 910 to 1010 up. The second button lies directly
    // underneath, from 810 to 910, so it is covered by the image alone.
    guidancetest::CountedButton& inside = ui.ButtonBox("inside", {540, 960}, {200, 100}, ui.middle);
    guidancetest::CountedButton& below = ui.ButtonBox("below", {540, 860}, {200, 100}, ui.middle);
    ui.Step();
    overlay->Init(&inside.button->gameObject());
    // The hole starts larger than the canvas, so presses outside the target are held back only
    // after it has closed in.
    ui.Step(600);

    // This point is 95 and 45 from the centre, near a corner. An ellipse with the same half sizes
    // would leave it out, so it tells the two shapes apart. The next point is 5 above the upper
    // edge.
    EXPECT_TRUE(overlay->HoleContainsScreenPoint({635, 1005}));
    EXPECT_FALSE(overlay->HoleContainsScreenPoint({540, 1015}));
    EXPECT_EQ(platform::RaycastTopmost({540, 1015}), image);
    ui.Tap({600, 990});
    ui.Tap({540, 850});
    EXPECT_EQ(inside.clicks, 1);
    EXPECT_EQ(below.clicks, 0);

    // A hidden highlight must hold back nothing: the same tap that was stopped above now reaches
    // the lower button, and its count goes from 0 to 1.
    overlay->Hide();
    EXPECT_FALSE(overlay->isShown());
    ui.Tap({540, 850});
    EXPECT_EQ(below.clicks, 1);
}

// The last one made replaces the earlier one, and each game has its own, so a new game starts with
// none.
TEST_F(RectGuidanceTest, InstanceIsTheLastMadeInThisGame) {
    EXPECT_EQ(RectGuidance::instance(), overlay);
    platform::GameObject& other = ui.world().CreateGameObject("another");
    other.AddComponent<platform::Image>();
    auto& second = other.AddComponent<RectGuidance>();
    EXPECT_EQ(RectGuidance::instance(), &second);
    {
        Framework::GameWorld elsewhere;
        EXPECT_EQ(RectGuidance::instance(), nullptr);
    }
    // Makes the fixture's game the current one again before its objects are used, as instance()
    // answers for the current game.
    ui.test().game().MakeCurrent();
    platform::GameObject::Destroy(other);
    // The destroyed object is gone after the next frame. The first overlay still exists, but
    // instance() does not fall back to it.
    ui.Step();
    EXPECT_EQ(RectGuidance::instance(), nullptr) << "gone with its object";
}

}  // namespace rectguidancetest
