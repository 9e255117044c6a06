// The window's events as the game's input, pushed through SDL's own queue (offscreen video: no display needed).
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/backend/sdl/GlWindow.h"
#include "platform/backend/sdl/WindowIcon.h"
#include "platform/backend/sdl/WindowInput.h"

namespace windowinputtest {

using platform::Key;
using platform::sdl::WindowEvent;
using platform::sdl::WindowInput;
using Type = WindowEvent::Type;

class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // A portrait window of 540 x 960 points on a screen of twice the pixels (high DPI).
        input.SetGeometry(540, 960, 1080, 1920);
    }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void Button(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    static void Motion(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    static void KeyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        Push(e);
    }
    static void Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        Push(e);
    }
    std::vector<WindowEvent> Drain() {
        std::vector<WindowEvent> out;
        while (input.PollOne(out)) {
        }
        return out;
    }

    WindowInput input;
};

WindowEvent At(Type type, float x, float y, bool ownFrame = false) {
    return {.type = type, .x = x, .y = y, .ownFrame = ownFrame};
}
WindowEvent Of(Type type) { return {.type = type}; }

TEST_F(WindowInputTest, TheMouseDrivesThePointerInScreenPixelsFromTheLowerLeft) {
    struct MouseCase {
        int windowW, windowH, screenW, screenH;
        int x, y;
        float px, py;
    };
    // Points' centres: the top left point is near the screen's top left, y counted up from the bottom.
    const MouseCase cases[] = {
        {540, 960, 540, 960, 0, 0, 0.5f, 959.5f},
        {540, 960, 540, 960, 539, 959, 539.5f, 0.5f},
        {540, 960, 1080, 1920, 270, 480, 541.0f, 959.0f},  // high DPI: two pixels a point
        {540, 960, 1080, 1920, 0, 959, 1.0f, 1.0f},
        {800, 600, 800, 600, 399, 299, 399.5f, 300.5f},  // resized to landscape
        {540, 960, 540, 960, -40, 2000, 0.0f, 0.0f},     // a drag held past the edge stays on it
    };
    for (const MouseCase& c : cases) {
        input.SetGeometry(c.windowW, c.windowH, c.screenW, c.screenH);
        Button(SDL_MOUSEBUTTONDOWN, c.x, c.y);
        Motion(c.x, c.y);
        Button(SDL_MOUSEBUTTONUP, c.x, c.y);
        EXPECT_EQ(Drain(), (std::vector<WindowEvent>{At(Type::PointerDown, c.px, c.py), At(Type::PointerMove, c.px, c.py),
                                                      Of(Type::PointerUp)}))
            << c.x << "," << c.y << " in " << c.windowW << "x" << c.windowH;
    }
}

TEST_F(WindowInputTest, OnlyTheLeftButtonPressesAndHoverIsNotADrag) {
    Motion(10, 10);
    Button(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT);
    Button(SDL_MOUSEBUTTONUP, 10, 10, 0, SDL_BUTTON_RIGHT);
    Button(SDL_MOUSEBUTTONUP, 10, 10);  // a release without a press
    EXPECT_TRUE(Drain().empty());
    EXPECT_FALSE(input.pointerDown());
}

TEST_F(WindowInputTest, TheFirstFingerIsThePointerAndTouchCopiesOfTheMouseAreIgnored) {
    input.SetGeometry(540, 960, 540, 960);
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    Button(SDL_MOUSEBUTTONDOWN, 270, 240, SDL_TOUCH_MOUSEID);  // SDL's mouse copy of the touch
    Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);                      // a second finger
    Finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f);
    Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f);
    Button(SDL_MOUSEBUTTONDOWN, 10, 10);  // the mouse waits while the finger is down
    Finger(SDL_FINGERUP, 8, 0.8f, 0.8f);
    Finger(SDL_FINGERUP, 7, 0.25f, 0.5f);
    Finger(SDL_FINGERDOWN, 8, 0.0f, 1.0f);  // now a new first finger
    EXPECT_EQ(Drain(), (std::vector<WindowEvent>{At(Type::PointerDown, 270, 720), At(Type::PointerMove, 135, 480),
                                                  Of(Type::PointerUp), At(Type::PointerDown, 0, 0)}));
}

