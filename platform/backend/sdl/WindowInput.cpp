#include "platform/backend/sdl/WindowInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform::sdl {

namespace {
enum SteerKey { kSteerUp, kSteerDown, kSteerLeft, kSteerRight };

int SteerOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_w: case SDLK_UP: return kSteerUp;
        case SDLK_s: case SDLK_DOWN: return kSteerDown;
        case SDLK_a: case SDLK_LEFT: return kSteerLeft;
        case SDLK_d: case SDLK_RIGHT: return kSteerRight;
        default: return -1;
    }
}

std::optional<Key> ArrowKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        default: return std::nullopt;
    }
}
}  // namespace

void WindowInput::SetSteering(bool on, std::vector<WindowEvent>& out) {
    if (on == steering_) return;
    steering_ = on;
    std::fill(std::begin(held_), std::end(held_), false);
    if (source_ == Source::Steer) {
        out.push_back({.type = WindowEvent::Type::PointerUp});
        source_ = Source::None;
    }
    steerTo_ = {0, 0};
}

void WindowInput::SetGeometry(int windowWidth, int windowHeight, int screenWidth, int screenHeight) {
    windowWidth_ = std::max(1, windowWidth);
    windowHeight_ = std::max(1, windowHeight);
    screenWidth_ = std::max(1, screenWidth);
    screenHeight_ = std::max(1, screenHeight);
}

// The centre of the window's point, in the screen's pixels; y flipped. A drag held past the window's edge stays on
// the edge.
Vector2 WindowInput::FromWindow(int x, int y) const {
    const float w = static_cast<float>(windowWidth_), h = static_cast<float>(windowHeight_);
    const float fx = std::clamp((static_cast<float>(x) + 0.5f) / w, 0.0f, 1.0f);
    const float up = std::clamp((h - static_cast<float>(y) - 0.5f) / h, 0.0f, 1.0f);
    return {fx * static_cast<float>(screenWidth_), up * static_cast<float>(screenHeight_)};
}

Vector2 WindowInput::FromNormalised(float x, float y) const {
    x = std::clamp(x, 0.0f, 1.0f);
    y = std::clamp(y, 0.0f, 1.0f);
    return {x * static_cast<float>(screenWidth_), (1.0f - y) * static_cast<float>(screenHeight_)};
}

std::optional<Key> WindowInput::GameKey(std::int32_t keycode) {
    if (keycode >= SDLK_a && keycode <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (keycode - SDLK_a));
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (keycode - SDLK_F1));
    }
    if (keycode == SDLK_ESCAPE) return Key::Escape;
    if (keycode == SDLK_TAB) return Key::Tab;
    if (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER) return Key::Enter;
    return std::nullopt;
}

void WindowInput::UpdateStick(std::vector<WindowEvent>& out) {
    // A mouse or finger on the game steers; the keys and the stick wait.
    if (source_ == Source::Mouse || source_ == Source::Finger) return;
    const Vector2 keys{static_cast<float>(held_[kSteerRight]) - static_cast<float>(held_[kSteerLeft]),
                       static_cast<float>(held_[kSteerUp]) - static_cast<float>(held_[kSteerDown])};
    // The keys push all the way; the stick as far as it is pushed. Under a menu neither steers.
    Vector2 push = steering_ ? controllers_.stick() : Vector2{0, 0};
    if (keys.x != 0 || keys.y != 0) push = keys * (1.0f / std::sqrt(keys.x * keys.x + keys.y * keys.y));
    if (push.x == 0 && push.y == 0) {
        if (source_ == Source::Steer) {
            out.push_back({.type = WindowEvent::Type::PointerUp});
            source_ = Source::None;
        }
        steerTo_ = {0, 0};
        return;
    }
    const Vector2 centre{static_cast<float>(screenWidth_) * 0.5f, static_cast<float>(screenHeight_) * 0.5f};
    const Vector2 to = centre + push * stickRadius();
    if (source_ == Source::None) {
        out.push_back({.type = WindowEvent::Type::PointerDown, .x = centre.x, .y = centre.y});
        out.push_back({.type = WindowEvent::Type::PointerMove, .x = to.x, .y = to.y, .ownFrame = true});
        source_ = Source::Steer;
    } else if (to.x != steerTo_.x || to.y != steerTo_.y) {
        out.push_back({.type = WindowEvent::Type::PointerMove, .x = to.x, .y = to.y});
    }
    steerTo_ = to;
}

// SDL reports a stick one axis at a time: a drag that followed each would pass through a half-moved stick, and let go
// on the way when it crossed the dead zone (from right to up, say).
void WindowInput::FlushStick(std::vector<WindowEvent>& out) {
    if (!stickMoved_) return;
    stickMoved_ = false;
    UpdateStick(out);
}

