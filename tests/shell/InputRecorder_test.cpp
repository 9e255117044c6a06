// Live input fed frame by frame and recorded as a script: the script replays every event in the very frame the game
// first saw it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/scene/Input.h"
#include "platform/scene/Time.h"
#include "platform/scene/World.h"
#include "shell/InputRecorder.h"
#include "shell/InputScript.h"
#include "support/TestWorld.h"

namespace recordertest {

// What a frame showed the game: pointer edges and position, a key, and the app events handled in it.
struct Seen {
    long frame = 0;
    bool down = false, held = false, up = false, f3 = false;
    float x = 0, y = 0;
    std::string app;
    // Compares the frame number and the exact floats too, so an event replayed one frame late or
    // one bit off makes two records differ.
    bool operator==(const Seen&) const = default;
};

// Lets a failed comparison print readable frames.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "frame " << s.frame << " down " << s.down << " held " << s.held << " up " << s.up << " f3 " << s.f3
               << " at " << s.x << "," << s.y << " app '" << s.app << "'";
}

// About 21.7 s at 60 frames a second, long enough to run past the last live event at frame 1250.
constexpr long kFrames = 1300;
// 1/60 has no exact float form, so the summed clock drifts from k/60 and the recorder has to write
// the times it really saw.
const float kStep = static_cast<float>(1.0 / 60.0);

// App events noted as text, for the frame that handles them.
AppEventHandlers NotingHandlers(std::string& app) {
    // The handlers keep a reference to `app`, so the string must outlive them. Each event appends
    // its own mark, so a pause and a resume in one frame read "pause;resume;" in that order.
    AppEventHandlers handlers;
    handlers.pause = [&app](bool paused) { app += paused ? "pause;" : "resume;"; };
    handlers.focus = [&app](bool focused) { app += focused ? "focus on;" : "focus off;"; };
    handlers.quit = [&app] { app += "quit;"; };
    return handlers;
}

// Steps a world with `poll` in PollInput (`beforeFrame` runs before each step) and returns every frame in which
// something showed.
std::vector<Seen> Watch(const std::function<void(double)>& poll, const std::function<void(long)>& beforeFrame,
                        std::string& app) {
    // Each call makes a world of its own with the same clock mode and seed, so the live run and
    // the replay step through the same frame times.
    test::TestWorld world({.virtualClock = true, .seed = 1});
    // Set alike for both runs, because pointer fractions become pixels of this size and the
    // records compare pixels.
    platform::Screen::SetSize(540, 960);
    std::vector<Seen> seen;
    long frame = 0;
    // Polling inside the input phase lets the events of a step be seen by the later phases of that
    // same step.
    world.world().AddPhaseHook(platform::FramePhase::PollInput, [&] { poll(platform::Time::unscaledTime()); });
    // Looks late in the frame, when the poll has run and the edges of this frame can still be
    // read.
    world.world().AddPhaseHook(platform::FramePhase::LateFrame, [&] {
        using platform::Input;
        Seen s{.frame = frame,
               .down = Input::GetMouseButtonDown(0),
               .held = Input::GetMouseButton(0),
               .up = Input::GetMouseButtonUp(0),
               .f3 = Input::GetKeyDown(platform::Key::F3),
               .x = Input::mousePosition().x,
               .y = Input::mousePosition().y,
               .app = app};
        // Cleared once copied, so an app event is credited to one frame only. It has to be the
        // string the handlers write to.
        app.clear();
        // A move counts only while the button is held, and is measured against the last frame
        // kept, not the frame before. A held pointer at rest therefore adds no records.
        const bool moved = s.held && (seen.empty() || seen.back().x != s.x || seen.back().y != s.y);
        if (s.down || s.up || s.f3 || !s.app.empty() || moved) seen.push_back(s);
    });
    for (frame = 0; frame < kFrames; ++frame) {
        // The replay passes an empty function, which must not be called.
        if (beforeFrame) beforeFrame(frame);
        world.Step(kStep);
    }
    return seen;
}

