// Timed input events from a script file, and the player that feeds them to the input state frame by frame.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Input.h"

enum class InputEventType { Down, Move, Up, Key, Pause, Resume, FocusOn, FocusOff, Quit };

struct InputEvent {
    double time = 0;  // simulated seconds from the start
    InputEventType type = InputEventType::Quit;
    float x = 0, y = 0;  // Down/Move: fractions of the screen, origin lower left
    platform::Key key = platform::Key::None;
    int line = 0;  // where it was written, for messages

    bool operator==(const InputEvent&) const = default;
};

// The script: one event per line, `<t> <event> [args]`, `#` starts a comment, blank lines are skipped.
// Events: down X Y, move X Y, up, key NAME, pause, resume, focus on, focus off, quit.
class InputScript {
public:
    // The events in time order (events of equal time keep their order in the text), or "line N: <problem>".
    static std::variant<InputScript, std::string> Parse(std::string_view text);

    const std::vector<InputEvent>& events() const { return events_; }

private:
    std::vector<InputEvent> events_;
};

// What the script's app events reach: the lifecycle handlers of the running game.
struct AppEventHandlers {
    std::function<void(bool paused)> pause;
    std::function<void(bool focused)> focus;
    std::function<void()> quit;  // asks the run to end after this frame
};

// Feeds every event whose time the frame has reached, in order; call once per frame in the PollInput phase,
// after Input::BeginFrame. Pointer fractions become pixels of the current screen.
class InputScriptPlayer {
public:
    InputScriptPlayer(InputScript script, AppEventHandlers handlers);

    // `now` is the simulated time of the frame being polled.
    void Poll(double now);
    bool finished() const { return next_ >= script_.events().size(); }
    std::size_t played() const { return next_; }

private:
    void Play(const InputEvent& event);

    InputScript script_;
    AppEventHandlers handlers_;
    std::size_t next_ = 0;
};
