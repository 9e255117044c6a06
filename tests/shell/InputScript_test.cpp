// The input script: its lines, its errors with line numbers, and its events reaching the input state on time.
#include "shell/InputScript.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/LogCapture.h"
#include "platform/scene/Input.h"
#include "platform/scene/Time.h"
#include "support/TestWorld.h"

namespace {

// Parses script texts into events sorted by time, or into a one-line error that names the line,
// and then plays parsed scripts into the input state and the app handlers. The parse tests look at
// the returned variant alone. The playback tests call Play first, which builds a player and hooks
// its Poll into the world's input phase, and then step frames and read the edges. Time comes from
// the world's clock, so the expected frame of an event is its time counted in steps of 1/60 s.
InputScript ParseScriptOk(std::string_view text) {
    auto parsed = InputScript::Parse(text);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        // Marks the test as failed but goes on: an ASSERT needs a void function, and this one has
        // to return a script, here an empty one.
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<InputScript>(parsed);
}

TEST(InputScriptParse, EveryEventKind) {
    // Mixes the layouts the parser has to accept: a comment line, a trailing comment, a blank
    // line, leading spaces, a tab, a CRLF ending and a last line with no line break.
    const InputScript script = ParseScriptOk(
        "# the player taps and quits\n"
        "0 down 0.5 0.25\n"
        "0.1 move 1 0   # to the lower right\n"
        "0.2 up\n"
        "\n"
        "  0.3\tkey F12\n"
        "0.4 key a\n"
        "0.5 key Escape\r\n"
        "1 pause\n"
        "2 resume\n"
        "3 focus off\n"
        "4 focus on\n"
        "5 quit");
    const auto& e = script.events();
    // Thirteen lines less the comment and the blank one.
    ASSERT_EQ(e.size(), 11u);
    EXPECT_EQ(e[0], (InputEvent{0, InputEventType::Down, 0.5f, 0.25f, platform::Key::None, 2}));
    EXPECT_EQ(e[1], (InputEvent{0.1, InputEventType::Move, 1, 0, platform::Key::None, 3}));
    EXPECT_EQ(e[2].type, InputEventType::Up);
    EXPECT_EQ(e[3].key, platform::Key::F12);
    EXPECT_EQ(e[3].line, 6);
    // Written as a lower-case "a" in the script.
    EXPECT_EQ(e[4].key, platform::Key::A);
    // The carriage return must not stay attached to the key name.
    EXPECT_EQ(e[5].key, platform::Key::Escape);
    EXPECT_EQ(e[6].type, InputEventType::Pause);
    EXPECT_EQ(e[7].type, InputEventType::Resume);
    EXPECT_EQ(e[8].type, InputEventType::FocusOff);
    EXPECT_EQ(e[9].type, InputEventType::FocusOn);
    EXPECT_EQ(e[10].type, InputEventType::Quit);
    EXPECT_EQ(e[10].time, 5);
}

TEST(InputScriptParse, TapTakesOnePath) {
    const InputScript script = ParseScriptOk("1.5 tap Middle_0/UpgradePanel/CloseBtn\n2 tap Front # a layer node\n");
    const auto& e = script.events();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].type, InputEventType::Tap);
    EXPECT_EQ(e[0].path, "Middle_0/UpgradePanel/CloseBtn");
    EXPECT_EQ(e[0].line, 1);
    // The trailing comment is cut off before the arguments are counted; otherwise its words would
    // make more than one path.
    EXPECT_EQ(e[1].path, "Front");
}

TEST(InputScriptParse, EmptyAndCommentOnlyTextsHaveNoEvents) {
    EXPECT_TRUE(ParseScriptOk("").events().empty());
    EXPECT_TRUE(ParseScriptOk("# nothing\n\n   \n").events().empty());
}

// The two events at 1 s keep their written order, A before C. The quit moves to the front, and the
// events after it stay in the list.
TEST(InputScriptParse, SortsByTimeKeepingTheOrderOfEqualTimes) {
    const InputScript script = ParseScriptOk("2 key B\n1 key A\n1 key C\n0.5 quit\n");
    const auto& e = script.events();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].type, InputEventType::Quit);
    EXPECT_EQ(e[1].key, platform::Key::A);
    EXPECT_EQ(e[2].key, platform::Key::C);
    EXPECT_EQ(e[3].key, platform::Key::B);
}

