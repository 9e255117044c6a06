// A game controller that is not there: SDL's virtual joystick, laid out as a game controller, whose stick and
// buttons are set by code; and a timed script of such changes (NIGHTCAP_VIRTUAL_CONTROLLER), so that the window's
// controller support can be tried, and tested, without one in hand. Once plugged in it reaches the game the way a
// real one does: SDL's controller events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct _SDL_Joystick;

namespace platform::sdl {

class VirtualGamepad {
public:
    explicit VirtualGamepad(std::string name = "Nightcap virtual controller") : name_(std::move(name)) {}
    ~VirtualGamepad();
    VirtualGamepad(const VirtualGamepad&) = delete;
    VirtualGamepad& operator=(const VirtualGamepad&) = delete;

    // Needs SDL's joystick subsystem (the game controllers' start brings it): "" or why not.
    std::string Plug();
    void Unplug();
    bool plugged() const { return joystick_ != nullptr; }
    // The left stick, -1..1 each, y up; SDL reports it at its next update of the joysticks (the event poll).
    void SetStick(float x, float y);
    // An SDL_GameControllerButton.
    void SetButton(int button, bool down);

private:
    std::string name_;
    _SDL_Joystick* joystick_ = nullptr;
    std::int32_t id_ = -1;
};

// `<t> <change>` per line, `#` comments, t in the game's simulated seconds:
//   plug | unplug | stick X Y (-1..1, y up) | press BUTTON | release BUTTON
// with BUTTON one of a, b, start, up, down, left, right (the D-pad).
class VirtualGamepadScript {
public:
    struct Change {
        enum class Type { Plug, Unplug, Stick, Press, Release };
        double time = 0;
        Type type = Type::Plug;
        float x = 0, y = 0;  // Stick
        int button = 0;      // Press, Release: an SDL_GameControllerButton
        int line = 0;
    };

    // In time order (equal times keep the text's order), or "line N: <problem>".
    static std::variant<VirtualGamepadScript, std::string> Parse(std::string_view text);
    const std::vector<Change>& changes() const { return changes_; }

    // Makes on `pad` the changes whose time `now` has reached: "" or what failed (a plug SDL refused). A second
    // change of one button waits for the next call, after SDL has seen the first.
    std::string Play(double now, VirtualGamepad& pad);
    bool finished() const { return next_ >= changes_.size(); }

private:
    std::vector<Change> changes_;
    std::size_t next_ = 0;
};

}  // namespace platform::sdl
