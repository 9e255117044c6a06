// Parsing the input script line by line, and feeding its events on the frame clock.
#include "shell/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/Log.h"

namespace {

// Splits on runs of spaces and tabs and returns views into the caller's text, so that text must
// outlive the tokens. "0.5  tap A" gives "0.5", "tap" and "A".
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave i equal to start; the test keeps an empty token out, so a blank
        // line yields no tokens at all.
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// Succeeds only when the whole token is one finite number. "1.5s" fails because parsing stops at
// the "s"; "inf" and "nan" get through from_chars and are refused by isfinite.
bool ParseDouble(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// A screen fraction: a number from 0 to 1.
bool ParseFraction(std::string_view text, float& out) {
    double value = 0;
    // The range is checked on the double, before narrowing to float, and out stays untouched on
    // failure.
    if (!ParseDouble(text, value) || value < 0 || value > 1) return false;
    out = static_cast<float>(value);
    return true;
}

std::string Problem(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

}  // namespace

std::variant<InputScript, std::string> InputScript::Parse(std::string_view text) {
    InputScript script;
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);  // a byte-order mark
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto tokens = Tokens(line);
        if (tokens.empty()) {
            if (end == text.size()) break;
            continue;
        }

        InputEvent event;
        event.line = lineNumber;
        if (!ParseDouble(tokens[0], event.time) || event.time < 0) {
            return Problem(lineNumber, "the time '" + std::string(tokens[0]) + "' is not a number of seconds >= 0");
        }
        if (tokens.size() < 2) return Problem(lineNumber, "an event is missing after the time");
        const std::string_view name = tokens[1];
        const std::size_t args = tokens.size() - 2;
        auto wantArgs = [&](std::size_t count, const char* form) -> std::string {
            if (args == count) return {};
            // Appended: GCC 12 at -O3 warns falsely (-Wstringop-overflow) on the chain of string sums.
            std::string text = "'";
            text += name;
            text += "' takes ";
            text += form;
            return Problem(lineNumber, text);
        };
        std::string problem;
        if (name == "down" || name == "move") {
            event.type = name == "down" ? InputEventType::Down : InputEventType::Move;
            problem = wantArgs(2, "X Y (fractions of the screen)");
            if (problem.empty() && (!ParseFraction(tokens[2], event.x) || !ParseFraction(tokens[3], event.y))) {
                problem = Problem(lineNumber, "X and Y must be numbers from 0 to 1");
            }
        } else if (name == "tap") {
            event.type = InputEventType::Tap;
            problem = wantArgs(1, "the path of a UI element below UIPanel/Canvas");
            if (problem.empty()) event.path = std::string(tokens[2]);
        } else if (name == "up") {
            event.type = InputEventType::Up;
            problem = wantArgs(0, "no arguments");
        } else if (name == "key") {
            event.type = InputEventType::Key;
            problem = wantArgs(1, "a key name (F1..F12, a letter, Escape, Up, Down, Left, Right, Enter, Tab)");
            if (problem.empty()) {
                const auto key = platform::KeyFromName(tokens[2]);
                if (!key) problem = Problem(lineNumber, "unknown key '" + std::string(tokens[2]) + "'");
                else event.key = *key;
            }
        } else if (name == "pause" || name == "resume" || name == "quit") {
            event.type = name == "pause" ? InputEventType::Pause
                         : name == "resume" ? InputEventType::Resume
                                            : InputEventType::Quit;
            problem = wantArgs(0, "no arguments");
        } else if (name == "focus") {
            problem = wantArgs(1, "'on' or 'off'");
            if (problem.empty()) {
                if (tokens[2] == "on") event.type = InputEventType::FocusOn;
                else if (tokens[2] == "off") event.type = InputEventType::FocusOff;
                else problem = Problem(lineNumber, "'focus' takes 'on' or 'off'");
            }
        } else {
            problem = Problem(lineNumber, "unknown event '" + std::string(name) + "'");
        }
        if (!problem.empty()) return problem;
        script.events_.push_back(event);
        if (end == text.size()) break;
    }
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
    return script;
}

InputScriptPlayer::InputScriptPlayer(InputScript script, AppEventHandlers handlers)
    : script_(std::move(script)), handlers_(std::move(handlers)) {}

// Plays every event that has come due since the last call, so a long frame catches up on several
// at once. A tap that pressed ends the frame's feeding early.
void InputScriptPlayer::Poll(double now) {
    // The frame clock sums float steps; a hair of slack keeps "1.0" in the 60th frame at 60 fps.
    constexpr double kSlack = 1e-6;
    // The release owed by the last frame's tap goes first, ahead of new events, and is sent even
    // when the script has no events left.
    if (tapUpPending_) {
        tapUpPending_ = false;
        platform::Input::PointerUp();
    }
    const auto& events = script_.events();
    while (next_ < events.size() && events[next_].time <= now + kSlack) {
        // next_ moves on before the event plays, so a tap that stops the loop is not repeated.
        // With a tap and a key both at 1.0, the key plays one frame after the tap.
        if (!Play(events[next_++])) break;
    }
}

void InputScriptPlayer::Tap(const InputEvent& event) {
    // This reason stands when no locate handler is set; otherwise locate may replace it.
    std::string why = "nothing finds UI elements in this run";
    std::optional<platform::Vector2> centre;
    // One finger: a drag in progress would be lifted by the tap's release.
    if (platform::Input::GetMouseButton(0)) why = "the pointer is down (an 'up' must come first)";
    else if (handlers_.locate) centre = handlers_.locate(event.path, &why);
    if (!centre) {
        std::string text = "script line ";
        text += std::to_string(event.line);
        text += ": tap ";
        text += event.path;
        text += ": ";
        text += why;
        // A failed tap is only logged. tapUpPending_ stays false, so the events after it still
        // play in this frame.
        platform::Log::Error(text);
        return;
    }
    platform::Input::PointerDown(*centre);
    tapUpPending_ = true;
}

bool PlayDirectInputEvent(const InputEvent& event, const AppEventHandlers& handlers) {
    const auto pixels = [&event] { return platform::Screen::PixelsOf({event.x, event.y}); };
    switch (event.type) {
        case InputEventType::Down: platform::Input::PointerDown(pixels()); break;
        case InputEventType::Move: platform::Input::PointerMove(pixels()); break;
        case InputEventType::Up: platform::Input::PointerUp(); break;
        case InputEventType::Tap: return false;
        case InputEventType::Key: platform::Input::TapKey(event.key); break;
        case InputEventType::Pause:
            if (handlers.pause) handlers.pause(true);
            break;
        case InputEventType::Resume:
            if (handlers.pause) handlers.pause(false);
            break;
        case InputEventType::FocusOn:
            if (handlers.focus) handlers.focus(true);
            break;
        case InputEventType::FocusOff:
            if (handlers.focus) handlers.focus(false);
            break;
        case InputEventType::Quit:
            if (handlers.quit) handlers.quit();
            break;
    }
    return true;
}

bool InputScriptPlayer::Play(const InputEvent& event) {
    if (PlayDirectInputEvent(event, handlers_)) return true;
    Tap(event);
    // Poll has cleared the flag before any event plays, so it is set here only if this very tap
    // pressed the pointer.
    return !tapUpPending_;
}
