// The bot's one finger on the screen: its presses, drags and lifts of the primary pointer.
#pragma once

#include <functional>
#include <utility>

#include "platform/core/Math.h"

// A touch reaches the game the way a script's does: as a fraction of the screen (kept on it) turned back into
// pixels, the very sum the script player makes, so a recording of the bot's touches replays to the same pixels.
// The listener (the run's recorder) hears each touch as it is fed.
class BotFinger {
public:
    enum class Touch { Down, Move, Up };
    // `fraction`: x, y in 0..1 of the screen from the lower left (zero for Up).
    using Listener = std::function<void(Touch touch, platform::Vector2 fraction)>;

    void SetListener(Listener listener) { listener_ = std::move(listener); }
    const Listener& listener() const { return listener_; }

    // The pixels the game was fed, a hair from `pixels`.
    platform::Vector2 Down(platform::Vector2 pixels);
    platform::Vector2 Move(platform::Vector2 pixels);
    void Up();

private:
    platform::Vector2 Feed(Touch touch, platform::Vector2 pixels);

    Listener listener_;
};