TEST_F(WindowInputTest, WasdAndArrowsDragAroundTheCentreAndReleaseWhenLetGo) {
    input.SetGeometry(540, 960, 540, 960);
    const float r = input.stickRadius();
    EXPECT_FLOAT_EQ(r, 90.0f);
    const float d = r / std::sqrt(2.0f);
    KeyEvent(SDL_KEYDOWN, SDLK_w);
    KeyEvent(SDL_KEYDOWN, SDLK_w, KMOD_NONE, 1);  // a repeat changes nothing
    KeyEvent(SDL_KEYDOWN, SDLK_RIGHT);
    KeyEvent(SDL_KEYUP, SDLK_w);
    KeyEvent(SDL_KEYDOWN, SDLK_a);  // left and right cancel: no direction, the drag lifts
    KeyEvent(SDL_KEYUP, SDLK_a);
    KeyEvent(SDL_KEYUP, SDLK_RIGHT);
    KeyEvent(SDL_KEYDOWN, SDLK_DOWN);
    KeyEvent(SDL_KEYUP, SDLK_DOWN);
    EXPECT_EQ(Drain(), (std::vector<WindowEvent>{
                           At(Type::PointerDown, 270, 480), At(Type::PointerMove, 270, 480 + r, true),
                           At(Type::PointerMove, 270 + d, 480 + d), At(Type::PointerMove, 270 + r, 480),
                           Of(Type::PointerUp),
                           At(Type::PointerDown, 270, 480), At(Type::PointerMove, 270 + r, 480, true),
                           Of(Type::PointerUp),
                           At(Type::PointerDown, 270, 480), At(Type::PointerMove, 270, 480 - r, true),
                           Of(Type::PointerUp)}));
    // Steering keys are not game keys.
    EXPECT_FALSE(input.pointerDown());
}

TEST_F(WindowInputTest, AMousePressTakesOverFromTheKeysWhichWaitUntilItLifts) {
    input.SetGeometry(540, 960, 540, 960);
    const float r = input.stickRadius();
    KeyEvent(SDL_KEYDOWN, SDLK_d);
    Button(SDL_MOUSEBUTTONDOWN, 0, 959);
    KeyEvent(SDL_KEYDOWN, SDLK_w);  // held, but the mouse steers
    Button(SDL_MOUSEBUTTONUP, 0, 959);
    EXPECT_EQ(Drain(), (std::vector<WindowEvent>{
                           At(Type::PointerDown, 270, 480), At(Type::PointerMove, 270 + r, 480, true),
                           Of(Type::PointerUp), At(Type::PointerDown, 0.5f, 0.5f), Of(Type::PointerUp),
                           // the keys still held steer again
                           At(Type::PointerDown, 270, 480),
                           At(Type::PointerMove, 270 + r / std::sqrt(2.0f), 480 + r / std::sqrt(2.0f), true)}));
}

TEST_F(WindowInputTest, DebugKeysAreGameKeysAndF11OrAltEnterToggleFullscreen) {
    KeyEvent(SDL_KEYDOWN, SDLK_F1);
    KeyEvent(SDL_KEYDOWN, SDLK_F12);
    KeyEvent(SDL_KEYDOWN, SDLK_q);
    KeyEvent(SDL_KEYDOWN, SDLK_q, KMOD_NONE, 1);  // held down: one press
    KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
    KeyEvent(SDL_KEYDOWN, SDLK_F11);
    KeyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    KeyEvent(SDL_KEYDOWN, SDLK_RETURN);  // Enter alone presses a menu's focus
    KeyEvent(SDL_KEYDOWN, SDLK_TAB);
    KeyEvent(SDL_KEYDOWN, SDLK_SPACE);
    KeyEvent(SDL_KEYUP, SDLK_F1);
    EXPECT_EQ(Drain(), (std::vector<WindowEvent>{{.type = Type::Key, .key = Key::F1},
                                                  {.type = Type::Key, .key = Key::F12},
                                                  {.type = Type::Key, .key = Key::Q},
                                                  {.type = Type::Key, .key = Key::Escape},
                                                  Of(Type::Fullscreen), Of(Type::Fullscreen),
                                                  {.type = Type::Key, .key = Key::Enter},
                                                  {.type = Type::Key, .key = Key::Tab}}));
}

