// The guide's hand and highlight for UI steps: binding below "Main", lifting the click target above the veil and
// putting it back as it was, the hand's endless tap, presses while guided, and the shipped scene's overlay and hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/DataTestSupport.h"
#include "guide/GuidanceTestSupport.h"
#include "guide/GuideManager.h"
#include "platform/scene/Camera.h"
#include "platform/core/Ease.h"
#include "platform/core/Tween.h"
#include "platform/ui/UIRaycast.h"
#include "shell/ShellTestSupport.h"

namespace guideguidancetest {

using guidancetest::CountedButton;
using guidancetest::GuidanceScene;
using platform::Vector2;

class GuideGuidanceTest : public ::testing::Test {
protected:
    GuideGuidanceTest() {
        // A panel row on the panel layer with its gold button, and another button of the panel.
        row = &ui.Box("row", {540, 960}, {600, 120}, ui.middle).gameObject();
        gold = &ui.ButtonBox("gold", {200, 0}, {160, 80}, row);  // right side of the row, pivot in its middle
        other = &ui.ButtonBox("other", {540, 400}, {300, 100}, ui.middle);
        guide().OnInit();
    }
    static GuideManager& guide() { return GuideManager::instance(); }
    platform::GameObject& goldObject() { return gold->button->gameObject(); }
    float HandY() { return ui.hand->transform().localPosition().y; }