// `expected` is just the start of the message, so the wording after it can change without touching
// the table.
struct BadLine {
    std::string text;
    std::string expected;
};

class InputScriptBad : public ::testing::TestWithParam<BadLine> {};

TEST_P(InputScriptBad, NamesTheLine) {
    auto parsed = InputScript::Parse(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << GetParam().text;
    const std::string& message = std::get<std::string>(parsed);
    // rfind from position 0 can match at the start only, which makes this a starts-with test.
    EXPECT_EQ(message.rfind(GetParam().expected, 0), 0u) << message;
    // The message has to fit on one line even when the script has several.
    EXPECT_EQ(message.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputScriptBad,
    ::testing::Values(BadLine{"1 jump\n", "line 1: unknown event 'jump'"},
                      BadLine{"# header\n0 up\nsoon key F1\n", "line 3: the time 'soon'"},
                      BadLine{"-1 quit\n", "line 1: the time '-1'"}, BadLine{"\n\n5\n", "line 3: an event is missing"},
                      BadLine{"0 down 0.5\n", "line 1: 'down' takes X Y"},
                      BadLine{"0 down 0.5 1.5\n", "line 1: X and Y must be numbers from 0 to 1"},
                      BadLine{"0 move x 0\n", "line 1: X and Y"}, BadLine{"0 up now\n", "line 1: 'up' takes no"},
                      BadLine{"0 key\n", "line 1: 'key' takes a key name"},
                      BadLine{"0 key F13\n", "line 1: unknown key 'F13'"}, BadLine{"0 key Return\n", "line 1: unknown key 'Return'"},
                      BadLine{"0 focus\n", "line 1: 'focus' takes"}, BadLine{"0 focus maybe\n", "line 1: 'focus' takes"},
                      BadLine{"0 quit now\n", "line 1: 'quit' takes no"},
                      BadLine{"0 up\n1 tap\n", "line 2: 'tap' takes the path of a UI element"},
                      BadLine{"1 tap Front/A Front/B\n", "line 1: 'tap' takes the path"},
                      BadLine{"0 pause\r\n1 resume\r\n2 Pause\r\n", "line 3: unknown event 'Pause'"}));

// A world whose PollInput feeds a script, as a run does.
class InputScriptPlayback : public ::testing::Test {
protected:
    // May be called again in one test: it replaces the player and leaves the clock and the input
    // state as they are.
    void Play(std::string_view text) {
        // Stands in for the UI lookup. It notes each path asked for, knows one shown element at a
        // fixed pixel position, and gives a reason for anything else.
        handlers.locate = [this](std::string_view path, std::string* why) -> std::optional<platform::Vector2> {
            located.emplace_back(path);
            if (path == "Front/Shown") return platform::Vector2{100, 200};
            *why = path == "Front/Hidden" ? "hidden" : "no such element";
            return std::nullopt;
        };
        handlers.pause = [this](bool paused) { appEvents.push_back(paused ? "pause" : "resume"); };
        handlers.focus = [this](bool focused) { appEvents.push_back(focused ? "focus on" : "focus off"); };
        handlers.quit = [this] { appEvents.push_back("quit"); };
        player = std::make_unique<InputScriptPlayer>(ParseScriptOk(text), handlers);
        // The hook reads `player` at each poll, so it also serves a later player. A second hook
        // would poll that player twice in a frame.
        if (hooked) return;
        hooked = true;
        world.world().AddPhaseHook(platform::FramePhase::PollInput,
                                   [this] { player->Poll(platform::Time::unscaledTime()); });
    }

    test::TestWorld world;
    AppEventHandlers handlers;
    std::unique_ptr<InputScriptPlayer> player;
    std::vector<std::string> appEvents;
    std::vector<std::string> located;
    bool hooked = false;
};

// A key event is a press of one frame: down and held in the frame that reaches its time, with the
// release edge in the next.
TEST_F(InputScriptPlayback, KeyIsDownInTheFrameThatReachesItsTime) {
    Play("0.05 key F1\n");
    // Frames end at 1/60, 2/60, 3/60 (0.05): the key is down in the third.
    world.StepFrames(2);
    EXPECT_FALSE(platform::Input::GetKeyDown(platform::Key::F1));
    world.Step();
    EXPECT_TRUE(platform::Input::GetKeyDown(platform::Key::F1));
    EXPECT_TRUE(platform::Input::GetKey(platform::Key::F1));
    EXPECT_FALSE(platform::Input::GetKeyUp(platform::Key::F1));
    world.Step();
    EXPECT_FALSE(platform::Input::GetKeyDown(platform::Key::F1));
    EXPECT_FALSE(platform::Input::GetKey(platform::Key::F1));
    EXPECT_TRUE(platform::Input::GetKeyUp(platform::Key::F1));
    world.Step();
    EXPECT_FALSE(platform::Input::GetKeyUp(platform::Key::F1));
    // Read only after the release has played out.
    EXPECT_TRUE(player->finished());
}

// 59 steps reach about 0.983 s. The sixtieth must count as 1 s even if the summed steps fall a
// rounding error short, or the key would slip to frame 61.
TEST_F(InputScriptPlayback, AWholeSecondLandsInTheSixtiethFrame) {
    Play("1 key A\n");
    world.StepFrames(59);
    EXPECT_FALSE(platform::Input::GetKeyDown(platform::Key::A));
    world.Step();
    EXPECT_TRUE(platform::Input::GetKeyDown(platform::Key::A));
}

TEST_F(InputScriptPlayback, PointerFractionsBecomePixelsFromTheLowerLeft) {
    platform::Screen::SetSize(1080, 1920);
    // The first three frames stand at about 0.017, 0.033 and 0.05 s, so each of them gets one
    // event.
    Play("0 down 0.5 0.25\n0.02 move 1 0\n0.04 up\n");
    world.Step();
    EXPECT_TRUE(platform::Input::GetMouseButtonDown(0));
    EXPECT_TRUE(platform::Input::GetMouseButton(0));
    EXPECT_EQ(platform::Input::touchCount(), 1);
    EXPECT_FLOAT_EQ(platform::Input::mousePosition().x, 540);
    // A quarter of 1920 counted from the bottom; counted from the top it would be 1440.
    EXPECT_FLOAT_EQ(platform::Input::mousePosition().y, 480);
    world.Step();  // 0.033: the move
    EXPECT_FALSE(platform::Input::GetMouseButtonDown(0));
    EXPECT_TRUE(platform::Input::GetMouseButton(0));
    EXPECT_FLOAT_EQ(platform::Input::mousePosition().x, 1080);
    EXPECT_FLOAT_EQ(platform::Input::mousePosition().y, 0);
    world.Step();  // 0.05: the release
    EXPECT_TRUE(platform::Input::GetMouseButtonUp(0));
    EXPECT_FALSE(platform::Input::GetMouseButton(0));
    world.Step();
    EXPECT_FALSE(platform::Input::GetMouseButtonUp(0));
    // The touch is gone one frame after the release edge.
    EXPECT_EQ(platform::Input::touchCount(), 0);
}

TEST_F(InputScriptPlayback, AppEventsReachTheHandlersInOrder) {
    Play("0 focus off\n0 pause\n0.5 resume\n0.5 focus on\n1 quit\n");
    world.Step();
    // Events at time 0 play in the first frame, in the order written.
    EXPECT_EQ(appEvents, (std::vector<std::string>{"focus off", "pause"}));
    // 60 frames in all, which reaches the quit at 1 s.
    world.StepFrames(59);
    EXPECT_EQ(appEvents, (std::vector<std::string>{"focus off", "pause", "resume", "focus on", "quit"}));
    EXPECT_EQ(player->played(), 5u);
}

TEST_F(InputScriptPlayback, SeveralEventsDueInOneFrameAllPlay) {
    // All four times lie before the end of the first frame at about 0.0167 s.
    Play("0.001 key F1\n0.002 key F2\n0.003 down 0 0\n0.004 up\n");
    world.Step();
    EXPECT_TRUE(platform::Input::GetKeyDown(platform::Key::F1));
    EXPECT_TRUE(platform::Input::GetKeyDown(platform::Key::F2));
    // Pressed and released in the same frame: both edges show.
    EXPECT_TRUE(platform::Input::GetMouseButtonDown(0));
    EXPECT_TRUE(platform::Input::GetMouseButtonUp(0));
    EXPECT_FALSE(platform::Input::GetMouseButton(0));
}

// A tap: down at the element's centre in the frame its time reaches, up in the next; what follows it waits.
TEST_F(InputScriptPlayback, TapPressesOneFrameAndReleasesTheNext) {
    // The key is due together with the tap but written after it, so it is held back to the frame
    // of the release.
    Play("0.01 tap Front/Shown\n0.01 key F1\n");
    world.Step();
    EXPECT_TRUE(platform::Input::GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(platform::Input::mousePosition().x, 100);
    EXPECT_FLOAT_EQ(platform::Input::mousePosition().y, 200);
    EXPECT_FALSE(platform::Input::GetKeyDown(platform::Key::F1));
    // The element is looked up once, in the frame of the press.
    EXPECT_EQ(located, (std::vector<std::string>{"Front/Shown"}));
    world.Step();
    EXPECT_FALSE(platform::Input::GetMouseButton(0));
    EXPECT_TRUE(platform::Input::GetMouseButtonUp(0));
    EXPECT_TRUE(platform::Input::GetKeyDown(platform::Key::F1));
    EXPECT_TRUE(player->finished());
    world.Step();
    EXPECT_FALSE(platform::Input::GetMouseButtonUp(0));
}

// The second tap has to wait for the first release, so two taps take three frames: press, release
// with press, release.
TEST_F(InputScriptPlayback, TapsOfOneTimePlayFrameAfterFrame) {
    Play("0.01 tap Front/Shown\n0.01 tap Front/Shown\n");
    world.Step();
    EXPECT_TRUE(platform::Input::GetMouseButtonDown(0));
    world.Step();
    // The first release and the second press in one frame.
    EXPECT_TRUE(platform::Input::GetMouseButtonUp(0));
    EXPECT_TRUE(platform::Input::GetMouseButtonDown(0));
    // The new press follows the release within the frame, so the button ends it held.
    EXPECT_TRUE(platform::Input::GetMouseButton(0));
    world.Step();
    EXPECT_FALSE(platform::Input::GetMouseButton(0));
    // Each tap looks its element up anew, even for the same path.
    EXPECT_EQ(located.size(), 2u);
}

TEST_F(InputScriptPlayback, AMissingHiddenOrBlockedTapIsAnErrorNamingPathAndLine) {
    struct TapCase {
        std::string script;
        std::string expected;
    };
    const std::vector<TapCase> cases = {
        {"0.01 tap Front/Nowhere\n", "script line 1: tap Front/Nowhere: no such element"},
        {"# hidden\n0.01 tap Front/Hidden\n", "script line 2: tap Front/Hidden: hidden"},
        {"0 down 0.5 0.5\n0.01 tap Front/Shown\n", "script line 2: tap Front/Shown: the pointer is down"},
    };
    // The last case leaves the pointer down.
    for (const TapCase& c : cases) {
        // The world's clock runs on from case to case, so in the later ones every event is already
        // due in the first frame.
        Play(c.script);
        // Made anew for each case, so the count below covers this script's errors only.
        LogCapture log;
        world.StepFrames(2);
        std::vector<std::string> errors;
        for (const auto& line : log.lines)
            if (line.level == platform::LogLevel::Error) errors.push_back(line.text);
        // Exactly one error over two frames: a failed tap is dropped and not tried again.
        ASSERT_EQ(errors.size(), 1u) << c.script;
        EXPECT_EQ(errors[0].rfind(c.expected, 0), 0u) << errors[0];
        EXPECT_TRUE(player->finished());
    }
}

TEST_F(InputScriptPlayback, WithoutALocatorATapIsAnError) {
    // An empty script is played just to install the hook. The player is then replaced by one whose
    // handlers are all empty, with no way to find an element.
    Play("");
    player = std::make_unique<InputScriptPlayer>(ParseScriptOk("0 tap Front/Shown\n"), AppEventHandlers{});
    LogCapture log;
    world.StepFrames(2);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0].level, platform::LogLevel::Error);
    EXPECT_NE(log.lines[0].text.find("script line 1: tap Front/Shown"), std::string::npos);
    // A tap that failed pressed nothing, so the second frame shows no release.
    EXPECT_FALSE(platform::Input::GetMouseButtonUp(0));
}

}  // namespace