bool WindowInput::PollOne(std::vector<WindowEvent>& out) {
    SDL_Event event;
    if (SDL_PollEvent(&event) == 0) {
        FlushStick(out);
        return false;
    }
    Handle(event, out);
    return true;
}

void WindowInput::Wait(int milliseconds) { SDL_WaitEventTimeout(nullptr, milliseconds); }

void WindowInput::Handle(const SDL_Event& event, std::vector<WindowEvent>& out) {
    using Type = WindowEvent::Type;
    // The joystick's own copy of an axis comes between the controller's axes of one update.
    if (event.type != SDL_CONTROLLERAXISMOTION && event.type != SDL_JOYAXISMOTION) FlushStick(out);
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN: {
            // Touches arrive as fingers too; their copies as mouse events would press twice.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            if (source_ == Source::Finger || source_ == Source::Mouse) break;
            // The mouse takes over from the keys and the stick.
            if (source_ == Source::Steer) out.push_back({.type = Type::PointerUp});
            source_ = Source::Mouse;
            const Vector2 at = FromWindow(event.button.x, event.button.y);
            out.push_back({.type = Type::PointerDown, .x = at.x, .y = at.y});
            break;
        }
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID || source_ != Source::Mouse) break;
            const Vector2 at = FromWindow(event.motion.x, event.motion.y);
            out.push_back({.type = Type::PointerMove, .x = at.x, .y = at.y});
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            if (source_ != Source::Mouse) break;
            out.push_back({.type = Type::PointerUp});
            source_ = Source::None;
            UpdateStick(out);
            break;
        }
        case SDL_FINGERDOWN: {
            // Only the first finger is the pointer; others are ignored until it lifts.
            if (source_ == Source::Finger || source_ == Source::Mouse) break;
            if (source_ == Source::Steer) out.push_back({.type = Type::PointerUp});
            source_ = Source::Finger;
            finger_ = event.tfinger.fingerId;
            const Vector2 at = FromNormalised(event.tfinger.x, event.tfinger.y);
            out.push_back({.type = Type::PointerDown, .x = at.x, .y = at.y});
            break;
        }
        case SDL_FINGERMOTION: {
            if (source_ != Source::Finger || event.tfinger.fingerId != finger_) break;
            const Vector2 at = FromNormalised(event.tfinger.x, event.tfinger.y);
            out.push_back({.type = Type::PointerMove, .x = at.x, .y = at.y});
            break;
        }
        case SDL_FINGERUP: {
            if (source_ != Source::Finger || event.tfinger.fingerId != finger_) break;
            out.push_back({.type = Type::PointerUp});
            source_ = Source::None;
            UpdateStick(out);
            break;
        }
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            const auto arrow = ArrowKey(key);
            // Without steering a held arrow repeats: the focus walks down a list.
            if (arrow && !steering_) out.push_back({.type = Type::Key, .key = *arrow});
            const int steer = SteerOf(key);
            if (steer >= 0) {
                if (steering_) {
                    held_[steer] = true;
                    UpdateStick(out);
                }
                break;
            }
            if (event.key.repeat != 0) break;
            const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
                out.push_back({.type = Type::Fullscreen});
                break;
            }
            if (auto game = GameKey(key)) out.push_back({.type = Type::Key, .key = *game});
            break;
        }
        case SDL_KEYUP: {
            const int steer = SteerOf(event.key.keysym.sym);
            if (steer >= 0 && steering_) {
                held_[steer] = false;
                UpdateStick(out);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN: {
            const GameControllers::Change change = controllers_.Handle(event);
            using Changed = GameControllers::Change::Type;
            switch (change.type) {
                case Changed::None: break;
                case Changed::Added:
                case Changed::Removed:
                    out.push_back({.type = change.type == Changed::Added ? Type::ControllerAdded : Type::ControllerRemoved,
                                   .name = change.name});
                    // The steering may have passed to a stick held aside, or gone with the one unplugged.
                    UpdateStick(out);
                    break;
                case Changed::Stick: stickMoved_ = true; break;
                case Changed::Key: out.push_back({.type = Type::Key, .key = change.key}); break;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back({.type = Type::FocusGained}); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back({.type = Type::FocusLost}); break;
                case SDL_WINDOWEVENT_MINIMIZED: out.push_back({.type = Type::Minimised}); break;
                case SDL_WINDOWEVENT_RESTORED: out.push_back({.type = Type::Restored}); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: out.push_back({.type = Type::Resized}); break;
                case SDL_WINDOWEVENT_CLOSE: out.push_back({.type = Type::Close}); break;
                default: break;
            }
            break;
        case SDL_QUIT: out.push_back({.type = Type::Close}); break;
        default: break;
    }
}

}  // namespace platform::sdl