// Time keeps its default here: the feed stamps an event with the time of the frame that plays it.
InputEvent Pointer(InputEventType type, float x, float y) { return {.type = type, .x = x, .y = y}; }

TEST(InputRecorder, AReplayOfTheRecordingShowsEveryFrameTheLiveRunShowed) {
    // Fractions no short decimal writes exactly; frames late in the run, where the clock's sum has drifted from k/60.
    const std::map<long, std::vector<std::pair<InputEvent, bool>>> live = {
        {2, {{{.type = InputEventType::FocusOn}, false}}},
        {3, {{Pointer(InputEventType::Down, 1.0f / 3.0f, 0.1234567f), false},
             {Pointer(InputEventType::Move, 0.7f, 2.0f / 3.0f), true}}},
        {40, {{Pointer(InputEventType::Move, 0.123456789f, 0.987654321f), false}}},
        {41, {{{.type = InputEventType::Up}, false}, {{.type = InputEventType::Key, .key = platform::Key::F3}, false}}},
        {600, {{{.type = InputEventType::Pause}, false}, {{.type = InputEventType::Resume}, false}}},
        {1111, {{Pointer(InputEventType::Down, 0.5f, 0.5f), false}, {{.type = InputEventType::Up}, false}}},
        {1250, {{{.type = InputEventType::FocusOff}, false}}},
    };
    // Declared before the feed, whose handlers refer to it, and handed to Watch as well, which
    // empties it frame by frame.
    std::string liveApp;
    // The header's line break has to give two comment lines; otherwise the second would be parsed
    // as an event and fail.
    InputRecorder recorder("recorded by a test\nsecond header line");
    LiveInputFeed feed(NotingHandlers(liveApp), &recorder);
    // Events are pushed before the step and polled within it, so those listed under frame 3 can
    // play in frame 3 at the earliest. The flag of each pair asks for a frame of its own.
    const std::vector<Seen> seenLive = Watch([&](double now) { feed.Poll(now); },
                                             [&](long frame) {
                                                 if (auto it = live.find(frame); it != live.end())
                                                     for (const auto& [event, ownFrame] : it->second) feed.Push(event, ownFrame);
                                             },
                                             liveApp);
    // Ends the script with a quit at the time of the last polled frame, which the replay must
    // reach in frame 1299.
    recorder.Finish(feed.lastFrameTime());
    // The live run itself: the move of frame 3 waited for frame 4 (the press had its own frame).
    ASSERT_GE(seenLive.size(), 3u);
    EXPECT_EQ(seenLive[0].app, "focus on;");
    EXPECT_TRUE(seenLive[1].down);
    EXPECT_EQ(seenLive[1].frame, 3);
    EXPECT_EQ(seenLive[2].frame, 4);

    const std::string text = recorder.Text();
    auto parsed = InputScript::Parse(text);
    // The streamed std::get runs only if the assertion fails, when the variant holds the error
    // string; on success it would throw.
    ASSERT_TRUE(std::holds_alternative<InputScript>(parsed)) << std::get<std::string>(parsed) << "\n" << text;
    std::string replayApp;
    InputScriptPlayer player(std::get<InputScript>(std::move(parsed)), NotingHandlers(replayApp));
    // The replay takes everything from the script, so nothing is pushed before its frames.
    std::vector<Seen> seenReplay = Watch([&](double now) { player.Poll(now); }, {}, replayApp);
    // The replay quits in the frame the live run ended with.
    ASSERT_FALSE(seenReplay.empty());
    EXPECT_EQ(seenReplay.back().frame, kFrames - 1);
    EXPECT_EQ(seenReplay.back().app, "quit;");
    // The quit was added by Finish and never happened live, so it is removed before the two lists
    // are compared.
    seenReplay.pop_back();
    EXPECT_EQ(seenReplay, seenLive) << text;
}