TEST_F(WindowInputTest, WithoutSteeringTheArrowsAreKeysAndAHeldDragLifts) {
    KeyEvent(SDL_KEYDOWN, SDLK_w);
    ASSERT_EQ(Drain().size(), 2u);  // down at the centre, then the push
    std::vector<WindowEvent> lifted;
    input.SetSteering(false, lifted);
    EXPECT_EQ(lifted, (std::vector<WindowEvent>{Of(Type::PointerUp)}));
    KeyEvent(SDL_KEYUP, SDLK_w);
    KeyEvent(SDL_KEYDOWN, SDLK_DOWN);
    KeyEvent(SDL_KEYDOWN, SDLK_DOWN, KMOD_NONE, 1);  // held: the focus walks on
    KeyEvent(SDL_KEYDOWN, SDLK_LEFT);
    KeyEvent(SDL_KEYDOWN, SDLK_s);  // no drag while the keys move a menu's focus
    EXPECT_EQ(Drain(), (std::vector<WindowEvent>{{.type = Type::Key, .key = Key::Down},
                                                  {.type = Type::Key, .key = Key::Down},
                                                  {.type = Type::Key, .key = Key::Left}}));
    input.SetSteering(true, lifted);
    KeyEvent(SDL_KEYDOWN, SDLK_UP);
    EXPECT_EQ(Drain().size(), 2u);  // steering again: a drag, no key
}

TEST_F(WindowInputTest, WindowEventsBecomeAppEvents) {
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Window(SDL_WINDOWEVENT_MINIMIZED);
    Window(SDL_WINDOWEVENT_RESTORED);
    Window(SDL_WINDOWEVENT_SIZE_CHANGED);
    Window(SDL_WINDOWEVENT_MOVED);
    Window(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_EQ(Drain(), (std::vector<WindowEvent>{Of(Type::FocusLost), Of(Type::FocusGained), Of(Type::Minimised),
                                                  Of(Type::Restored), Of(Type::Resized), Of(Type::Close),
                                                  Of(Type::Close)}));
}

TEST_F(WindowInputTest, AnOffscreenWindowHasItsSizeAsDrawableAndAnIcon) {
    std::string error;
    auto window = platform::sdl::GlWindow::Create({.width = 320, .height = 480, .shown = false, .vsync = false}, &error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_EQ(window->width(), 320);
    EXPECT_EQ(window->height(), 480);
    EXPECT_EQ(window->drawableWidth(), 320);
    EXPECT_EQ(window->drawableHeight(), 480);
    EXPECT_FALSE(window->fullscreen());
    EXPECT_FALSE(window->minimised());
    const platform::sdl::Picture icon = platform::sdl::DrawIcon(32);
    window->SetIcon(icon.width, icon.rgba.data());
    EXPECT_FALSE(window->videoDriver().empty());
}

TEST(WindowIcon, AGlassOfRedWineOnAnAmberBadgeWithClearCorners) {
    const platform::sdl::Picture icon = platform::sdl::DrawIcon(64);
    ASSERT_EQ(icon.width, 64);
    ASSERT_EQ(icon.rgba.size(), 64u * 64u * 4u);
    auto pixel = [&](int x, int y) { return &icon.rgba[(static_cast<std::size_t>(y) * 64 + x) * 4]; };
    EXPECT_EQ(pixel(0, 0)[3], 0);  // outside the round badge
    EXPECT_EQ(pixel(63, 63)[3], 0);
    const std::uint8_t* badge = pixel(10, 32);  // the badge left of the glass: warm, opaque
    EXPECT_EQ(badge[3], 255);
    EXPECT_GT(badge[0], badge[1]);
    EXPECT_GT(badge[1], badge[2]);
    const std::uint8_t* wine = pixel(32, 28);  // in the bowl: dark red
    EXPECT_GT(wine[0], 100);
    EXPECT_LT(wine[1], 40);
    const std::uint8_t* stem = pixel(32, 44);  // the stem: pale
    EXPECT_GT(stem[0], 200);
    EXPECT_GT(stem[2], 180);
    // The same size twice is the same picture (the desktop entry's PNGs are checked against it).
    EXPECT_EQ(platform::sdl::DrawIcon(64).rgba, icon.rgba);
}

}  // namespace windowinputtest
