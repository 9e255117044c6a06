// Pointer dispatch through the UI step: button clicks (press and release on the same button), moving off and
// back, disabled buttons and their tint, a press that turns into a list's drag, toggles in a group, sliders.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UISystem.h"
#include "UITestSupport.h"

namespace uipointertest {

using platform::Button;
using platform::Color;
using platform::Vector2;

// A button with an image of its own, counting its clicks.
struct CountedButton {
    platform::Image* image = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

class UIPointerTest : public testing::Test {
protected:
    CountedButton& MakeButton(const std::string& name, Vector2 at, Vector2 size, platform::GameObject* parent = nullptr) {
        auto& b = buttons_.emplace_back(std::make_unique<CountedButton>());
        b->image = &ui.ImageBox(name, at, size, parent);
        b->button = &b->image->gameObject().AddComponent<Button>();
        b->button->onClick.AddListener([counted = b.get()] { ++counted->clicks; });
        return *b;
    }

    uitest::UIScene ui;
    std::vector<std::unique_ptr<CountedButton>> buttons_;
};

TEST_F(UIPointerTest, PressAndReleaseOnTheSameButtonClicksIt) {
    CountedButton& ok = MakeButton("Ok", {100, 100}, {200, 100});
    ui.Step();
    ui.Press({150, 150});
    EXPECT_EQ(ok.clicks, 0) << "a press alone is no click";
    ui.Release();
    EXPECT_EQ(ok.clicks, 1);
    ui.StepWith([] {
        platform::Input::PointerDown({160, 160});
        platform::Input::PointerUp();
    });
    EXPECT_EQ(ok.clicks, 2) << "press and release in one frame";
    ui.Tap({500, 500});
    EXPECT_EQ(ok.clicks, 2) << "beside it";
}

TEST_F(UIPointerTest, APressThatEndsOnAnotherButtonClicksNeither) {
    CountedButton& a = MakeButton("A", {0, 0}, {100, 100});
    CountedButton& b = MakeButton("B", {200, 0}, {100, 100});
    ui.Press({50, 50});
    ui.Move({250, 50});
    ui.Release();
    EXPECT_EQ(a.clicks, 0);
    EXPECT_EQ(b.clicks, 0);
    ui.Press({250, 50});
    ui.Move({50, 50});
    ui.Release();
    EXPECT_EQ(a.clicks, 0);
    EXPECT_EQ(b.clicks, 0);
}

TEST_F(UIPointerTest, MovingOffCancelsTheClickAndComingBackRestoresIt) {
    CountedButton& ok = MakeButton("Ok", {0, 0}, {100, 100});
    ui.Press({50, 50});
    ui.Move({500, 500});
    ui.Release();
    EXPECT_EQ(ok.clicks, 0) << "released off the button";
    ui.Press({50, 50});
    ui.Move({500, 500});
    ui.Move({60, 60});
    ui.Release();
    EXPECT_EQ(ok.clicks, 1) << "released back on it";
}

TEST_F(UIPointerTest, ADisabledButtonGivesNoClickAndShowsItsStateInTheTint) {
    CountedButton& ok = MakeButton("Ok", {0, 0}, {100, 100});
    const platform::ColorBlock colors = ok.button->colors;
    ui.Step();
    EXPECT_EQ(ok.image->tint(), colors.normalColor);
    ui.Press({50, 50});
    EXPECT_EQ(ok.image->tint(), colors.pressedColor);
    ui.Move({500, 500});
    EXPECT_EQ(ok.image->tint(), colors.normalColor) << "pressed only while over it";
    ui.Move({50, 50});
    EXPECT_EQ(ok.image->tint(), colors.pressedColor);
    ui.Release();
    EXPECT_EQ(ok.image->tint(), colors.normalColor);

    ok.button->interactable = false;
    ui.Step();
    EXPECT_EQ(ok.image->tint(), colors.disabledColor);
    ui.Tap({50, 50});
    EXPECT_EQ(ok.clicks, 1);
    EXPECT_EQ(ok.image->tint(), colors.disabledColor);
    ok.button->Press();
    EXPECT_EQ(ok.clicks, 1);

    ok.button->SetInteractable(true);
    EXPECT_EQ(ok.image->tint(), colors.normalColor);
    platform::CanvasGroup& group = ok.image->gameObject().AddComponent<platform::CanvasGroup>();
    group.interactable = false;
    ui.Tap({50, 50});
    EXPECT_EQ(ok.clicks, 1) << "a canvas group that is not interactable";
    // The image's own colour is kept; vertex colours carry colour times tint.
    ok.image->color = {1, 0, 0, 1};
    ok.button->SetInteractable(true);
    group.interactable = true;
    ok.button->SetInteractable(true);
    ASSERT_FALSE(ok.image->mesh().empty());
    EXPECT_EQ(ok.image->mesh()[0].color, (Color{colors.normalColor.r, 0, 0, 1}));
}

TEST_F(UIPointerTest, AButtonTheGameDestroysWhilePressedClicksNothing) {
    CountedButton& ok = MakeButton("Ok", {0, 0}, {100, 100});
    ui.Press({50, 50});
    platform::GameObject::Destroy(ok.image->gameObject());
    ui.Step();
    buttons_.clear();
    ui.Release();
    ui.Tap({50, 50});
    EXPECT_EQ(platform::UISystem::Current()->pointer().pointerPress, nullptr);
}

TEST_F(UIPointerTest, ADragStartedOnAButtonInAListScrollsTheListAndClicksNothing) {
    platform::Image& view = ui.ImageBox("View", {0, 0}, {400, 400});
    platform::RectTransform& content = ui.Box("Content", {0, 0}, {400, 1000}, &view.gameObject());
    content.pivot = {0, 1};
    content.SetAnchors({0, 1}, {0, 1});
    content.SetAnchoredPosition({0, 0});
    platform::ScrollRect& list = view.gameObject().AddComponent<platform::ScrollRect>();
    list.content = &content;
    list.inertia = false;
    CountedButton& item = MakeButton("Item", {0, -100}, {400, 100}, &content.gameObject());  // the top row
    ui.Step();
    ASSERT_FLOAT_EQ(list.verticalNormalizedPosition(), 1);

    ui.Press({200, 350});  // on the item
    ui.Move({200, 355});   // within the drag threshold: still a press
    EXPECT_FALSE(list.dragging());
    ui.Move({200, 450});
    EXPECT_TRUE(list.dragging());
    ui.Release();
    EXPECT_EQ(item.clicks, 0);
    EXPECT_NEAR(content.anchoredPosition().y, 100, 1e-3f) << "the content followed the finger up";
    EXPECT_LT(list.verticalNormalizedPosition(), 1);

    ui.Tap({200, 300});
    EXPECT_EQ(item.clicks, 0) << "where the item was";
    ui.Tap({200, 450});
    EXPECT_EQ(item.clicks, 1) << "a tap on the moved item";
}

TEST_F(UIPointerTest, TogglesInAGroupAreOnOneAtATime) {
    platform::GameObject& groupObject = ui.Box("Tabs", {0, 0}, {600, 100}).gameObject();
    platform::ToggleGroup& group = groupObject.AddComponent<platform::ToggleGroup>();
    std::vector<platform::Toggle*> toggles;
    std::vector<int> changes(3, 0);
    for (int i = 0; i < 3; ++i) {
        platform::Image& tab = ui.ImageBox("Tab" + std::to_string(i), {i * 200.0f, 0}, {200, 100}, &groupObject);
        platform::Image& check = ui.ImageBox("Check", {0, 0}, {20, 20}, &tab.gameObject());
        platform::Toggle& toggle = tab.gameObject().AddComponent<platform::Toggle>();
        toggle.graphic = &check;
        toggle.SetGroup(&group);
        toggle.onValueChanged.AddListener([&changes, i](bool) { ++changes[static_cast<std::size_t>(i)]; });
        toggles.push_back(&toggle);
    }
    ui.Step();  // the group starts: one toggle is turned on
    auto onStates = [&] {
        std::vector<bool> on;
        for (const platform::Toggle* t : toggles) on.push_back(t->isOn());
        return on;
    };
    EXPECT_EQ(onStates(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(toggles[0]->graphic->enabled());
    EXPECT_FALSE(toggles[1]->graphic->enabled());

    ui.Tap({300, 50});
    EXPECT_EQ(onStates(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(changes, (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(toggles[1]->graphic->enabled());
    EXPECT_FALSE(toggles[0]->graphic->enabled());

    ui.Tap({300, 50});  // the one that is on stays on
    EXPECT_EQ(onStates(), (std::vector<bool>{false, true, false}));
    toggles[1]->SetIsOn(false);
    EXPECT_EQ(onStates(), (std::vector<bool>{false, true, false}));
    toggles[2]->SetIsOn(true);
    EXPECT_EQ(onStates(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(group.ActiveToggle(), toggles[2]);

    group.allowSwitchOff = true;
    ui.Tap({500, 50});
    EXPECT_EQ(onStates(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(group.AnyTogglesOn());
}

TEST_F(UIPointerTest, ALoneToggleFlipsOnEveryClick) {
    platform::Image& box = ui.ImageBox("Sound", {0, 0}, {100, 100});
    platform::Toggle& toggle = box.gameObject().AddComponent<platform::Toggle>();
    std::vector<bool> seen;
    toggle.onValueChanged.AddListener([&seen](bool on) { seen.push_back(on); });
    ui.Tap({50, 50});
    ui.Tap({50, 50});
    toggle.SetIsOnWithoutNotify(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(toggle.isOn());
}

TEST_F(UIPointerTest, SlidersKeepTheirValueInRangeAndDriveTheFill) {
    platform::RectTransform& bar = ui.Box("Bar", {0, 0}, {400, 40});
    bar.gameObject().AddComponent<platform::Image>();  // the track takes the presses
    platform::RectTransform& fill = ui.Box("Fill", {0, 0}, {0, 0}, &bar.gameObject());
    fill.gameObject().AddComponent<platform::Image>();
    platform::Slider& slider = bar.gameObject().AddComponent<platform::Slider>();
    slider.fillRect = &fill;
    std::vector<float> seen;
    slider.onValueChanged.AddListener([&seen](float v) { seen.push_back(v); });
    struct ValueCase {
        float set, value, fillWidth;
    };
    for (ValueCase c : {ValueCase{0.25f, 0.25f, 100}, ValueCase{2, 1, 400}, ValueCase{-1, 0, 0}}) {
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.value(), c.value) << c.set;
        EXPECT_NEAR(fill.screenRect().width(), c.fillWidth, 1e-3f) << c.set;
        EXPECT_NEAR(fill.screenRect().height(), 40, 1e-3f) << c.set;
    }
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 1, 0}));

    ui.Tap({300, 20});
    EXPECT_FLOAT_EQ(slider.value(), 0) << "not interactable by default";
    slider.interactable = true;
    ui.Tap({300, 20});
    EXPECT_NEAR(slider.value(), 0.75f, 1e-4f);
}

}  // namespace uipointertest