TEST(InputRecorder, EachEventIsOneLineTheScriptParsesBackToTheSameEvent) {
    // Needs 17 significant digits. Written with the six a stream uses by default it would be
    // 12.3457, and the event could land in another frame.
    const double t = 12.345678901234567;
    struct LineCase {
        InputEvent event;
        const char* expected;
    };
    const LineCase cases[] = {
        {{.time = t, .type = InputEventType::Down, .x = 0.25f, .y = 0.75f}, "12.345678901234567 down 0.25 0.75"},
        {{.time = 0, .type = InputEventType::Move, .x = 1.0f, .y = 0.0f}, "0 move 1 0"},
        {{.time = 0.5, .type = InputEventType::Up}, "0.5 up"},
        {{.time = 1, .type = InputEventType::Key, .key = platform::Key::F12}, "1 key F12"},
        {{.time = 1, .type = InputEventType::Key, .key = platform::Key::Escape}, "1 key Escape"},
        {{.time = 2, .type = InputEventType::Pause}, "2 pause"},
        {{.time = 2, .type = InputEventType::Resume}, "2 resume"},
        {{.time = 3, .type = InputEventType::FocusOn}, "3 focus on"},
        {{.time = 3, .type = InputEventType::FocusOff}, "3 focus off"},
        {{.time = 4, .type = InputEventType::Quit}, "4 quit"},
    };
    for (const LineCase& c : cases) {
        // Whole values are expected without a decimal point, as in "0 move 1 0", and each kind of
        // event writes only the arguments it takes.
        EXPECT_EQ(InputRecorder::Line(c.event), c.expected);
        auto parsed = InputScript::Parse(InputRecorder::Line(c.event));
        ASSERT_TRUE(std::holds_alternative<InputScript>(parsed)) << c.expected;
        const auto& events = std::get<InputScript>(parsed).events();
        ASSERT_EQ(events.size(), 1u);
        InputEvent back = events[0];
        // The parser numbers the line while the event made by hand has no such number. Equality
        // includes that field, so it is levelled first.
        back.line = c.event.line;
        EXPECT_EQ(back, c.event) << c.expected;
    }
    // A float fraction with no short decimal form comes back bit for bit.
    const InputEvent odd{.time = 1.0 / 3.0, .type = InputEventType::Move, .x = 0.1f + 1e-7f, .y = 2.0f / 3.0f};
    auto parsed = InputScript::Parse(InputRecorder::Line(odd));
    ASSERT_TRUE(std::holds_alternative<InputScript>(parsed));
    const InputEvent& back = std::get<InputScript>(parsed).events().at(0);
    EXPECT_EQ(back.time, odd.time);
    // Compares the bytes, which is stricter than a float comparison with a tolerance.
    EXPECT_EQ(std::memcmp(&back.x, &odd.x, sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(&back.y, &odd.y, sizeof(float)), 0);
}

// Three polls give five events: the press and the move to 0.3 at 1.0, then the move to 0.5, the
// release and the second press at 2.0. The third poll plays nothing.
TEST(InputRecorder, MovesOfAFrameMergeIntoTheLastAndAnOwnFrameEventWaitsForTheNext) {
    InputRecorder recorder;
    LiveInputFeed feed({}, &recorder);
    // Used by the Pixels check at the end: 0.5 of 100 and 0.25 of 200 are both 50.
    platform::Screen::SetSize(100, 200);
    feed.Push(Pointer(InputEventType::Down, 0.1f, 0.1f));
    feed.Push(Pointer(InputEventType::Move, 0.2f, 0.2f));
    // Replaces the move to 0.2, as both belong to the same frame; the recording keeps 0.3 alone.
    feed.Push(Pointer(InputEventType::Move, 0.3f, 0.3f));
    // Opens a new frame's batch, so this move is not merged into 0.3 and everything pushed after
    // it waits as well.
    feed.Push(Pointer(InputEventType::Move, 0.4f, 0.4f), /*ownFrame=*/true);
    feed.Push(Pointer(InputEventType::Move, 0.5f, 0.5f));  // joins the waiting one
    feed.Push({.type = InputEventType::Up});  // its press played in an earlier frame: this one
    // Out of the screen: held on its edge.
    feed.Push(Pointer(InputEventType::Down, 1.5f, -0.5f));
    feed.Poll(1.0);
    // One poll plays one frame's batch and leaves the rest queued.
    EXPECT_FALSE(feed.empty());
    feed.Poll(2.0);
    EXPECT_TRUE(feed.empty());
    // A poll with nothing queued records no event but still moves lastFrameTime on, so a later
    // Finish would use 3.0.
    feed.Poll(3.0);
    const auto& events = recorder.events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].type, InputEventType::Down);
    EXPECT_EQ(events[1].type, InputEventType::Move);
    EXPECT_EQ(events[1].x, 0.3f);
    EXPECT_EQ(events[1].time, 1.0);
    EXPECT_EQ(events[2].type, InputEventType::Move);
    EXPECT_EQ(events[2].x, 0.5f);
    EXPECT_EQ(events[2].time, 2.0);
    EXPECT_EQ(events[3].type, InputEventType::Up);
    EXPECT_EQ(events[3].time, 2.0);
    EXPECT_EQ(events[4].x, 1.0f);
    EXPECT_EQ(events[4].y, 0.0f);
    EXPECT_EQ(feed.lastFrameTime(), 3.0);
    EXPECT_EQ(LiveInputFeed::Pixels(0.5f, 0.25f), (platform::Vector2{50.0f, 50.0f}));
}

