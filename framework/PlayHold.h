// Holds the bar still while a menu is open: the bar and the guests are not ticked and the world's clock stops
// (agents, switches, the camera, effects), while the interface's own animations play on the stepped clock. Kept
// apart from the game state, whose Pause belongs to the camera's forced moves.
#pragma once

#include "framework/Singleton.h"

namespace Framework {

class PlayHold : public Singleton<PlayHold> {
public:
    // Stops the clock (keeping the scale it had, for Release). Holding twice is one hold.
    void Hold();
    // Gives the clock back its scale; nothing when not held.
    void Release();
    bool held() const { return held_; }

    // Whether the current game is held (false when there is no game or it was never held).
    static bool IsHeld();

private:
    bool held_ = false;
    float keptScale_ = 1;
};

}  // namespace Framework