    datatest::TempDataDir dir_;
    datatest::QuietLog quiet_;
    GuidanceScene ui;
    platform::GameObject* row = nullptr;
    CountedButton* gold = nullptr;
    CountedButton* other = nullptr;
};

TEST_F(GuideGuidanceTest, OnInitBindsTheOverlayAndTheHandBelowMain) {
    EXPECT_EQ(guide().circleGuidance.get(), ui.overlay);
    EXPECT_EQ(guide().handObj.get(), ui.hand);
    EXPECT_FALSE(ui.hand->activeSelf());
    EXPECT_FALSE(ui.overlay->gameObject().activeSelf());
}

TEST_F(GuideGuidanceTest, ShowGuidanceLiftsTheClickTargetPointsTheHandAndVeilsAroundTheHighlight) {
    guide().ShowGuidance(row, &goldObject());

    const auto* lifted = goldObject().GetComponent<platform::Canvas>();
    ASSERT_NE(lifted, nullptr);
    EXPECT_TRUE(lifted->overrideSorting);
    EXPECT_EQ(lifted->sortingOrder, 51);
    EXPECT_EQ(lifted->renderOrder(), 51);

    EXPECT_TRUE(ui.hand->activeSelf());
    EXPECT_EQ(ui.hand->transform().parent(), &goldObject().transform());
    EXPECT_EQ(ui.hand->transform().localPosition(), (platform::Vector3{0, -100, 0}));

    ASSERT_TRUE(ui.overlay->isShown());
    EXPECT_EQ(ui.overlay->target(), row);
    // As large as around the row, centred on the button to press.
    EXPECT_EQ(ui.veilMaterial().GetVector("_Center"), (platform::Vector4{740, 960, 0, 0}));
    EXPECT_NEAR(ui.overlay->radius, std::sqrt(300.0f * 300.0f + 60.0f * 60.0f), 1e-3f);
}

TEST_F(GuideGuidanceTest, TheHandTapsUpOnceASecondFromBelowWithTheDefaultEase) {
    guide().ShowHandClickAnim(&goldObject());
    struct Case {
        int frames;  // since the start
        float t;     // into the current tap
    };
    int at = 0;
    for (const Case& c : {Case{15, 0.25f}, Case{30, 0.5f}, Case{54, 0.9f}, Case{75, 0.25f}, Case{150, 0.5f}}) {
        ui.Step(c.frames - at);
        at = c.frames;
        EXPECT_NEAR(HandY(), -100 + 100 * platform::Evaluate(platform::Ease::OutQuad, c.t), 0.05f) << c.frames;
        EXPECT_EQ(ui.hand->transform().localPosition().x, 0);
    }
    EXPECT_EQ(platform::Tweens::TweensByTarget(&ui.hand->transform()).size(), 1u);
}

TEST_F(GuideGuidanceTest, ShowingTheHandAgainMovesItAndRestartsItsTap) {
    guide().ShowHandClickAnim(&goldObject());
    ui.Step(40);
    guide().ShowHandClickAnim(&other->button->gameObject());
    EXPECT_EQ(ui.hand->transform().parent(), &other->button->gameObject().transform());
    EXPECT_EQ(HandY(), -100);
    EXPECT_EQ(platform::Tweens::TweensByTarget(&ui.hand->transform()).size(), 1u) << "the old tap is gone";
    ui.Step(30);
    EXPECT_NEAR(HandY(), -25, 0.05f);
}

TEST_F(GuideGuidanceTest, WhileGuidedOnlyTheClickTargetAndTheHoleTakePresses) {
    guide().ShowGuidance(row, &goldObject());
    ui.Step(60);
    ui.Tap({740, 960});  // the gold button, in the hole and lifted
    ui.Tap({540, 400});  // the panel's other button, under the veil
    EXPECT_EQ(gold->clicks, 1);
    EXPECT_EQ(other->clicks, 0);
    EXPECT_EQ(platform::RaycastTopmost({540, 400}), ui.veilImage);

    // The hand over the button takes nothing from it: a tap where the hand's image lies still clicks.
    ui.Step(50);
    const platform::Rect handRect = ui.hand->GetComponent<platform::RectTransform>()->screenRect();
    ASSERT_TRUE(handRect.Contains({740, 935}));
    ui.Tap({740, 935});
    EXPECT_EQ(gold->clicks, 2);
}

TEST_F(GuideGuidanceTest, APressInsideTheHoleButOffTheGuidedButtonDoesNothing) {
    // Another button of the same row, well inside the hole around it.
    CountedButton& sibling = ui.ButtonBox("sibling", {-60, 0}, {160, 80}, row);
    guide().ShowGuidance(row, &goldObject());
    ui.Step(60);
    ASSERT_TRUE(ui.overlay->HoleContainsScreenPoint({480, 960}));
    ASSERT_TRUE(ui.overlay->HoleContainsScreenPoint({540, 960}));
    EXPECT_EQ(platform::RaycastTopmost({480, 960}), ui.veilImage);
    EXPECT_EQ(platform::RaycastTopmost({540, 960}), ui.veilImage) << "the row itself";
    ui.Tap({480, 960});
    EXPECT_EQ(sibling.clicks, 0);
    EXPECT_EQ(gold->clicks, 0);
    ui.Tap({740, 960});
    EXPECT_EQ(gold->clicks, 1);
    EXPECT_EQ(sibling.clicks, 0);

    guide().HideGuidance(&goldObject());
    ui.Step();
    ui.Tap({480, 960});
    EXPECT_EQ(sibling.clicks, 1) << "pressable again once the veil is gone";
}

TEST_F(GuideGuidanceTest, AClickTargetFarFromTheHighlightTakesTheHoleAndItsNeighbourNoPress) {
    // Highlight one thing, point at another far from it.
    CountedButton& far = ui.ButtonBox("far", {540, 1700}, {200, 100}, ui.middle);
    CountedButton& beside = ui.ButtonBox("beside", {840, 1700}, {200, 100}, ui.middle);
    guide().ShowGuidance(row, &far.button->gameObject());
    ui.Step(60);
    EXPECT_EQ(ui.veilMaterial().GetVector("_Center"), (platform::Vector4{540, 1700, 0, 0}));
    ASSERT_TRUE(ui.overlay->HoleContainsScreenPoint({840 - 60, 1700}));
    ui.Tap({540, 1700});
    ui.Tap({840 - 60, 1700});
    EXPECT_EQ(far.clicks, 1);
    EXPECT_EQ(beside.clicks, 0);
}

TEST_F(GuideGuidanceTest, HideGuidanceUndoesEveryPartOfIt) {
    guide().ShowGuidance(row, &goldObject());
    ui.Step(20);
    guide().HideGuidance(&goldObject());

    EXPECT_FALSE(ui.hand->activeSelf());
    EXPECT_EQ(ui.hand->transform().parent(), &ui.front->transform()) << "home again";
    EXPECT_TRUE(platform::Tweens::TweensByTarget(&ui.hand->transform()).empty());
    EXPECT_FALSE(ui.overlay->isShown());
    EXPECT_FALSE(ui.overlay->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(ui.veilMaterial().GetFloat("_Slider"), 1500);
    ui.Step();
    EXPECT_EQ(goldObject().GetComponent<platform::Canvas>(), nullptr) << "the lift's canvas went at the frame's end";

    ui.Tap({540, 400});
    EXPECT_EQ(other->clicks, 1);
    ui.Tap({740, 960});
    EXPECT_EQ(gold->clicks, 1);
}

TEST_F(GuideGuidanceTest, AClickTargetWithACanvasOfItsOwnGetsItBackAsItWas) {
    auto& own = goldObject().AddComponent<platform::Canvas>();
    own.sortingOrder = 3;
    guide().ShowGuidance(row, &goldObject());
    EXPECT_EQ(goldObject().GetComponents<platform::Canvas>().size(), 1u);
    EXPECT_TRUE(own.overrideSorting);
    EXPECT_EQ(own.sortingOrder, 51);
    guide().HideGuidance(&goldObject());
    ui.Step();
    ASSERT_EQ(goldObject().GetComponent<platform::Canvas>(), &own);
    EXPECT_FALSE(own.overrideSorting);
    EXPECT_EQ(own.sortingOrder, 3);
}

TEST_F(GuideGuidanceTest, ShownTwiceHiddenOnceLeavesNothingBehind) {
    guide().ShowGuidance(row, &goldObject());
    guide().ShowGuidance(row, &goldObject());
    EXPECT_EQ(goldObject().GetComponents<platform::Canvas>().size(), 1u);
    guide().HideGuidance(&goldObject());
    ui.Step();
    EXPECT_EQ(goldObject().GetComponent<platform::Canvas>(), nullptr);

    // Hidden and shown again within one frame: a new lift while the old one is still on its way out.
    guide().ShowGuidance(row, &goldObject());
    guide().HideGuidance(&goldObject());
    guide().ShowGuidance(row, &goldObject());
    ui.Step();
    const auto* lifted = goldObject().GetComponent<platform::Canvas>();
    ASSERT_NE(lifted, nullptr);
    EXPECT_EQ(lifted->sortingOrder, 51);
}

TEST_F(GuideGuidanceTest, HidingATargetThatWasNeverShownTouchesNotItsCanvas) {
    auto& own = goldObject().AddComponent<platform::Canvas>();
    own.sortingOrder = 7;
    guide().HideGuidance(&goldObject());
    ui.Step();
    EXPECT_EQ(goldObject().GetComponent<platform::Canvas>(), &own);
    EXPECT_EQ(own.sortingOrder, 7);
}

TEST_F(GuideGuidanceTest, TheHandOutlivesAPanelDestroyedAfterHiding) {
    guide().ShowGuidance(row, &goldObject());
    guide().HideGuidance(&goldObject());
    platform::GameObject::Destroy(*row);
    ui.Step();
    ASSERT_NE(guide().handObj.get(), nullptr);
    guide().ShowHandClickAnim(&other->button->gameObject());
    EXPECT_TRUE(ui.hand->activeSelf());
}

TEST_F(GuideGuidanceTest, AHandLostWithItsPanelIsReportedNotUsed) {
    guide().ShowGuidance(row, &goldObject());
    platform::GameObject::Destroy(*row);
    ui.Step();
    EXPECT_EQ(guide().handObj.get(), nullptr);
    LogCapture log;
    guide().ShowHandClickAnim(&other->button->gameObject());
    guide().HideGuidance(&other->button->gameObject());
    EXPECT_EQ(datatest::Errors(log), (std::vector<std::string>{"[MyLog]ShowHandClickAnim: no hand at Main/UIPanel/Canvas/Front/hand"}));
    ui.Step(5);
}

TEST(GuideGuidanceWithoutUi, NothingIsBoundAndShowingReportsIt) {
    datatest::TempDataDir dir;
    datatest::QuietLog quiet;
    test::TestWorld world;
    GuideManager::instance().OnInit();
    EXPECT_EQ(GuideManager::instance().circleGuidance.get(), nullptr);
    EXPECT_EQ(GuideManager::instance().handObj.get(), nullptr);
    platform::GameObject& target = world.world().CreateGameObject("target");
    target.AddComponent<platform::RectTransform>();
    LogCapture log;
    GuideManager::instance().ShowGuidance(&target, &target);
    GuideManager::instance().ShowGuidance(nullptr, &target);
    GuideManager::instance().HideGuidance(&target);
    EXPECT_EQ(datatest::Errors(log),
              (std::vector<std::string>{"[MyLog]ShowHandClickAnim: no hand at Main/UIPanel/Canvas/Front/hand",
                                        "[MyLog]ShowGuidance: no overlay at Main/UIPanel/Canvas/Front/circleGuidanceImg",
                                        "[MyLog]ShowGuidance: no highlight or click target"}));
    world.Step();
}

// ---- the shipped scene

class ShippedGuidanceTest : public shelltest::ShellSceneTest {};

TEST_F(ShippedGuidanceTest, TheMainSceneHasTheOverlayAndTheHandTheGuideBinds) {
    LoadMainScene();
    world->Step();  // Main starts the game, which binds the guide
    GuideManager& guide = GuideManager::instance();
    CircleGuidance* overlay = guide.circleGuidance.get();
    platform::GameObject* hand = guide.handObj.get();
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(hand, nullptr);
    platform::GameObject* main = world->world().Find("Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(&overlay->transform(), main->transform().Find("UIPanel/Canvas/Front/circleGuidanceImg"));
    EXPECT_EQ(&hand->transform(), main->transform().Find("UIPanel/Canvas/Front/hand"));
    EXPECT_FALSE(overlay->gameObject().activeSelf());
    EXPECT_FALSE(hand->activeSelf());

    // The veil: full screen, a plain sprite, its cut-out material; the hole in the root canvas's units.
    const auto* veil = overlay->gameObject().GetComponent<platform::Image>();
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(overlay->material, &veil->material);
    EXPECT_EQ(veil->sprite, "ui/white");
    EXPECT_TRUE(veil->raycastTarget);
    EXPECT_FALSE(veil->material.shader.empty());
    for (const char* parameter : {"_Color", "_Center", "_Slider"}) EXPECT_TRUE(veil->material.HasProperty(parameter)) << parameter;
    EXPECT_FLOAT_EQ(veil->material.GetFloat("_Slider"), 1500);
    const platform::Rect veilRect = overlay->gameObject().GetComponent<platform::RectTransform>()->screenRect();
    EXPECT_EQ(veilRect, (platform::Rect{{0, 0}, {static_cast<float>(platform::Screen::width()),
                                                  static_cast<float>(platform::Screen::height())}}));
    ASSERT_NE(overlay->canvas, nullptr);
    EXPECT_TRUE(overlay->canvas->isRootCanvas());
    EXPECT_EQ(overlay->UICamera, main->transform().Find("UIPanel/UICamera")->gameObject().GetComponent<platform::Camera>());

    // The hand: its picture, and no hits of its own over the button it points at.
    const auto* handImage = hand->GetComponent<platform::Image>();
    ASSERT_NE(handImage, nullptr);
    EXPECT_EQ(handImage->sprite, "ui/hand");
    EXPECT_FALSE(handImage->raycastTarget);
}

}  // namespace guideguidancetest