// If press and release shared a frame, the button would never be seen held. The release therefore
// waits for the next poll, and whatever was pushed after it waits too, which keeps the order.
TEST(InputRecorder, AClickWithinOneFrameIsReleasedInTheNext) {
    InputRecorder recorder;
    LiveInputFeed feed({}, &recorder);
    feed.Push(Pointer(InputEventType::Down, 0.5f, 0.5f));
    feed.Push(Pointer(InputEventType::Move, 0.6f, 0.5f));
    feed.Push({.type = InputEventType::Up});
    feed.Push(Pointer(InputEventType::Down, 0.2f, 0.2f));  // a second click: its release waits again
    feed.Push({.type = InputEventType::Up});
    // Two clicks need three polls: the first release shares 2.0 with the second press, whose own
    // release is put off to 3.0.
    for (double t : {1.0, 2.0, 3.0}) feed.Poll(t);
    std::vector<std::pair<InputEventType, double>> played;
    for (const InputEvent& e : recorder.events()) played.emplace_back(e.type, e.time);
    EXPECT_EQ(played, (std::vector<std::pair<InputEventType, double>>{{InputEventType::Down, 1.0},
                                                                     {InputEventType::Move, 1.0},
                                                                     {InputEventType::Up, 2.0},
                                                                     {InputEventType::Down, 2.0},
                                                                     {InputEventType::Up, 3.0}}));
}

TEST(InputRecorder, FinishingEndsTheScriptWithOneQuitInTheLastFrame) {
    InputRecorder recorder("one\ntwo");
    recorder.Record(0.5, {.type = InputEventType::FocusOn});
    recorder.Finish(2.25);
    recorder.Finish(3.0);  // once only
    recorder.Record(4.0, {.type = InputEventType::Up});  // nothing after the end
    // Each header line gets its own "# ", and the time of the first Finish stands: neither the
    // call at 3.0 nor the event at 4.0 leaves a trace.
    EXPECT_EQ(recorder.Text(), "# one\n# two\n0.5 focus on\n2.25 quit\n");

    // A recorded quit closes the script by itself, so Finish adds no second one.
    InputRecorder closed;
    closed.Record(1.5, {.type = InputEventType::Quit});
    closed.Finish(1.5);
    EXPECT_EQ(closed.Text(), "1.5 quit\n");

    // A negative time stands for a run without frames; a quit written at -1 would be a time the
    // parser rejects.
    InputRecorder unplayed;
    unplayed.Finish(-1);  // no frame ever ran
    EXPECT_EQ(unplayed.Text(), "");
}

}  // namespace recordertest
