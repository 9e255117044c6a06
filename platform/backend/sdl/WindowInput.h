// The window's events as the game's input: mouse and first finger as the primary pointer in pixels of the game's
// screen (origin lower left), keys as platform keys, WASD and arrows as a drag around a fixed point (the way a
// thumb steers the joystick), a game controller's left stick as the same drag and its buttons as menu keys, and the
// window's own events (focus, minimise, close, resize, fullscreen).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/sdl/GameControllers.h"
#include "platform/scene/Input.h"

union SDL_Event;

namespace platform::sdl {

struct WindowEvent {
    enum class Type {
        PointerDown, PointerMove, PointerUp,  // x, y in pixels of the game's screen from the lower left
        Key,                                  // a press (taps the key for one frame)
        FocusGained, FocusLost,
        Minimised, Restored,
        Close,        // the window's close button, or the app asked to quit
        Resized,      // the drawable size changed: the screen follows
        Fullscreen,   // F11 or Alt+Enter: toggle
        ControllerAdded, ControllerRemoved,  // name: the game controller's
    };
    Type type = Type::Close;
    float x = 0, y = 0;
    Key key = Key::None;
    // A press of the keyboard's drag: the move after it belongs to a later frame, so the joystick first sees
    // where the drag begins.
    bool ownFrame = false;
    std::string name = {};

    bool operator==(const WindowEvent&) const = default;
};

class WindowInput {
public:
    // The window in points (SDL's mouse coordinates) and the game's screen in pixels (the drawable's size).
    void SetGeometry(int windowWidth, int windowHeight, int screenWidth, int screenHeight);
    // Appends what the event means to the game.
    void Handle(const SDL_Event& event, std::vector<WindowEvent>& out);
    // The next event SDL has queued, mapped (possibly to nothing); false when the queue is empty (the stick's last
    // move may still come then). One at a time, so that a resize reaches the geometry before the mouse events after
    // it are mapped.
    bool PollOne(std::vector<WindowEvent>& out);
    // Opens the game controllers from now on (SDL's controller subsystem; only a window's loop asks for it): "" or
    // why not. `unfocused`: their events count while the window has no focus too (a scripted controller's).
    std::string StartControllers(bool unfocused = false) { return controllers_.Start(unfocused); }
    const GameControllers& controllers() const { return controllers_; }
    // Sleeps until an event arrives or the time passes.
    static void Wait(int milliseconds);
    // The keyboard drag's reach from its centre, in pixels: a full push of the joystick.
    float stickRadius() const { return static_cast<float>(screenWidth_) / 6.0f; }
    bool pointerDown() const { return source_ != Source::None; }
    // While off (a menu is open) the arrows are the game's keys Up/Down/Left/Right, moving the menu's focus, and
    // WASD is ignored; a keyboard drag in progress is lifted.
    void SetSteering(bool on, std::vector<WindowEvent>& out);
    bool steering() const { return steering_; }

private:
    // Steer: the keys or a controller's stick drag from the screen's centre.
    enum class Source { None, Mouse, Finger, Steer };
    Vector2 FromWindow(int x, int y) const;
    Vector2 FromNormalised(float x, float y) const;
    void UpdateStick(std::vector<WindowEvent>& out);
    void FlushStick(std::vector<WindowEvent>& out);
    static std::optional<Key> GameKey(std::int32_t keycode);

    int windowWidth_ = 1, windowHeight_ = 1;
    int screenWidth_ = 1, screenHeight_ = 1;
    Source source_ = Source::None;
    std::int64_t finger_ = 0;
    // Held steering keys: up, down, left, right.
    bool held_[4] = {false, false, false, false};
    bool steering_ = true;
    // Where the drag of the keys or the stick last went from the centre, in pixels.
    Vector2 steerTo_{0, 0};
    GameControllers controllers_;
    // A controller's stick moved; the drag follows once the axes of one update are all in.
    bool stickMoved_ = false;
};

}  // namespace platform::sdl
