// The bot's finger on the floating joystick: a wanted walking direction on the floor becomes a press, a drag
// and a release of the primary pointer, the same events a player's finger makes.
#pragma once

#include "autoplay/BotFinger.h"
#include "platform/core/Math.h"

class JoystickHand {
public:
    // How far the finger drags from where it pressed; any drag walks at full speed.
    static constexpr float kDragPixels = 100.0f;

    // Walk along `worldDir` (x and z used). The first frame of a touch only presses: the joystick takes the
    // pointer of that frame as its centre.
    void Steer(platform::Vector3 worldDir);
    // Lift the finger (the player stands and still serves and collects around it).
    void Release();
    bool down() const { return down_; }
    // The pointer is not where this hand left it: another finger (or a script) moved it.
    bool Disturbed() const;
    // Who hears the hand's touches (the run's recorder).
    void SetListener(BotFinger::Listener listener) { finger_.SetListener(std::move(listener)); }

private:
    // A press point with no interface under it, so the press reaches the joystick.
    static platform::Vector2 PressPoint();

    BotFinger finger_;
    bool down_ = false;
    platform::Vector2 origin_{};
    platform::Vector2 last_{};  // where this hand put the pointer
};
