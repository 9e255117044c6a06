// Per-frame input: key and pointer edges last one frame, taps lift themselves, names map both ways.
#include "platform/scene/Input.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using platform::Input;
using platform::Key;

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

TEST_F(InputTest, HeldKeyHasOneDownFrameAndOneUpFrame) {
    Input::BeginFrame();
    Input::PressKey(Key::Escape);
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    Input::PressKey(Key::Escape);  // a repeat while held is not a new press
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    Input::BeginFrame();
    Input::ReleaseKey(Key::Escape);
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_FALSE(Input::GetKey(Key::Escape));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyUp(Key::Escape));
}

TEST_F(InputTest, TappedKeyLiftsAtTheNextFrame) {
    Input::BeginFrame();
    Input::TapKey(Key::F2);
    EXPECT_TRUE(Input::GetKeyDown(Key::F2));
    EXPECT_FALSE(Input::GetKeyDown(Key::F1));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyUp(Key::F2));
    EXPECT_FALSE(Input::GetKey(Key::F2));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyUp(Key::F2));
}

TEST_F(InputTest, NoneAndOutOfRangeKeysNeverPress) {
    Input::PressKey(Key::None);
    Input::TapKey(Key::Count);
    EXPECT_FALSE(Input::GetKey(Key::None));
    EXPECT_FALSE(Input::GetKeyDown(Key::Count));
}

TEST_F(InputTest, PointerIsButtonZeroOnly) {
    Input::BeginFrame();
    Input::PointerDown({10, 20});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::mousePosition().x, 10);
    EXPECT_EQ(Input::mousePosition().y, 20);
    Input::BeginFrame();
    Input::PointerMove({30, 40});
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition().x, 30);
    Input::PointerUp();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::touchCount(), 1);  // the release frame still counts the touch
    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
    Input::PointerUp();  // nothing to release
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, ResetForgetsEverythingButTheScreen) {
    platform::Screen::SetSize(720, 1280);
    Input::PressKey(Key::A);
    Input::PointerDown({5, 5});
    Input::Reset();
    EXPECT_FALSE(Input::GetKey(Key::A));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition().x, 0);
    EXPECT_EQ(platform::Screen::width(), 720);
    platform::Screen::SetSize(0, -5);
    EXPECT_EQ(platform::Screen::width(), 1);
    EXPECT_EQ(platform::Screen::height(), 1);
    platform::Screen::SetSize(platform::Screen::kReferenceWidth, platform::Screen::kReferenceHeight);
}

TEST(KeyNames, RoundTripAndRefuseOthers) {
    for (int k = static_cast<int>(Key::A); k < static_cast<int>(Key::Count); ++k) {
        const Key key = static_cast<Key>(k);
        EXPECT_EQ(platform::KeyFromName(platform::KeyName(key)), key) << k;
    }
    EXPECT_EQ(platform::KeyFromName("q"), Key::Q);
    EXPECT_EQ(platform::KeyName(Key::F10), "F10");
    // The menu keys, as scripts spell them.
    const std::pair<Key, const char*> menuKeys[] = {{Key::Escape, "Escape"}, {Key::Up, "Up"},     {Key::Down, "Down"},
                                                    {Key::Left, "Left"},     {Key::Right, "Right"}, {Key::Enter, "Enter"},
                                                    {Key::Tab, "Tab"}};
    for (const auto& [key, name] : menuKeys) {
        EXPECT_EQ(platform::KeyName(key), name);
        EXPECT_EQ(platform::KeyFromName(name), key) << name;
    }
    for (const char* bad : {"", "F0", "F13", "f1", "escape", "AB", "1", "Space", "up", "tab", "Return", "enter", "TAB", "UpArrow"}) {
        EXPECT_FALSE(platform::KeyFromName(bad).has_value()) << bad;
    }
    EXPECT_EQ(platform::KeyName(Key::None), "");
}

}  // namespace
