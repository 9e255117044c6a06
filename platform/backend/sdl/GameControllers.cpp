#include "platform/backend/sdl/GameControllers.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform::sdl {

GameControllers::~GameControllers() {
    for (Open& open : open_) SDL_GameControllerClose(open.controller);
    open_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::string GameControllers::Start(bool unfocused) {
    if (started_) return {};
    if (unfocused) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return SDL_GetError();
    started_ = true;
    return {};
}

std::optional<Key> GameControllers::KeyOf(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
        case SDL_CONTROLLER_BUTTON_A: return Key::Enter;
        // Back out of a menu, and Start opens or closes it, as Escape does.
        case SDL_CONTROLLER_BUTTON_B: return Key::Escape;
        case SDL_CONTROLLER_BUTTON_START: return Key::Escape;
        default: return std::nullopt;
    }
}

Vector2 GameControllers::Deflection(int rawX, int rawY) {
    // SDL's axes reach one further below zero than above.
    const float x = std::clamp(static_cast<float>(rawX) / 32767.0f, -1.0f, 1.0f);
    const float y = -std::clamp(static_cast<float>(rawY) / 32767.0f, -1.0f, 1.0f);
    const float length = std::sqrt(x * x + y * y);
    if (length < kDeadZone) return {0, 0};
    // Radial: a diagonal push is no stronger than a straight one, and the push starts from nothing at the edge.
    const float push = std::min((length - kDeadZone) / (1.0f - kDeadZone), 1.0f);
    return {x / length * push, y / length * push};
}

Vector2 GameControllers::stick() const { return Deflection(rawX_, rawY_); }

void GameControllers::ReadStick() {
    if (open_.empty()) {
        rawX_ = rawY_ = 0;
        return;
    }
    rawX_ = SDL_GameControllerGetAxis(open_.front().controller, SDL_CONTROLLER_AXIS_LEFTX);
    rawY_ = SDL_GameControllerGetAxis(open_.front().controller, SDL_CONTROLLER_AXIS_LEFTY);
}

GameControllers::Change GameControllers::Handle(const SDL_Event& event) {
    using Type = Change::Type;
    if (!started_) return {};
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index here; the events of a controller name it by its instance id.
            const int index = event.cdevice.which;
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
            if (id < 0) return {};
            // Opened once, whatever repeats its event.
            if (std::any_of(open_.begin(), open_.end(), [id](const Open& o) { return o.id == id; })) return {};
            SDL_GameController* controller = SDL_GameControllerOpen(index);
            if (controller == nullptr) return {};
            const char* name = SDL_GameControllerName(controller);
            open_.push_back({id, controller, name != nullptr ? name : "a game controller"});
            if (open_.size() == 1) ReadStick();
            return {.type = Type::Added, .name = open_.back().name};
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const auto it = std::find_if(open_.begin(), open_.end(),
                                         [&](const Open& o) { return o.id == event.cdevice.which; });
            if (it == open_.end()) return {};
            const bool steered = it == open_.begin();
            Change change{.type = Type::Removed, .name = it->name};
            SDL_GameControllerClose(it->controller);
            open_.erase(it);
            // The next one plugged in takes the steering, as its stick stands now.
            if (steered) ReadStick();
            return change;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (open_.empty() || event.caxis.which != open_.front().id) return {};
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) rawX_ = event.caxis.value;
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) rawY_ = event.caxis.value;
            else return {};
            return {.type = Type::Stick};
        }
        case SDL_CONTROLLERBUTTONDOWN: {
            if (std::none_of(open_.begin(), open_.end(), [&](const Open& o) { return o.id == event.cbutton.which; })) {
                return {};
            }
            if (auto key = KeyOf(event.cbutton.button)) return {.type = Type::Key, .key = *key};
            return {};
        }
        default: return {};
    }
}

}  // namespace platform::sdl
