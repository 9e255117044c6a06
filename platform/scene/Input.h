// Per-frame input: the primary pointer and the keys, fed by a backend (scripted input, later a window) each frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/Math.h"

namespace platform {

enum class Key : std::uint8_t {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Escape,
    // Focus moves and presses in menus (a controller's D-pad and A button feed them too).
    Up, Down, Left, Right, Enter, Tab,
    Count  // not a key: the size of the key tables
};

// "F1".."F12", "A".."Z" (either case), "Escape", "Up", "Down", "Left", "Right", "Enter", "Tab"; nullopt for
// anything else.
std::optional<Key> KeyFromName(std::string_view name);
// The canonical name ("F1", "A", "Escape", "Up"); "" for None and Count.
std::string_view KeyName(Key key);

// The screen the game lays itself out on; a headless run has the 1080 x 1920 reference screen.
class Screen {
public:
    static constexpr int kReferenceWidth = 1080;
    static constexpr int kReferenceHeight = 1920;

    static int width();
    static int height();
    static void SetSize(int width, int height);  // values below 1 become 1

    // Pixels of this screen for x, y in 0..1 from the lower left, and back (kept on the screen). Every source of
    // input that is written down as fractions (scripts, recordings, the bot) goes through PixelsOf, so a replay feeds
    // the very pixels of the run it recorded.
    static Vector2 PixelsOf(Vector2 fraction);
    static Vector2 FractionOf(Vector2 pixels);
};

// Readers see the state of the current frame: a "Down" or "Up" is true only in the frame in which the change
// was fed. Feeding happens in the PollInput phase, after BeginFrame, so every reader in Update sees it.
class Input {
public:
    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    static bool GetKeyUp(Key key);

    // Button 0 is the primary pointer (the left mouse button, or the first touch); other buttons never press.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    // The pointer in pixels, origin at the lower left of the screen.
    static Vector3 mousePosition();
    // 1 while the primary pointer is pressed and in the frame it is released, else 0.
    static int touchCount();

    // ---- Backend side.
    // Starts a frame: forgets last frame's edges and lifts the keys that were only tapped.
    static void BeginFrame();
    static void PressKey(Key key);
    static void ReleaseKey(Key key);
    // Down in this frame, released by the next BeginFrame (a scripted key press).
    static void TapKey(Key key);
    static void PointerDown(Vector2 pixels);
    static void PointerMove(Vector2 pixels);
    static void PointerUp();
    // Nothing pressed, pointer at the origin: a new game world starts from this.
    static void Reset();
};

}  // namespace platform
