// The bot's touches, fed through the screen's fractions and told to a listener.
#include "autoplay/BotFinger.h"

#include "platform/scene/Input.h"

platform::Vector2 BotFinger::Down(platform::Vector2 pixels) { return Feed(Touch::Down, pixels); }

platform::Vector2 BotFinger::Move(platform::Vector2 pixels) { return Feed(Touch::Move, pixels); }

void BotFinger::Up() {
    platform::Input::PointerUp();
    if (listener_) listener_(Touch::Up, {});
}

platform::Vector2 BotFinger::Feed(Touch touch, platform::Vector2 pixels) {
    const platform::Vector2 fraction = platform::Screen::FractionOf(pixels);
    const platform::Vector2 fed = platform::Screen::PixelsOf(fraction);
    if (touch == Touch::Down) platform::Input::PointerDown(fed);
    else platform::Input::PointerMove(fed);
    if (listener_) listener_(touch, fraction);
    return fed;
}
