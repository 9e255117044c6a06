// The game controllers plugged in (SDL's game controller API), opened as they arrive and closed as they go. The
// first one still plugged in steers with its left stick; the buttons of every one are the menu's keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Input.h"

union SDL_Event;
struct _SDL_GameController;

namespace platform::sdl {

class GameControllers {
public:
    // Deflections of the stick below this (0..1 of its reach) are its rest: no stick rests exactly at the centre.
    static constexpr float kDeadZone = 0.2f;

    // What one controller event changed.
    struct Change {
        enum class Type { None, Added, Removed, Stick, Key };
        Type type = Type::None;
        std::string name = {};  // Added, Removed: the controller's
        Key key = Key::None;
    };

    GameControllers() = default;
    ~GameControllers();
    GameControllers(const GameControllers&) = delete;
    GameControllers& operator=(const GameControllers&) = delete;

    // Starts SDL's game controller subsystem: "" or why not. The controllers already plugged in then arrive as
    // added events. SDL drops the events of controllers while the window has no focus, unless `unfocused`.
    std::string Start(bool unfocused = false);
    bool started() const { return started_; }
    // What a controller event means; None for any other event.
    Change Handle(const SDL_Event& event);
    // The steering stick's push past its dead zone: 0 at rest up to length 1 at its rim, y up.
    Vector2 stick() const;
    std::size_t count() const { return open_.size(); }

    // A button's menu key: the D-pad the arrows, A Enter, B and Start Escape.
    static std::optional<Key> KeyOf(int button);
    // The raw axes (-32768..32767, y down as SDL has it) as a push past the dead zone, rescaled so that the push
    // grows from 0 at the dead zone's edge.
    static Vector2 Deflection(int rawX, int rawY);

private:
    struct Open {
        std::int32_t id = -1;  // SDL's instance id
        _SDL_GameController* controller = nullptr;
        std::string name;
    };
    void ReadStick();

    std::vector<Open> open_;  // in the order they were plugged in
    int rawX_ = 0, rawY_ = 0;  // the steering controller's left stick
    bool started_ = false;
};

}  // namespace platform::sdl
