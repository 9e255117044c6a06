#include "platform/backend/sdl/VirtualGamepad.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace platform::sdl {

namespace {

Sint16 AxisValue(float value) {
    return static_cast<Sint16>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

int ButtonOf(std::string_view name) {
    const std::pair<std::string_view, int> buttons[] = {
        {"a", SDL_CONTROLLER_BUTTON_A},           {"b", SDL_CONTROLLER_BUTTON_B},
        {"start", SDL_CONTROLLER_BUTTON_START},   {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
        {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN}, {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
        {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT}};
    for (const auto& [text, button] : buttons) {
        if (text == name) return button;
    }
    return -1;
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

bool Number(std::string_view text, double& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

VirtualGamepad::~VirtualGamepad() { Unplug(); }

std::string VirtualGamepad::Plug() {
    if (plugged()) return {};
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Laid out as SDL's game controller: axes and buttons in its order, which SDL then maps by itself.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name_.c_str();
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return SDL_GetError();
    id_ = SDL_JoystickGetDeviceInstanceID(index);
    // Its values are set through a handle of its own.
    joystick_ = SDL_JoystickOpen(index);
    if (joystick_ == nullptr) {
        std::string error = SDL_GetError();
        SDL_JoystickDetachVirtual(index);
        id_ = -1;
        return error;
    }
    return {};
}

void VirtualGamepad::Unplug() {
    if (!plugged()) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    // Device indices shift as others come and go: the one with its instance id.
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == id_) {
            SDL_JoystickDetachVirtual(index);
            break;
        }
    }
    id_ = -1;
}

void VirtualGamepad::SetStick(float x, float y) {
    if (!plugged()) return;
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, AxisValue(x));
    // SDL's y grows downwards.
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, AxisValue(-y));
}

void VirtualGamepad::SetButton(int button, bool down) {
    if (plugged()) SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
}

std::variant<VirtualGamepadScript, std::string> VirtualGamepadScript::Parse(std::string_view text) {
    VirtualGamepadScript script;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> words = Words(line);
        if (words.empty()) continue;
        auto problem = [lineNumber](const std::string& what) {
            return "line " + std::to_string(lineNumber) + ": " + what;
        };
        Change change;
        change.line = lineNumber;
        if (!Number(words[0], change.time) || change.time < 0) {
            return problem("'" + std::string(words[0]) + "' is not a time in seconds");
        }
        if (words.size() < 2) return problem("a change must follow the time");
        const std::string_view name = words[1];
        std::size_t wanted = 2;
        if (name == "plug") {
            change.type = Change::Type::Plug;
        } else if (name == "unplug") {
            change.type = Change::Type::Unplug;
        } else if (name == "stick") {
            change.type = Change::Type::Stick;
            wanted = 4;
            double x = 0, y = 0;
            if (words.size() != wanted || !Number(words[2], x) || !Number(words[3], y) || std::abs(x) > 1 ||
                std::abs(y) > 1) {
                return problem("'stick' takes X and Y, each -1..1");
            }
            change.x = static_cast<float>(x);
            change.y = static_cast<float>(y);
        } else if (name == "press" || name == "release") {
            change.type = name == "press" ? Change::Type::Press : Change::Type::Release;
            wanted = 3;
            change.button = words.size() == wanted ? ButtonOf(words[2]) : -1;
            if (change.button < 0) {
                return problem("'" + std::string(name) + "' takes a button: a, b, start, up, down, left or right");
            }
        } else {
            return problem("unknown change '" + std::string(name) + "'");
        }
        if (words.size() != wanted) return problem("too many words for '" + std::string(name) + "'");
        script.changes_.push_back(change);
    }
    std::stable_sort(script.changes_.begin(), script.changes_.end(),
                     [](const Change& a, const Change& b) { return a.time < b.time; });
    return script;
}

std::string VirtualGamepadScript::Play(double now, VirtualGamepad& pad) {
    std::string failed;
    // SDL sees a button's state only at its next update: a press and its release in one go would never be seen.
    std::vector<int> buttonsChanged;
    for (; next_ < changes_.size() && changes_[next_].time <= now; ++next_) {
        const Change& change = changes_[next_];
        if (change.type == Change::Type::Press || change.type == Change::Type::Release) {
            if (std::find(buttonsChanged.begin(), buttonsChanged.end(), change.button) != buttonsChanged.end()) break;
            buttonsChanged.push_back(change.button);
        }
        switch (change.type) {
            case Change::Type::Plug:
                if (std::string error = pad.Plug(); !error.empty() && failed.empty()) {
                    failed = "line " + std::to_string(change.line) + ": cannot plug in: " + error;
                }
                break;
            case Change::Type::Unplug: pad.Unplug(); break;
            case Change::Type::Stick: pad.SetStick(change.x, change.y); break;
            case Change::Type::Press: pad.SetButton(change.button, true); break;
            case Change::Type::Release: pad.SetButton(change.button, false); break;
        }
    }
    return failed;
}

}  // namespace platform::sdl
