// Game controllers as the game's input: SDL's virtual joysticks, laid out as game controllers, are plugged in and out
// and pushed; what reaches the game comes through the window's input as a real controller's would.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/backend/sdl/GameControllers.h"
#include "platform/backend/sdl/VirtualGamepad.h"
#include "platform/backend/sdl/WindowInput.h"

namespace gamecontrollertest {

using platform::Key;
using platform::Vector2;
using platform::sdl::GameControllers;
using platform::sdl::VirtualGamepad;
using platform::sdl::VirtualGamepadScript;
using platform::sdl::WindowEvent;
using platform::sdl::WindowInput;
using Type = WindowEvent::Type;

// A portrait screen of 540 x 960 pixels: the drag's centre and its reach.
constexpr float kCentreX = 270, kCentreY = 480, kReach = 90;

class GameControllerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        input = std::make_unique<WindowInput>();
        input->SetGeometry(540, 960, 540, 960);
        ASSERT_EQ(input->StartControllers(), "");
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // Unplugged before the controllers' subsystem goes with the input.
        first.reset();
        second.reset();
        Drain();
        input.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    std::vector<WindowEvent> Drain() {
        std::vector<WindowEvent> out;
        if (input == nullptr) return out;
        while (input->PollOne(out)) {
        }
        return out;
    }
    std::unique_ptr<VirtualGamepad> Plug(const char* name) {
        auto pad = std::make_unique<VirtualGamepad>(name);
        EXPECT_EQ(pad->Plug(), "");
        return pad;
    }
    // Pressed and let go, each seen by SDL: the events of both.
    std::vector<WindowEvent> Click(VirtualGamepad& pad, int button) {
        pad.SetButton(button, true);
        std::vector<WindowEvent> out = Drain();
        pad.SetButton(button, false);
        for (WindowEvent& e : Drain()) out.push_back(e);
        return out;
    }
    static void Press(int x, int y, Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    std::unique_ptr<WindowInput> input;
    std::unique_ptr<VirtualGamepad> first, second;
};

WindowEvent Added(const char* name) { return {.type = Type::ControllerAdded, .name = name}; }
WindowEvent Removed(const char* name) { return {.type = Type::ControllerRemoved, .name = name}; }
WindowEvent Pressed(Key key) { return {.type = Type::Key, .key = key}; }
WindowEvent Up() { return {.type = Type::PointerUp}; }
WindowEvent Down() { return {.type = Type::PointerDown, .x = kCentreX, .y = kCentreY}; }
// The drag pushed to `push` (0..1 of its reach each way, y up) from the centre.
WindowEvent Drag(float px, float py, bool ownFrame = false) {
    return {.type = Type::PointerMove, .x = kCentreX + px * kReach, .y = kCentreY + py * kReach, .ownFrame = ownFrame};
}

// The stick's axes are whole numbers: the pixels they give are near, not equal, to the exact fraction's.
void ExpectEvents(const std::vector<WindowEvent>& got, const std::vector<WindowEvent>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].type, want[i].type) << what << " #" << i;
        EXPECT_NEAR(got[i].x, want[i].x, 0.01f) << what << " #" << i;
        EXPECT_NEAR(got[i].y, want[i].y, 0.01f) << what << " #" << i;
        EXPECT_EQ(got[i].key, want[i].key) << what << " #" << i;
        EXPECT_EQ(got[i].ownFrame, want[i].ownFrame) << what << " #" << i;
        EXPECT_EQ(got[i].name, want[i].name) << what << " #" << i;
    }
}

TEST(GameControllerDeflection, ADeadZoneThenAPushThatGrowsFromItsEdgeToTheRim) {
    struct DeflectionCase {
        int rawX, rawY;
        float x, y;  // y up
    };
    const DeflectionCase cases[] = {
        {0, 0, 0, 0},
        {6000, 0, 0, 0},                   // 0.18 of the reach: inside the dead zone
        {4600, -4600, 0, 0},               // a diagonal of the same length: inside too (the zone is round)
        {32767, 0, 1, 0},                  // the rim
        {-32768, 0, -1, 0},                // one further below zero than above, still the rim
        {0, 32767, 0, -1},                 // SDL's y grows downwards
        {0, -16384, 0, 0.3750191f},        // halfway: (0.5 - 0.2) / 0.8
        {6554, 0, 0.0000153f, 0},          // just past the zone's edge: hardly a push
        {32767, -32767, 0.7071068f, 0.7071068f},  // a full diagonal is no stronger than a straight push
    };
    for (const DeflectionCase& c : cases) {
        const Vector2 push = GameControllers::Deflection(c.rawX, c.rawY);
        EXPECT_NEAR(push.x, c.x, 1e-4f) << c.rawX << "," << c.rawY;
        EXPECT_NEAR(push.y, c.y, 1e-4f) << c.rawX << "," << c.rawY;
    }
}

