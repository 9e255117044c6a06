// Timed input events from a script file, and the player that feeds them to the input state frame by frame.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/scene/Input.h"

enum class InputEventType { Down, Move, Up, Tap, Key, Pause, Resume, FocusOn, FocusOff, Quit };

struct InputEvent {
    double time = 0;  // simulated seconds from the start
    InputEventType type = InputEventType::Quit;
    float x = 0, y = 0;  // Down/Move: fractions of the screen, origin lower left
    platform::Key key = platform::Key::None;
    int line = 0;  // where it was written, for messages
    std::string path = {};  // Tap: the UI element, below "UIPanel/Canvas"

    bool operator==(const InputEvent&) const = default;
};

// The script: one event per line, `<t> <event> [args]`, `#` starts a comment, blank lines are skipped.
// Events: down X Y, move X Y, up, tap PATH, key NAME, pause, resume, focus on, focus off, quit.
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
    // The centre in pixels of the shown UI element at a path below "UIPanel/Canvas"; nullopt with the reason
    // ("no such element", "hidden") when there is none to press.
    std::function<std::optional<platform::Vector2>(std::string_view path, std::string* why)> locate;
    std::function<void(bool paused)> pause;
    std::function<void(bool focused)> focus;
    std::function<void()> quit;  // asks the run to end after this frame
};

// Plays an event that needs nothing but the platform and the handlers: the pointer (fractions of the current
// screen become pixels), keys, pause, focus and quit. False for a tap, which needs the interface to find its place.
bool PlayDirectInputEvent(const InputEvent& event, const AppEventHandlers& handlers);

// Feeds every event whose time the frame has reached, in order; call once per frame in the PollInput phase,
// after Input::BeginFrame. Pointer fractions become pixels of the current screen.
// A tap is a finger's: the pointer goes down at the element's centre in one frame and up in the next, and the
// events after it wait for that next frame. An element missing or hidden when the tap plays is an error-level log
// line naming the path and the script line, and nothing is pressed.
class InputScriptPlayer {
public:
    InputScriptPlayer(InputScript script, AppEventHandlers handlers);

    // `now` is the simulated time of the frame being polled.
    void Poll(double now);
    bool finished() const { return next_ >= script_.events().size(); }
    std::size_t played() const { return next_; }

private:
    // False when the frame's feeding stops here (a tap holds the pointer down until the next frame).
    bool Play(const InputEvent& event);
    void Tap(const InputEvent& event);

    InputScript script_;
    AppEventHandlers handlers_;
    std::size_t next_ = 0;
    bool tapUpPending_ = false;
};