TEST(GameControllerButtons, TheDpadIsTheArrowsAIsEnterBAndStartAreEscape) {
    const std::pair<int, std::optional<Key>> buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right},
        {SDL_CONTROLLER_BUTTON_A, Key::Enter},        {SDL_CONTROLLER_BUTTON_B, Key::Escape},
        {SDL_CONTROLLER_BUTTON_START, Key::Escape},   {SDL_CONTROLLER_BUTTON_X, std::nullopt},
        {SDL_CONTROLLER_BUTTON_Y, std::nullopt},      {SDL_CONTROLLER_BUTTON_BACK, std::nullopt},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, std::nullopt}};
    for (const auto& [button, key] : buttons) EXPECT_EQ(GameControllers::KeyOf(button), key) << button;
}

TEST_F(GameControllerInputTest, PluggingInOpensTheControllerAndUnpluggingClosesItAgainAndAgain) {
    for (int round = 0; round < 2; ++round) {
        first = Plug("Pad one");
        ExpectEvents(Drain(), {Added("Pad one")}, "plugged in");
        EXPECT_EQ(input->controllers().count(), 1u);
        ExpectEvents(Click(*first, SDL_CONTROLLER_BUTTON_A), {Pressed(Key::Enter)}, "its button");
        first->Unplug();
        ExpectEvents(Drain(), {Removed("Pad one")}, "unplugged");
        EXPECT_EQ(input->controllers().count(), 0u);
    }
}

TEST_F(GameControllerInputTest, TheButtonsPressTheMenuKeysOncePerPress) {
    first = Plug("Pad");
    Drain();
    struct ButtonCase {
        int button;
        std::vector<WindowEvent> events;
    };
    const ButtonCase cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {Pressed(Key::Up)}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {Pressed(Key::Down)}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {Pressed(Key::Left)}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {Pressed(Key::Right)}},
        {SDL_CONTROLLER_BUTTON_A, {Pressed(Key::Enter)}},
        {SDL_CONTROLLER_BUTTON_B, {Pressed(Key::Escape)}},
        {SDL_CONTROLLER_BUTTON_START, {Pressed(Key::Escape)}},
        {SDL_CONTROLLER_BUTTON_X, {}},
        {SDL_CONTROLLER_BUTTON_BACK, {}},
    };
    for (const ButtonCase& c : cases) ExpectEvents(Click(*first, c.button), c.events, "button " + std::to_string(c.button));
    // The D-pad is for the menus: it never drags.
    first->SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    Drain();
    EXPECT_FALSE(input->pointerDown());
}

TEST_F(GameControllerInputTest, TheLeftStickDragsFromTheCentreAsFarAsItIsPushedPastTheDeadZone) {
    first = Plug("Pad");
    Drain();
    struct StickCase {
        float x, y;  // the stick, y up
        std::vector<WindowEvent> events;
        bool held;
    };
    const StickCase cases[] = {
        {0.15f, 0.1f, {}, false},                                  // resting off centre: nothing
        {1, 0, {Down(), Drag(1, 0, true)}, true},                  // pushed right: a press at the centre, then a drag
        {0, 0.5f, {Drag(0, 0.375f)}, true},                        // half up: 0.3 past the zone of 0.8
        {-0.6f, -0.8f, {Drag(-0.6f, -0.8f)}, true},                // all the way down and left (length 1)
        {-0.3f, 0.4f, {Drag(-0.6f * 0.375f, 0.8f * 0.375f)}, true},  // half way: through the centre without letting go
        {0.1f, -0.1f, {Up()}, false},                              // back into the zone: let go
        {0, 0, {}, false},
        {0, -1, {Down(), Drag(0, -1, true)}, true},
    };
    for (const StickCase& c : cases) {
        first->SetStick(c.x, c.y);
        const std::string what = "stick " + std::to_string(c.x) + "," + std::to_string(c.y);
        ExpectEvents(Drain(), c.events, what);
        EXPECT_EQ(input->pointerDown(), c.held) << what;
    }
}

TEST_F(GameControllerInputTest, UnpluggingTheSteeringControllerLetsTheDragGo) {
    first = Plug("Pad");
    Drain();
    first->SetStick(0, 1);
    ExpectEvents(Drain(), {Down(), Drag(0, 1, true)}, "pushed");
    first->Unplug();
    const std::vector<WindowEvent> gone = Drain();
    // SDL may first let the stick spring back, or not: either way the drag lifts once and the controller is gone.
    int ups = 0, removed = 0;
    for (const WindowEvent& e : gone) {
        ups += e.type == Type::PointerUp ? 1 : 0;
        removed += e == Removed("Pad") ? 1 : 0;
    }
    EXPECT_EQ(gone.size(), 2u);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(input->pointerDown());
    EXPECT_EQ(input->controllers().count(), 0u);
    // Plugged in again mid-run, it steers again.
    first = Plug("Pad");
    Drain();
    first->SetStick(-1, 0);
    ExpectEvents(Drain(), {Down(), Drag(-1, 0, true)}, "back again");
}

TEST_F(GameControllerInputTest, TheFirstControllerSteersAndTheNextTakesOverWhenItIsUnplugged) {
    first = Plug("Pad one");
    second = Plug("Pad two");
    ExpectEvents(Drain(), {Added("Pad one"), Added("Pad two")}, "both");
    second->SetStick(1, 0);
    ExpectEvents(Drain(), {}, "the second's stick");
    // Any controller's buttons are the menu's.
    ExpectEvents(Click(*second, SDL_CONTROLLER_BUTTON_B), {Pressed(Key::Escape)}, "the second's button");
    first->SetStick(0, 1);
    ExpectEvents(Drain(), {Down(), Drag(0, 1, true)}, "the first's stick");
    first->Unplug();
    // The second's stick, held right all along, steers at once: a new drag from the centre.
    const std::vector<WindowEvent> handed = Drain();
    ASSERT_GE(handed.size(), 3u);
    EXPECT_EQ(handed[handed.size() - 3], Removed("Pad one"));
    ExpectEvents({handed.end() - 2, handed.end()}, {Down(), Drag(1, 0, true)}, "handed over");
    EXPECT_TRUE(input->pointerDown());
    second->SetStick(0, 0);
    ExpectEvents(Drain(), {Up()}, "the second let go");
}

TEST_F(GameControllerInputTest, APointerPressWinsOverTheStickWhichSteersAgainOnceItLifts) {
    first = Plug("Pad");
    Drain();
    first->SetStick(1, 0);
    ExpectEvents(Drain(), {Down(), Drag(1, 0, true)}, "the stick");
    Press(10, 950, SDL_MOUSEBUTTONDOWN);
    ExpectEvents(Drain(), {Up(), {.type = Type::PointerDown, .x = 10.5f, .y = 9.5f}}, "the mouse takes over");
    first->SetStick(0, 1);
    ExpectEvents(Drain(), {}, "the stick waits");
    Press(10, 950, SDL_MOUSEBUTTONUP);
    ExpectEvents(Drain(), {Up(), Down(), Drag(0, 1, true)}, "the stick steers again");
}

TEST_F(GameControllerInputTest, HeldSteeringKeysWinOverTheStick) {
    first = Plug("Pad");
    Drain();
    first->SetStick(0, 0.6f);
    ExpectEvents(Drain(), {Down(), Drag(0, 0.5f, true)}, "the stick");
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_d;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    ExpectEvents(Drain(), {Drag(1, 0)}, "D pushes fully right");
    key.type = SDL_KEYUP;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    ExpectEvents(Drain(), {Drag(0, 0.5f)}, "back to the stick");
}

TEST(GameControllersUnstarted, SeeNoControllerEvents) {
    // Without a start (a headless run never starts them) a controller's event means nothing.
    GameControllers controllers;
    EXPECT_FALSE(controllers.started());
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = 0;
    EXPECT_EQ(controllers.Handle(added).type, GameControllers::Change::Type::None);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
}

TEST(VirtualGamepadScript, ParsesTimedChangesInTimeOrder) {
    const auto parsed = VirtualGamepadScript::Parse(
        "# a pretend controller\n"
        "0.5 plug\n"
        "2 release a   # after the press below\n"
        "1 stick 0.5 -1\n"
        "1.5 press a\n"
        "\n"
        "3 unplug\n");
    ASSERT_TRUE(std::holds_alternative<VirtualGamepadScript>(parsed)) << std::get<std::string>(parsed);
    const auto& changes = std::get<VirtualGamepadScript>(parsed).changes();
    using Change = VirtualGamepadScript::Change;
    ASSERT_EQ(changes.size(), 5u);
    EXPECT_EQ(changes[0].type, Change::Type::Plug);
    EXPECT_EQ(changes[1].type, Change::Type::Stick);
    EXPECT_FLOAT_EQ(changes[1].x, 0.5f);
    EXPECT_FLOAT_EQ(changes[1].y, -1.0f);
    EXPECT_EQ(changes[2].type, Change::Type::Press);
    EXPECT_EQ(changes[2].button, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(changes[3].type, Change::Type::Release);
    EXPECT_EQ(changes[3].line, 3);
    EXPECT_EQ(changes[4].type, Change::Type::Unplug);
    EXPECT_DOUBLE_EQ(changes[4].time, 3.0);
}

TEST(VirtualGamepadScript, RefusesABadLineNamingIt) {
    struct BadCase {
        const char* text;
        const char* problem;
    };
    const BadCase cases[] = {
        {"x plug\n", "line 1: 'x' is not a time in seconds"},
        {"-1 plug\n", "line 1: '-1' is not a time in seconds"},
        {"0 plug\n1\n", "line 2: a change must follow the time"},
        {"1 jump\n", "line 1: unknown change 'jump'"},
        {"1 stick 2 0\n", "line 1: 'stick' takes X and Y, each -1..1"},
        {"1 stick 0\n", "line 1: 'stick' takes X and Y, each -1..1"},
        {"1 press x\n", "line 1: 'press' takes a button: a, b, start, up, down, left or right"},
        {"1 release\n", "line 1: 'release' takes a button: a, b, start, up, down, left or right"},
        {"1 plug now\n", "line 1: too many words for 'plug'"},
    };
    for (const BadCase& c : cases) {
        const auto parsed = VirtualGamepadScript::Parse(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
        EXPECT_EQ(std::get<std::string>(parsed), c.problem) << c.text;
    }
}

TEST_F(GameControllerInputTest, AScriptedControllerPlaysOnTheGivenClockAndEachButtonChangeIsSeen) {
    auto parsed = VirtualGamepadScript::Parse("0 plug\n1 stick 1 0\n1 press start\n1 release start\n2 stick 0 0\n3 unplug\n");
    ASSERT_TRUE(std::holds_alternative<VirtualGamepadScript>(parsed));
    VirtualGamepadScript script = std::move(std::get<VirtualGamepadScript>(parsed));
    VirtualGamepad pad("Scripted");
    EXPECT_EQ(script.Play(0, pad), "");
    ExpectEvents(Drain(), {Added("Scripted")}, "at 0");
    EXPECT_EQ(script.Play(0.5, pad), "");
    ExpectEvents(Drain(), {}, "nothing due");
    EXPECT_EQ(script.Play(1, pad), "");
    ExpectEvents(Drain(), {Down(), Drag(1, 0, true), Pressed(Key::Escape)}, "at 1: the release waits");
    EXPECT_EQ(script.Play(1, pad), "");
    ExpectEvents(Drain(), {}, "the release");
    EXPECT_EQ(script.Play(5, pad), "");
    const std::vector<WindowEvent> end = Drain();
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end.front(), Up());
    EXPECT_EQ(end.back(), Removed("Scripted"));
    EXPECT_TRUE(script.finished());
}

}  // namespace gamecontrollertest
